#pragma once

// The administration tests: a real service, this process as one real client
// (globals, session watch, windows) and admin_peer as a second real client in
// its own process.

#include "client/app/AdminWindows.h"
#include "client/app/ZuCuangKou.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

constexpr int AdminWaitMs = 15000;

// Runs the second client; true when its action did what it should. Waits
// with the event loop running, because this process also serves the calls.
inline bool RunPeer(const ServerFixture &server, const QString &folder, const QString &user,
                    const QStringList &action, QString *output = nullptr)
{
    QTemporaryDir root;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(ADMIN_PEER),
               QStringList{root.path(), QString::number(server.port()), server.password(), folder, user} +
                   action);
    const bool finished = QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, AdminWaitMs);
    const QString text = QString::fromUtf8(peer.readAll());
    if (output)
        *output = text;
    if (!finished || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        qWarning().noquote() << "peer" << action << "failed:" << peer.exitCode() << text;
        if (!finished)
            peer.kill();
        return false;
    }
    return true;
}

// A main window started through the dialogs and logged in as `name` on `folder`.
inline std::unique_ptr<TFrmZuCuangKou> StartMainWindow(TClientSession &session, const QString &root,
                                                       const ServerFixture &server, const QString &folder,
                                                       const QString &name, const QString &password = {})
{
    auto window = std::make_unique<TFrmZuCuangKou>(session, root);
    QSignalSpy finished(window.get(), &TFrmZuCuangKou::StartUpFinished);
    ModalDriver driver;
    driver.connectTo(server.port());
    driver.chooseAccountSet(folder);
    driver.login(name, password);
    window->show();
    if (!finished.wait(AdminWaitMs) || !finished.first().first().toBool())
        return nullptr;
    return window;
}

// Seeds an account set through a raw session (of 管理员 unless told).
inline bool Seed(const ServerFixture &server, const QString &folder, const QStringList &statements,
                 const QString &user = QStringLiteral("管理员"))
{
    TestClient admin;
    return LoginRaw(admin, server, folder, user) && admin.exec(statements);
}

// One query through a raw session of a checking operator (not 管理员: a second
// log-in of the operator a window runs as would send that window back to login).
inline DataPacket Query(const ServerFixture &server, const QString &folder, const QString &sql,
                        const QString &user = QStringLiteral("核对员"), const QString &password = {})
{
    TestClient client;
    if (!LoginRaw(client, server, folder, user, password))
        return {};
    return client.query(sql);
}
