#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QtGlobal>

// Wire framing of remote calls: a 4-byte big-endian length, then exactly one CBOR item.
// The decoder is fed whatever the socket delivered and hands out whole items; it never
// buffers the body of a frame whose header already exceeds the limit.
class FrameCodec {
public:
    static constexpr qint64 DefaultMaxFrameSize = 64 * 1024 * 1024;
    static constexpr int HeaderSize = 4;

    enum class Status {
        NeedMore, // no complete frame buffered yet
        Frame,    // one item taken
        TooLarge, // the announced length exceeds the limit
        BadCbor,  // the body is not exactly one well-formed CBOR item
    };

    explicit FrameCodec(qint64 maxFrameSize = DefaultMaxFrameSize) : m_maxFrameSize(maxFrameSize) {}

    static QByteArray encode(const QCborValue &item);
    static QByteArray encodePayload(const QByteArray &payload);

    qint64 maxFrameSize() const { return m_maxFrameSize; }
    void setMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }
    void feed(const QByteArray &bytes);
    // After TooLarge or BadCbor the stream is out of step: the caller drops the connection.
    Status takeFrame(QCborValue &item);
    qint64 bufferedBytes() const { return m_buffer.size() - m_offset; }

private:
    qint64 m_maxFrameSize;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
};
