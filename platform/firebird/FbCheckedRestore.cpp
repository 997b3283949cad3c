#include "platform/firebird/FbCheckedRestore.h"

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The restore runs gbak inside this process; given a backup that ends early it asks
// on the process's own standard input for the next volume. Keep it away from a
// terminal (it would wait there) for the length of the restore.
class StdinDetached {
public:
    StdinDetached()
    {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null < 0)
            return;
        m_saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_saved >= 0)
            ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    ~StdinDetached()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDIN_FILENO);
            ::close(m_saved);
        }
    }
    StdinDetached(const StdinDetached &) = delete;
    StdinDetached &operator=(const StdinDetached &) = delete;

private:
    int m_saved = -1;
};

// Moves `from` over `to` in one step (same folder), replacing it.
void replaceFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FbError(QStringLiteral("无法用新文件替换 %1").arg(to));
}

} // namespace

void FbCheckedRestore::check(const QString &databasePath) const
{
    {
        FbAttachment con = FbAttachment::open(databasePath, m_credentials);
        const DataPacket state =
            con.select(QStringLiteral("select mon$shutdown_mode as m from mon$database"));
        if (state.rowCount() != 1 || state.value(0, QStringLiteral("m")).toInt() != 0)
            throw FbError(QStringLiteral("备份文件不完整：恢复没有完成"));
        const DataPacket tables =
            con.select(QStringLiteral("select trim(rdb$relation_name) as name from rdb$relations "
                                      "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
        for (int r = 0; r < tables.rowCount(); ++r) {
            QString name = tables.value(r, QStringLiteral("name")).toString();
            name.replace(QLatin1Char('"'), QLatin1String("\"\""));
            con.select(QStringLiteral("select count(*) from \"") + name + QLatin1Char('"'));
        }
    }
    QStringList damage;
    FbServices(m_credentials).validate(databasePath, [&](const QString &line) {
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            damage.append(line);
    });
    if (!damage.isEmpty())
        throw FbError(QStringLiteral("恢复出的数据库校验有误：") +
                      damage.mid(0, 5).join(QLatin1String("; ")));
}

void FbCheckedRestore::restore(const QString &backupPath, const QString &databasePath,
                               const FbServices::LineHandler &onLine) const
{
    const QString temp = temporaryPath(databasePath);
    QFile::remove(temp); // left over from an interrupted attempt
    try {
        const StdinDetached noQuestions;
        FbServices(m_credentials).restore(backupPath, temp, onLine);
        check(temp);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    replaceFile(temp, databasePath);
}

void FbCheckedRestore::backup(const QString &databasePath, const QString &backupPath,
                              const FbServices::LineHandler &onLine) const
{
    static const QRegularExpression written(QStringLiteral("(\\d+) bytes written"));
    const QString temp = backupPath + QStringLiteral(".part");
    QFile::remove(temp);
    qint64 reported = -1;
    try {
        FbServices(m_credentials).backup(databasePath, temp, [&](const QString &line) {
            const QRegularExpressionMatch m = written.match(line);
            if (m.hasMatch())
                reported = m.captured(1).toLongLong();
            if (onLine)
                onLine(line);
        });
        const qint64 size = QFileInfo(temp).size();
        if (size <= 0 || (reported >= 0 && reported != size))
            throw FbError(QStringLiteral("备份文件没有完整写出（%1 字节）").arg(size));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    replaceFile(temp, backupPath);
}
