#pragma once

#include "shared/CommandInfo.h"
#include "client/core/GetCmdHread.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The session watch of the client: the local command queue, the polling thread
// that fills it, and the dispatcher that empties it on the UI thread. Commands
// about the session itself are handled here (rights and settings applied to the
// globals, lost connection and log-in elsewhere handed to ReConnect); every command
// then goes out through Dispatched, which every open window listens to.
class TCommandHub : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstTickMs = 1000;
    static constexpr int TickMs = 300;

    explicit TCommandHub(QObject *parent = nullptr);
    ~TCommandHub() override;

    TCommandList &Queue() { return m_queue; }

    // Starts polling for session `clientId` on its own connection to `address`.
    void StartWatch(const TConParams &address, const QString &clientId);
    void StopWatch();
    bool Watching() const { return m_poller != nullptr; }
    QString ClientId() const { return m_clientId; }

    // One dispatcher tick: hands on every queued command, oldest first.
    void tmr1Timer();
    QTimer &tmr1() { return m_tmr1; }

    // Re-establishes the session after a lost connection (refreshState false)
    // or a log-in elsewhere (true); false ends the program. Set by the program,
    // which owns the dialogs this needs.
    std::function<bool(bool refreshState)> ReConnect;

signals:
    // A command for the windows; emitted on the UI thread.
    void Dispatched(const TCommandInfo &cmd);
    // The session was re-established after a forced log-out.
    void ReLoggedIn();
    // A lost connection or forced log-out was not resolved: the program ends.
    void SessionEnded();

private:
    // False when the session ended and dispatching must stop.
    bool HandleSessionCommand(const TCommandInfo &cmd);
    bool Reestablish(bool refreshState);

    TCommandList m_queue;
    std::unique_ptr<TGetCmdHread> m_poller;
    QString m_clientId;
    QTimer m_tmr1;
};
