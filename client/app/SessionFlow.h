#pragma once

class QWidget;
class TClientSession;

// The dialogs that drive a session: the connection settings until the server
// answers (or the user cancels), and the log-in. Also what the session watch
// calls to re-establish a lost or taken-over session.
class TSessionFlow {
public:
    explicit TSessionFlow(TClientSession &session) : m_session(session) {}

    // Shows the connection dialog and connects until it works or the user cancels.
    bool ConnectWithDialog();
    // Connects again and logs in again; false when the user gave up.
    bool ReLogin();

private:
    TClientSession &m_session;
};
