#pragma once

// A real service on a loopback port in a temporary root, and clients that talk to
// it through the real proxy.

#include "platform/dataset/DataPacket.h"
#include "platform/remote/RemoteConnection.h"
#include "server/core/DbCons.h"
#include "server/core/ServerRuntime.h"
#include "shared/CommandInfo.h"
#include "shared/IniFile.h"
#include "shared/Md5.h"
#include "shared/ServerMethodsClient.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Server clock of the tests: a chosen day, with the milliseconds running as they
// really do so serial numbers of saves stay apart.
class TestClock {
public:
    TestClock() { m_elapsed.start(); }
    void setBase(const QDateTime &base)
    {
        QMutexLocker lock(&m_lock);
        m_base = base;
        m_elapsed.restart();
    }
    QDateTime now() const
    {
        QMutexLocker lock(&m_lock);
        return m_base.addMSecs(m_elapsed.elapsed());
    }
    ServerClock clock()
    {
        return [this] { return now(); };
    }

private:
    mutable QMutex m_lock;
    QDateTime m_base = QDateTime(QDate(2011, 6, 15), QTime(9, 0));
    QElapsedTimer m_elapsed;
};

struct ServerFixture {
    QTemporaryDir dir;
    TestClock clock;
    std::unique_ptr<ServerRuntime> runtime;
    // Empty polls are answered at once unless a test wants them held.
    int pollHoldMs = 0;

    // Root with fresh databases, the given account sets, the service on a free port.
    bool start(const QStringList &accountSets)
    {
        if (!dir.isValid())
            return false;
        runtime = std::make_unique<ServerRuntime>(ServerPaths::forRoot(dir.path()), QString(PELLOMAR_DB_DIR),
                                                  clock.clock());
        QString error;
        if (!runtime->Initialise(&error)) {
            qWarning() << "initialise:" << error;
            return false;
        }
        for (const QString &folder : accountSets) {
            const TZangTaoResult r =
                runtime->CreateZangTao(QStringLiteral("账套") + folder, folder, QString());
            if (!r.ok) {
                qWarning() << "create account set:" << r.message << r.detail;
                return false;
            }
        }
        runtime->SetPortOverride(0);
        IniFile(runtime->Paths().iniFile)
            .writeInt(QLatin1String(ServerSettings::ServiceSection), QStringLiteral("PollHoldMs"),
                      pollHoldMs);
        if (!runtime->StartService(&error)) {
            qWarning() << "start:" << error;
            return false;
        }
        return true;
    }

    quint16 port() const { return runtime->ServicePort(); }
    TDbCons *pool() const { return runtime->Container().Pool(); }
    QString password() const { return runtime->Settings().ConnectionPassword(); }
};

// One client: a connection, the proxy over it, its session and operator.
class TestClient {
public:
    RemoteConnection connection;
    TServerMethods1Client proxy{&connection};
    QString id;
    TUser user;
    QString dbDir;

    bool open(const ServerFixture &f)
    {
        QString error;
        return connection.open(QStringLiteral("127.0.0.1"), f.port(), f.password(), 10000, error);
    }

    // Logs in; the reason of a refusal goes to `reStr`.
    bool login(const QString &folder, const QString &name, const QString &password, QString *reStr = nullptr)
    {
        RemoteValue out =
            RemoteValue::array({id, QString(), RemoteValue::array({name, Md5Str(password), QString()})});
        const bool ok = proxy.Raw(Wire::Method::smDlYz, folder, out);
        if (reStr)
            *reStr = out.at(1).toText();
        if (ok) {
            id = out.at(0).toText();
            user.Name = name;
            user.Pass = Md5Str(password);
            user.QuanXian = out.at(2).at(2).toText();
            dbDir = folder;
        }
        return ok;
    }

    RemoteValue userOle() const { return RemoteValue::array({user.Name, user.Pass, user.QuanXian}); }

    static RemoteValue texts(const QStringList &list)
    {
        QList<RemoteValue> elements;
        for (const QString &s : list)
            elements.append(s);
        return RemoteValue::array(elements);
    }

    // smGetSj2; out = [ReStr, JgData].
    bool getSj2(const QStringList &sql, RemoteValue &out, int needQx = 2)
    {
        out = RemoteValue::array({QString(), RemoteValue()});
        return proxy.Raw(Wire::Method::smGetSj2,
                         RemoteValue::array({id, userOle(), qint32(needQx), texts(sql), dbDir}), out);
    }

    // One query through smGetSj2; fails the test when the query fails.
    DataPacket query(const QString &sql)
    {
        RemoteValue out;
        if (!getSj2({sql}, out)) {
            qWarning() << "query failed:" << sql << out.at(0).toText();
            return {};
        }
        return DataPacket::fromXml(out.at(1).at(0).toText());
    }

    // smExCmd / smExCmd2; out = [ReStr, Cmd].
    bool exCmd(const QStringList &exeSql, RemoteValue &out, const TCommandInfo &cmd = {},
               const RemoteValue &openSql = qint32(0), int needQx = 2, bool bestEffort = false)
    {
        out = RemoteValue::array({QString(), CmdInfoToOle(cmd)});
        const RemoteValue in =
            RemoteValue::array({id, userOle(), qint32(needQx), texts(exeSql), openSql, dbDir});
        return bestEffort ? proxy.Raw(Wire::Method::smExCmd2, in, out)
                          : proxy.Raw(Wire::Method::smExCmd, in, out);
    }

    bool exec(const QStringList &exeSql)
    {
        RemoteValue out;
        const bool ok = exCmd(exeSql, out);
        if (!ok)
            qWarning() << "exec failed:" << exeSql << out.at(0).toText();
        return ok;
    }

    // The next relayed command of this session (MessageID -1 when none).
    TCommandInfo poll()
    {
        RemoteValue out;
        proxy.Raw(Wire::Method::smGetCmd, id, out);
        return CmdInfoFromOle(out);
    }

    // Polls until the queue is empty; returns how many commands came.
    int drain()
    {
        int n = 0;
        while (poll().MessageID != -1)
            ++n;
        return n;
    }
};
