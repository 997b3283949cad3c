#include "platform/remote/RemoteValue.h"

#include <QCborArray>
#include <QCborStreamReader>

#include <limits>
#include <optional>

namespace {

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

bool fitsUInt32(qint64 v)
{
    return v >= 0 && v <= qint64(std::numeric_limits<quint32>::max());
}

// Integer text, or "true"/"false" in any case; nullopt when it is neither.
std::optional<qint64> parseNumberText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return std::nullopt;
}

RemoteValue refuse(bool *ok)
{
    if (ok)
        *ok = false;
    return {};
}

} // namespace

RemoteValue RemoteValue::array(const QList<RemoteValue> &elements, int lowBound)
{
    RemoteValue v;
    v.m_kind = Kind::Array;
    v.m_elements = elements;
    v.m_lowBound = lowBound;
    return v;
}

qint64 RemoteValue::toInt64() const
{
    switch (m_kind) {
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Bool:
        return m_int;
    case Kind::Text:
        return parseNumberText(m_text).value_or(0);
    default:
        return 0;
    }
}

qint32 RemoteValue::toInt() const
{
    return qint32(toInt64());
}

quint32 RemoteValue::toUInt() const
{
    return quint32(toInt64());
}

bool RemoteValue::toBool() const
{
    return toInt64() != 0;
}

QString RemoteValue::toText() const
{
    switch (m_kind) {
    case Kind::Int32:
    case Kind::UInt32:
        return QString::number(m_int);
    case Kind::Bool:
        return m_int ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Text:
        return m_text;
    case Kind::Bytes:
        return QString::fromUtf8(m_bytes);
    default:
        return {};
    }
}

QByteArray RemoteValue::toBytes() const
{
    switch (m_kind) {
    case Kind::Bytes:
        return m_bytes;
    case Kind::Text:
        return m_text.toUtf8();
    default:
        return {};
    }
}

RemoteValue RemoteValue::at(int index) const
{
    if (m_kind != Kind::Array)
        return {};
    const qint64 i = qint64(index) - m_lowBound;
    if (i < 0 || i >= m_elements.size())
        return {};
    return m_elements[i];
}

void RemoteValue::set(int index, const RemoteValue &value)
{
    if (m_kind != Kind::Array)
        *this = array({});
    if (index < m_lowBound) {
        m_elements.insert(0, qsizetype(qint64(m_lowBound) - index), RemoteValue());
        m_lowBound = index;
    }
    const qint64 i = qint64(index) - m_lowBound;
    if (i >= m_elements.size())
        m_elements.resize(i + 1);
    m_elements[i] = value;
}

QCborValue RemoteValue::toCbor() const
{
    switch (m_kind) {
    case Kind::Empty:
        return QCborValue(nullptr);
    case Kind::Int32:
        return QCborValue(m_int);
    case Kind::UInt32:
        return QCborValue(UInt32Tag, QCborValue(m_int));
    case Kind::Bool:
        return QCborValue(m_int != 0);
    case Kind::Text:
        return QCborValue(m_text);
    case Kind::Bytes:
        return QCborValue(m_bytes);
    case Kind::Array: {
        QCborArray items;
        for (const RemoteValue &e : m_elements)
            items.append(e.toCbor());
        if (m_lowBound == 0)
            return items;
        return QCborValue(BoundedArrayTag, QCborArray{m_lowBound, items});
    }
    }
    return QCborValue(nullptr);
}

RemoteValue RemoteValue::fromCbor(const QCborValue &cbor, bool *ok)
{
    if (ok)
        *ok = true;
    // Extended types (date-time, URL, UUID, ...) are tags to Qt; isTag() covers them.
    if (cbor.isTag()) {
        const QCborValue inner = cbor.taggedValue();
        if (cbor.tag() == UInt32Tag) {
            if (!inner.isInteger() || !fitsUInt32(inner.toInteger()))
                return refuse(ok);
            return RemoteValue(quint32(inner.toInteger()));
        }
        if (cbor.tag() == BoundedArrayTag) {
            const QCborArray pair = inner.toArray();
            if (!inner.isArray() || pair.size() != 2 || !pair.at(0).isInteger() || !pair.at(1).isArray())
                return refuse(ok);
            const qint64 low = pair.at(0).toInteger();
            const qsizetype n = pair.at(1).toArray().size();
            // The high bound must be representable too.
            if (!fitsInt32(low) || !fitsInt32(low + n - 1))
                return refuse(ok);
            bool itemsOk = true;
            RemoteValue v = fromCbor(pair.at(1), &itemsOk);
            if (!itemsOk)
                return refuse(ok);
            v.m_lowBound = int(low);
            return v;
        }
        return refuse(ok);
    }
    switch (cbor.type()) {
    case QCborValue::Null:
        return {};
    case QCborValue::Integer:
        if (!fitsInt32(cbor.toInteger()))
            return refuse(ok);
        return RemoteValue(qint32(cbor.toInteger()));
    case QCborValue::False:
    case QCborValue::True:
        return RemoteValue(cbor.isTrue());
    case QCborValue::String:
        return RemoteValue(cbor.toString());
    case QCborValue::ByteArray:
        return RemoteValue(cbor.toByteArray());
    case QCborValue::Array: {
        const QCborArray items = cbor.toArray();
        if (items.size() > std::numeric_limits<qint32>::max())
            return refuse(ok);
        QList<RemoteValue> elements;
        elements.reserve(items.size());
        for (const QCborValue &item : items) {
            bool itemOk = true;
            elements.append(fromCbor(item, &itemOk));
            if (!itemOk)
                return refuse(ok);
        }
        return array(elements);
    }
    default:
        return refuse(ok);
    }
}

QByteArray RemoteValue::toCborData() const
{
    return toCbor().toCbor();
}

RemoteValue RemoteValue::fromCborData(const QByteArray &data, bool *ok)
{
    QCborStreamReader reader(data);
    const QCborValue cbor = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != data.size())
        return refuse(ok);
    return fromCbor(cbor, ok);
}

bool RemoteValue::operator==(const RemoteValue &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
        return true;
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Bool:
        return m_int == other.m_int;
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::Bytes:
        return m_bytes == other.m_bytes;
    case Kind::Array:
        return m_lowBound == other.m_lowBound && m_elements == other.m_elements;
    }
    return false;
}

QDebug operator<<(QDebug debug, const RemoteValue &value)
{
    const QDebugStateSaver saver(debug);
    debug.nospace();
    switch (value.kind()) {
    case RemoteValue::Kind::Empty:
        debug << "RemoteValue(empty)";
        break;
    case RemoteValue::Kind::Int32:
        debug << "RemoteValue(int32 " << value.toInt() << ')';
        break;
    case RemoteValue::Kind::UInt32:
        debug << "RemoteValue(uint32 " << value.toUInt() << ')';
        break;
    case RemoteValue::Kind::Bool:
        debug << "RemoteValue(bool " << value.toBool() << ')';
        break;
    case RemoteValue::Kind::Text:
        debug << "RemoteValue(text " << value.toText() << ')';
        break;
    case RemoteValue::Kind::Bytes:
        debug << "RemoteValue(bytes " << value.toBytes().toHex() << ')';
        break;
    case RemoteValue::Kind::Array:
        debug << "RemoteValue(array@" << value.lowBound() << ' ' << value.elements() << ')';
        break;
    }
    return debug;
}
