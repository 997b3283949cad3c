#pragma once

#include <QString>

// What the error log may hold of a caller's text. Texts come from clients (folder
// names, statements) and from the database, so before they are written:
// - secrets are masked: the value of "mm = '…'" and any quoted 32-digit hex digest;
// - control characters (line breaks included) become visible escapes, so one entry
//   stays two lines and no text can start a line of its own;
// - the result is cut to LogTextMaxChars, marked with the original length.
namespace LogText {

constexpr int MaxChars = 4096;

QString Safe(const QString &detail);

// "mm = '…'" and quoted digests replaced by '***'.
QString MaskSecrets(const QString &text);
// Backslash, C0/C1 controls, DEL and the Unicode line/paragraph separators as \n, \r,
// \t, \\ or \xNN / \u{NNNN}.
QString EscapeControls(const QString &text);

} // namespace LogText
