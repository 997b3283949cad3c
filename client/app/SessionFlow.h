#pragma once

#include "platform/remote/Result.h"

#include <QObject>

class QEventLoop;
class TClientSession;
struct TConParams;

// The dialogs that drive a session: the connection settings until the server
// answers (or the user cancels), and the log-in. Also what the session watch
// calls to re-establish a lost or taken-over session. Connecting runs in the
// background while this thread keeps serving its windows; CancelConnect ends
// an attempt and brings the connection dialog back.
class TSessionFlow : public QObject {
    Q_OBJECT
public:
    // Error number of the log entry that keeps the platform's own reason of a
    // failed connection.
    static constexpr qint64 ConnectErrNo = 202612130600;

    explicit TSessionFlow(TClientSession &session, QObject *parent = nullptr)
        : QObject(parent), m_session(session)
    {
    }

    // Shows the connection dialog and connects until it works or the user cancels.
    bool ConnectWithDialog();
    // Connects again and logs in again; false when the user gave up.
    bool ReLogin();
    // Ends a running connection attempt (the dialog comes back).
    void CancelConnect();
    bool IsConnecting() const { return m_loop != nullptr; }

signals:
    // A connection attempt began (true) or ended (false).
    void Connecting(bool running);

private:
    // Connects to `address`, serving events meanwhile; a cancelled attempt fails
    // with an empty text.
    Result<void> Connect(const TConParams &address);

    TClientSession &m_session;
    QEventLoop *m_loop = nullptr;
};
