#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QDebug>
#include <QList>
#include <QString>
#include <QtGlobal>

// The one value kind every remote-method parameter is made of: empty, int32,
// uint32, bool, text, bytes, or an array (with its own lower bound) of such values.
class RemoteValue {
public:
    enum class Kind { Empty, Int32, UInt32, Bool, Text, Bytes, Array };

    // Private CBOR tags: an unsigned 32-bit integer, and an array whose lower bound is not 0
    // (tagged [lowBound, [elements]]). Both lie in the unassigned first-come range.
    static constexpr QCborTag UInt32Tag = QCborTag(40001);
    static constexpr QCborTag BoundedArrayTag = QCborTag(40002);

    RemoteValue() = default;
    RemoteValue(qint32 v) : m_kind(Kind::Int32), m_int(v) {}
    RemoteValue(quint32 v) : m_kind(Kind::UInt32), m_int(v) {}
    RemoteValue(bool v) : m_kind(Kind::Bool), m_int(v ? 1 : 0) {}
    RemoteValue(const QString &v) : m_kind(Kind::Text), m_text(v) {}
    RemoteValue(const char *v) : m_kind(Kind::Text), m_text(QString::fromUtf8(v)) {}
    RemoteValue(const QByteArray &v) : m_kind(Kind::Bytes), m_bytes(v) {}

    static RemoteValue array(const QList<RemoteValue> &elements, int lowBound = 0);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isArray() const { return m_kind == Kind::Array; }

    // Conversions are lenient like a variant's: numbers and bools convert to each
    // other, integer text converts to numbers ("true"/"false" to bools), numbers and
    // bools convert to text, text and bytes convert to each other as UTF-8; anything
    // else (arrays, empty, text that is no number) gives 0/false/empty.
    qint32 toInt() const;
    quint32 toUInt() const;
    qint64 toInt64() const;
    bool toBool() const;
    QString toText() const;
    QByteArray toBytes() const;

    // Array access. Indexes are absolute (lowBound()..highBound()).
    int lowBound() const { return m_lowBound; }
    int highBound() const { return m_lowBound + int(m_elements.size()) - 1; }
    int count() const { return int(m_elements.size()); }
    const QList<RemoteValue> &elements() const { return m_elements; }
    RemoteValue at(int index) const; // empty when out of range or not an array
    // Grows the array (with empty elements) when needed, also below lowBound(); a value
    // that is not an array first becomes an empty array with lower bound 0.
    void set(int index, const RemoteValue &value);

    // CBOR form: null = empty; uint32 and non-zero lower bounds carry our own tags.
    QCborValue toCbor() const;
    // Refuses (ok=false, empty result) anything outside that form: floats, maps, untagged
    // integers outside int32, unknown tags, malformed tagged values.
    static RemoteValue fromCbor(const QCborValue &cbor, bool *ok = nullptr);
    // Encoded bytes of toCbor(), and the reverse (ok=false also on bytes that are no CBOR
    // or carry trailing data).
    QByteArray toCborData() const;
    static RemoteValue fromCborData(const QByteArray &data, bool *ok = nullptr);

    // Same kind and value; arrays also need the same bounds and equal elements.
    bool operator==(const RemoteValue &other) const;

private:
    Kind m_kind = Kind::Empty;
    qint64 m_int = 0;
    QString m_text;
    QByteArray m_bytes;
    QList<RemoteValue> m_elements;
    int m_lowBound = 0;
};

QDebug operator<<(QDebug debug, const RemoteValue &value);
