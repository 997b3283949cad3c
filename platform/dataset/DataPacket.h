#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Column kinds a query result can hold. Values in rows use these QVariant types:
//   Integer -> int, BigInt -> qlonglong, Decimal -> Decimal (exact, with the
//   column's scale), Double -> double, Text -> QString, Date -> QDate,
//   Time -> QTime, Timestamp -> QDateTime (local time, no zone), Blob -> QByteArray,
//   TextBlob -> QString, Boolean -> bool. NULL is an invalid QVariant().
enum class FieldType {
    Integer,
    BigInt,
    Decimal,
    Double,
    Text,
    Date,
    Time,
    Timestamp,
    Blob,
    TextBlob,
    Boolean
};

struct DataField {
    QString name; // as the database returns it, e.g. "DJBH"
    FieldType type = FieldType::Text;
    int size = 0;  // characters for Text, 0 otherwise
    int scale = 0; // decimals for Decimal
    bool operator==(const DataField &) const = default;
};

// A complete query result: ordered columns and rows. Nothing refers back to a
// cursor or connection, so packets are freely copied between threads.
class DataPacket {
public:
    QList<DataField> fields;
    QList<QVariantList> rows; // each row has fields.size() values

    int fieldCount() const { return fields.size(); }
    int rowCount() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }

    // Index of the first field whose name equals `name` ignoring ASCII case; -1 if none.
    int indexOf(const QString &name) const;
    // Value of a field in a row, by name (ASCII case-insensitive); invalid when missing.
    QVariant value(int row, const QString &name) const;
    bool isNull(int row, const QString &name) const { return !value(row, name).isValid(); }

    // Text form: XML DATAPACKET (METADATA/FIELDS/FIELD, ROWDATA/ROW).
    QString toXml() const;
    static DataPacket fromXml(const QString &xml, bool *ok = nullptr, QString *error = nullptr);

    // Binary form: CBOR of the same content.
    QByteArray toBinary() const;
    static DataPacket fromBinary(const QByteArray &data, bool *ok = nullptr, QString *error = nullptr);

    bool operator==(const DataPacket &other) const;
};
