#pragma once

#include "platform/dataset/DataPacket.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

// How one column shows its values. Kept per field name, so it survives a new packet
// with the same columns.
struct ColumnFormat {
    int decimals = -1;            // Decimal/Double columns: fixed decimals; -1 keeps the stored scale
    QString dateTimeFormat;       // Qt format for Date/Timestamp columns; empty uses the defaults below
    bool checkBox = false;        // shown as a check box, ticked for the value 1, no text
    Qt::Alignment alignment = {}; // horizontal alignment; none leaves it to the view
    bool operator==(const ColumnFormat &) const = default;
};

// Read-only Qt table model over a DataPacket: the rows a grid shows, their display
// texts, and the row operations that keep a loaded list current without a re-query.
// Sorting is the server's business (the list re-queries), so the model never sorts.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the packet's value (invalid for NULL)
        FieldNameRole,                   // header: field name
        FieldTypeRole,                   // header: int(FieldType)
        DecimalsRole,                    // header: decimals of the column's format (-1: as stored)
    };

    static inline const QString DefaultDateFormat = QStringLiteral("yyyy-MM-dd");
    static inline const QString DefaultTimestampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    static inline const QString DefaultTimeFormat = QStringLiteral("hh:mm:ss");

    explicit DataSetModel(QObject *parent = nullptr);

    // Replaces columns and rows. Formats and the filter stay.
    void setPacket(const DataPacket &packet);
    void clear();
    const DataPacket &packet() const { return m_packet; }
    // The rows that pass the filter, in model order, with all columns.
    DataPacket visiblePacket() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Column lookup ignoring ASCII case; -1 when missing.
    int fieldIndex(const QString &name) const { return m_packet.indexOf(name); }
    QString fieldName(int column) const;
    FieldType fieldType(int column) const;

    // Rows here are the model's (filtered) rows.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    QString displayText(int row, int column) const;

    // Display settings by field name (ASCII case ignored).
    void setColumnFormat(const QString &field, const ColumnFormat &format);
    ColumnFormat columnFormat(const QString &field) const;
    void setDecimals(const QString &field, int decimals);
    void setDateTimeFormat(const QString &field, const QString &qtFormat);
    void setCheckBox(const QString &field, bool on);
    void setAlignment(const QString &field, Qt::Alignment alignment);
    void clearColumnFormats();

    // Text of a value as a grid shows it. A check-box format gives an empty text.
    static QString formatValue(const QVariant &value, const ColumnFormat &format);
    // Check state of a check-box value: ticked for 1 (number, text "1" or true).
    static bool isChecked(const QVariant &value);
    // Equality used for key look-ups: numbers compare by value (exactly for decimals),
    // everything else by text.
    static bool sameValue(const QVariant &a, const QVariant &b);

    // Appends every row of `rows`, copying fields by name; fields the packet lacks stay NULL.
    // Returns the number of rows appended to the packet (some may be hidden by the filter).
    int appendRows(const DataPacket &rows);
    // Overwrites the first row whose `keyField` equals `key` with row `sourceRow` of
    // `source`, field by name; fields the source lacks keep their values. False when no
    // row matches or the source row does not exist.
    bool overwriteRow(const QString &keyField, const QVariant &key, const DataPacket &source,
                      int sourceRow = 0);
    // Deletes every row whose `keyField` equals `key`; returns how many went.
    int deleteRows(const QString &keyField, const QVariant &key);
    // Model row of the first visible row whose `keyField` equals `key`; -1 when none.
    int findRow(const QString &keyField, const QVariant &key) const;

    // Filter "field op value": op one of = <> > < >= <=, value a number or quoted text
    // ('text' or "text"). NULL values never pass. An empty expression clears the filter.
    // On a malformed expression returns false, sets *error and keeps the previous filter.
    bool setFilter(const QString &expression, QString *error = nullptr);
    QString filter() const { return m_filterText; }
    // Filtering applies only while switched on (a set filter starts switched on).
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

signals:
    void formatsChanged();

private:
    struct Condition {
        int op = 0; // index into the operator table
        QString field;
        QString text; // quoted text or the number's text
        bool numeric = false;
    };

    bool passes(const QVariantList &row) const;
    void rebuildVisible();
    int packetRow(int row) const;
    void formatsDidChange();
    QVariantList rowFrom(const DataPacket &source, int sourceRow, const QVariantList &base) const;

    DataPacket m_packet;
    QList<int> m_visible;                   // packet rows shown, ascending
    QHash<QString, ColumnFormat> m_formats; // key: lower-cased field name
    QString m_filterText;
    Condition m_condition;
    bool m_hasCondition = false;
    bool m_filtered = false;
};
