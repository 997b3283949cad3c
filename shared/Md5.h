#pragma once

#include <QString>

// MD5 of the text's GBK bytes as 32 lower-case hex digits: the password digest
// stored for operators, so it must match digests made on GBK systems.
QString Md5Str(const QString &text);
// MD5 of the file's bytes; a file that cannot be opened hashes as empty input.
QString Md5File(const QString &path);
