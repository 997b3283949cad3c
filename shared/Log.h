#pragma once

#include <QString>
#include <QtGlobal>

// Error log: newest entry first, each entry two lines
//   yyyy-MM-dd hh:mm:ss 错误号：<errNo>
//       错误内容：<detail>
// Before the entry is put on top, the old content is cut to its first 100 lines,
// so the file stays small. UTF-8, CR LF, mode 0600. Missing file and folders are created.
// The detail is made safe first (LogText::Safe): bounded, secrets masked, control
// characters escaped, so it stays on its one line.
// Safe to call from several threads at once. False when the file cannot be written.
bool WriteLog(const QString &detail, const QString &logFile, qint64 errNo);

// Lines kept from the old log when a new entry is written.
constexpr int LogKeptLines = 100;
