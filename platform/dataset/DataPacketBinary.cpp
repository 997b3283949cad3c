// Binary form of a packet: one CBOR map
//   { "version": 1,
//     "fields": [[name, type, size, scale], ...],
//     "rows":   [[value, ...], ...] }
// with null for NULL, integers for Integer/BigInt, the scaled integer (at the field's scale) for
// Decimal, doubles, text for Text/TextBlob and for dates/times/timestamps (as in the XML form),
// byte strings for Blob and booleans for Boolean.

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/PacketValueText.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>

#include <cmath>
#include <limits>

namespace {

constexpr int Version = 1;

const char *const TypeNames[] = {"integer", "bigint",    "decimal", "double",   "text",   "date",
                                 "time",    "timestamp", "blob",    "textblob", "boolean"};

QLatin1String typeName(FieldType type)
{
    return QLatin1String(TypeNames[int(type)]);
}

bool typeFromName(const QString &name, FieldType *type)
{
    for (int i = 0; i < int(std::size(TypeNames)); ++i) {
        if (name == QLatin1String(TypeNames[i])) {
            *type = FieldType(i);
            return true;
        }
    }
    return false;
}

void writeValue(QCborStreamWriter &w, const QVariant &value, const DataField &field)
{
    const std::optional<QVariant> v = PacketValueText::normalized(value, field);
    if (!v) {
        w.append(nullptr);
        return;
    }
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        w.append(v->toLongLong());
        break;
    case FieldType::Decimal:
        w.append(v->value<Decimal>().rescaled(field.scale).units());
        break;
    case FieldType::Double:
        w.append(v->toDouble());
        break;
    case FieldType::Text:
    case FieldType::TextBlob:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
        w.append(PacketValueText::toText(*v, field));
        break;
    case FieldType::Blob:
        w.append(v->toByteArray());
        break;
    case FieldType::Boolean:
        w.append(v->toBool());
        break;
    }
}

// The row value of a CBOR item; ok=false when it does not fit the field.
QVariant readValue(const QCborValue &item, const DataField &field, bool *ok)
{
    *ok = true;
    if (item.isNull())
        return {};
    // The kind is checked before any conversion: toInteger() of a non-integer (a
    // negative number below -2^63 decodes as a double) is not defined.
    const bool integerField = field.type == FieldType::Integer || field.type == FieldType::BigInt ||
                              field.type == FieldType::Decimal;
    if (integerField && !item.isInteger()) {
        *ok = false;
        return {};
    }
    switch (field.type) {
    case FieldType::Integer: {
        const qint64 v = item.toInteger();
        *ok = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        return *ok ? QVariant(int(v)) : QVariant();
    }
    case FieldType::BigInt:
        return qlonglong(item.toInteger());
    case FieldType::Decimal:
        return QVariant::fromValue(Decimal(item.toInteger(), field.scale));
    case FieldType::Double:
        // No NaN, as in the text form.
        *ok = (item.isDouble() || item.isInteger()) && !std::isnan(item.toDouble());
        return item.toDouble();
    case FieldType::Text:
    case FieldType::TextBlob:
        *ok = item.isString();
        return item.toString();
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
        if (!item.isString()) {
            *ok = false;
            return {};
        }
        return PacketValueText::fromText(item.toString(), field, ok);
    case FieldType::Blob:
        *ok = item.isByteArray();
        return item.toByteArray();
    case FieldType::Boolean:
        *ok = item.isBool();
        return item.toBool();
    }
    *ok = false;
    return {};
}

bool readField(const QCborValue &item, DataField *field)
{
    const QCborArray a = item.toArray();
    if (!item.isArray() || a.size() != 4 || !a[0].isString() || !a[1].isString() || !a[2].isInteger() ||
        !a[3].isInteger())
        return false;
    if (!typeFromName(a[1].toString(), &field->type))
        return false;
    const qint64 size = a[2].toInteger();
    const qint64 scale = a[3].toInteger();
    if (size < 0 || size > std::numeric_limits<int>::max() || scale < 0 || scale > Decimal::MaxScale)
        return false;
    field->name = a[0].toString();
    field->size = int(size);
    field->scale = int(scale);
    return true;
}

DataPacket refuse(bool *ok, QString *error, const QString &text)
{
    if (ok)
        *ok = false;
    if (error)
        *error = QStringLiteral("DATAPACKET binary: %1").arg(text);
    return {};
}

} // namespace

QByteArray DataPacket::toBinary() const
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(3);
    w.append(QLatin1String("version"));
    w.append(Version);
    w.append(QLatin1String("fields"));
    w.startArray(quint64(fields.size()));
    for (const DataField &f : fields) {
        w.startArray(4);
        w.append(f.name);
        w.append(typeName(f.type));
        w.append(f.size);
        w.append(f.scale);
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(quint64(rows.size()));
    for (const QVariantList &row : rows) {
        w.startArray(quint64(fields.size()));
        for (qsizetype c = 0; c < fields.size(); ++c)
            writeValue(w, c < row.size() ? row[c] : QVariant(), fields[c]);
        w.endArray();
    }
    w.endArray();
    w.endMap();
    return out;
}

DataPacket DataPacket::fromBinary(const QByteArray &data, bool *ok, QString *error)
{
    QCborStreamReader reader(data);
    const QCborValue top = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        return refuse(ok, error, reader.lastError().toString());
    if (reader.currentOffset() != data.size())
        return refuse(ok, error, QStringLiteral("trailing data"));
    const QCborMap map = top.toMap();
    if (!top.isMap() || !map.value(QLatin1String("version")).isInteger())
        return refuse(ok, error, QStringLiteral("not a packet"));
    if (map.value(QLatin1String("version")).toInteger() != Version)
        return refuse(ok, error, QStringLiteral("unknown version"));
    const QCborValue fieldList = map.value(QLatin1String("fields"));
    const QCborValue rowList = map.value(QLatin1String("rows"));
    if (!fieldList.isArray() || !rowList.isArray())
        return refuse(ok, error, QStringLiteral("fields or rows missing"));

    DataPacket packet;
    for (const QCborValue &item : fieldList.toArray()) {
        DataField field;
        if (!readField(item, &field))
            return refuse(ok, error, QStringLiteral("bad field %1").arg(packet.fields.size()));
        packet.fields.append(field);
    }
    const QCborArray rowItems = rowList.toArray();
    packet.rows.reserve(rowItems.size());
    for (const QCborValue &rowItem : rowItems) {
        const QCborArray values = rowItem.toArray();
        const qsizetype r = packet.rows.size();
        if (!rowItem.isArray() || values.size() != packet.fields.size())
            return refuse(ok, error, QStringLiteral("row %1 does not match the fields").arg(r));
        QVariantList row;
        row.reserve(values.size());
        for (qsizetype c = 0; c < values.size(); ++c) {
            bool valueOk = false;
            row.append(readValue(values[c], packet.fields[c], &valueOk));
            if (!valueOk)
                return refuse(
                    ok, error,
                    QStringLiteral("row %1, field \"%2\": bad value").arg(r).arg(packet.fields[c].name));
        }
        packet.rows.append(row);
    }
    if (ok)
        *ok = true;
    if (error)
        error->clear();
    return packet;
}
