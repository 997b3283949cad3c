#include "shared/Log.h"
#include "shared/LogText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>

namespace {

// One lock for every log file: the server writes from its call threads, and
// read-trim-write must not interleave.
QMutex logMutex;

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A log written before entries were bounded may hold huge lines.
        if (line.size() > LogText::MaxChars + 64)
            line = LogText::Safe(line);
    }
    return lines;
}

} // namespace

bool WriteLog(const QString &detail, const QString &logFile, qint64 errNo)
{
    if (logFile.isEmpty())
        return false;

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString content = LogText::Safe(detail);

    QMutexLocker lock(&logMutex);

    QStringList lines = readLines(logFile);
    if (lines.size() > LogKeptLines)
        lines.resize(LogKeptLines);
    lines.prepend(QStringLiteral("    错误内容：") + content);
    lines.prepend(stamp + QStringLiteral(" 错误号：") + QString::number(errNo));

    QDir().mkpath(QFileInfo(logFile).absolutePath());
    QSaveFile file(logFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Statements and names in the log are the business's data: owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    for (const QString &line : std::as_const(lines)) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    file.write(bytes);
    return file.commit();
}
