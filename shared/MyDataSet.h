#pragma once

#include "platform/dataset/DataPacket.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class FbAttachment;

// Holds one query result in memory, with record navigation and the two packet
// forms. Open fetches every row at once, so the result never refers back to a
// cursor or connection. One holder belongs to one caller.
class TMyDataSet {
public:
    enum LocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
    Q_DECLARE_FLAGS(TLocateOptions, LocateOption)

    // `Con` may be null or closed; Open then fails.
    explicit TMyDataSet(FbAttachment *Con = nullptr) : fCon(Con) {}

    QString GetCommandText() const { return fCommandText; }
    void SetCommandText(const QString &sql) { fCommandText = sql; }
    QString CommandText() const { return fCommandText; }

    // Runs the command text in a short read-committed transaction and keeps every
    // row. Database errors propagate as FbError with the database's message.
    void Open();
    void Close();
    bool Active() const { return fActive; }

    int RecordCount() const { return fCds.rowCount(); }
    // Record navigation over the kept rows.
    void First() { fRecNo = 0; }
    void Next();
    bool Eof() const { return fRecNo >= fCds.rowCount(); }
    int RecNo() const { return fRecNo; }

    // Index of the field (ASCII case ignored), -1 when there is none.
    int FindField(const QString &name) const { return fCds.indexOf(name); }
    // Value of the field in the current record; invalid for NULL, for an unknown
    // field and when there is no current record.
    QVariant FieldByName(const QString &name) const;
    // Moves to the first record whose fields (names separated by ';') match the
    // values (one value, or a QVariantList with one per field). False leaves the
    // current record as it was.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});

    // Text packet of the result; a load replaces the result (the holder is then
    // active without a query behind it) and fails on a malformed packet.
    QString GetXmlData() const { return fCds.toXml(); }
    bool SetXmlData(const QString &xml, QString *error = nullptr);
    QString XmlData() const { return GetXmlData(); }
    // Binary packet of the result.
    QByteArray GetData() const { return fCds.toBinary(); }
    bool SetData(const QByteArray &data, QString *error = nullptr);

    const DataPacket &Cds() const { return fCds; }

private:
    void Load(DataPacket packet);

    FbAttachment *fCon = nullptr;
    QString fCommandText;
    DataPacket fCds;
    bool fActive = false;
    int fRecNo = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TMyDataSet::TLocateOptions)
