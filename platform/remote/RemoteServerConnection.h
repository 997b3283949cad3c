#pragma once

#include <QCborValue>
#include <QString>

#include <atomic>
#include <functional>

class RemoteDispatcher;

// One accepted connection, served on the calling thread from hello to close: admission
// by password, then one call at a time through the dispatcher. Returns when the peer
// closes, breaks the framing, or the stop flag is set.
class RemoteServerConnection {
public:
    struct Settings {
        QString password;
        qint64 maxFrameSize = 0;
        int helloTimeoutMs = 0;
        int writeTimeoutMs = 0;
        int keepAliveIdleMs = 0;
        int keepAliveIntervalMs = 0;
    };

    // admitted(+1) after a good hello, admitted(-1) when an admitted connection ends.
    RemoteServerConnection(qintptr descriptor, Settings settings, const RemoteDispatcher &dispatcher,
                           const std::atomic_bool &stop, std::function<void(int)> admitted);

    void run();

    static bool isValidHello(const QCborValue &frame, const QString &password);

private:
    qintptr m_descriptor;
    Settings m_settings;
    const RemoteDispatcher &m_dispatcher;
    const std::atomic_bool &m_stop;
    std::function<void(int)> m_admitted;
};
