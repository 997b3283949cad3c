#include "platform/remote/FrameCodec.h"

#include <QCborStreamReader>
#include <QtEndian>

QByteArray FrameCodec::encodePayload(const QByteArray &payload)
{
    QByteArray frame(HeaderSize, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

QByteArray FrameCodec::encode(const QCborValue &item)
{
    return encodePayload(item.toCbor());
}

void FrameCodec::feed(const QByteArray &bytes)
{
    // Drop what was consumed before growing, so a long-lived connection does not
    // keep every frame it ever read.
    if (m_offset > 0 && (m_offset == m_buffer.size() || m_offset >= 64 * 1024)) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

FrameCodec::Status FrameCodec::takeFrame(QCborValue &item)
{
    if (bufferedBytes() < HeaderSize)
        return Status::NeedMore;
    const qint64 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (length > m_maxFrameSize)
        return Status::TooLarge;
    if (bufferedBytes() < HeaderSize + length)
        return Status::NeedMore;

    const QByteArray body = m_buffer.mid(m_offset + HeaderSize, length);
    QCborStreamReader reader(body);
    QCborValue value = QCborValue::fromCbor(reader);
    const bool wellFormed =
        length > 0 && reader.lastError() == QCborError::NoError && reader.currentOffset() == length;
    if (!wellFormed)
        return Status::BadCbor;
    item = std::move(value);
    m_offset += HeaderSize + length;
    return Status::Frame;
}
