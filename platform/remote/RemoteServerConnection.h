#pragma once

#include "platform/remote/FrameCodec.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>

// One accepted socket as its I/O loop sees it: the bytes read and not yet framed,
// the bytes of answers not yet written, and where it stands (hello, open, a call
// running). Only its loop touches it; nothing here blocks.
class RemoteServerConnection {
public:
    struct Settings {
        QString password;
        qint64 helloMaxFrameSize = 4096;
        qint64 maxFrameSize = FrameCodec::DefaultMaxFrameSize;
    };
    enum class State { Hello, Open };
    enum class ReadResult { Frame, NeedMore, Refused, RefusedLater, TooLarge, BadCbor };

    RemoteServerConnection(int fd, Settings settings, qint64 openedAtMs);

    int fd() const { return m_fd; }
    State state() const { return m_state; }
    qint64 openedAtMs() const { return m_openedAtMs; }
    // When a held refusal falls due (ms), or -1.
    qint64 refuseAtMs() const { return m_refuseAtMs; }
    const QString &peer() const { return m_peer; }
    // While a call runs nothing more is read: one call at a time per connection, and a
    // peer that sends ahead is held back by TCP instead of our memory.
    bool busy = false;
    bool closing = false; // the loop drops it once its output is written

    // Reads what the socket holds (up to the next whole frame). Frame: `frame` holds a
    // call of an open connection. While in State::Hello a frame is checked as the hello
    // right away: Frame then means admitted (the hello answer is queued), Refused that
    // the connection must go without an answer, RefusedLater the same once refuseAtMs()
    // has passed (a throttled wrong password).
    ReadResult readFrame(QCborValue &frame, bool &peerClosed);
    // Queues an answer; TooLarge when it exceeds the frame limit (nothing queued).
    bool queue(const QCborValue &answer);
    // Writes what it can; false when the socket failed.
    bool flush();
    bool hasOutput() const { return m_outOffset < m_out.size(); }
    // When the oldest unwritten answer was queued (ms), or -1.
    qint64 outputSinceMs() const { return hasOutput() ? m_outputSinceMs : -1; }
    qint64 bufferedBytes() const { return m_codec.bufferedBytes() + (m_out.size() - m_outOffset); }

    static bool isValidHello(const QCborValue &frame, const QString &password);

private:
    bool admit(const QCborValue &hello);

    int m_fd;
    Settings m_settings;
    State m_state = State::Hello;
    FrameCodec m_codec;
    QByteArray m_out;
    qsizetype m_outOffset = 0;
    qint64 m_openedAtMs;
    qint64 m_outputSinceMs = 0;
    QString m_peer;
    qint64 m_refuseAtMs = -1;
};
