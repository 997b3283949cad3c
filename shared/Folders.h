#pragma once

#include <QString>
#include <QStringList>

// Deletes the folder with everything in it. Throws std::runtime_error
// ("文件夹删除失败！") when it cannot, and refuses an empty path or the file
// system root. A folder that does not exist counts as deleted; a symbolic link
// is removed itself, never what it points to.
void DelFolder(const QString &path);

// Appends path + "/" + name for every subfolder (sorted by name); a trailing
// "/" or "\" of `path` is dropped first.
void GetSubFolders(const QString &path, QStringList &list);
