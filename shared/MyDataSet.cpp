#include "shared/MyDataSet.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbError.h"

void TMyDataSet::Open()
{
    if (!fCon || !fCon->isOpen())
        throw FbError(QStringLiteral("The database connection is closed"));
    Load(fCon->select(fCommandText));
}

void TMyDataSet::Close()
{
    fCds = DataPacket();
    fActive = false;
    fRecNo = 0;
}

void TMyDataSet::Load(DataPacket packet)
{
    fCds = std::move(packet);
    fActive = true;
    fRecNo = 0;
}

void TMyDataSet::Next()
{
    if (fRecNo < fCds.rowCount())
        ++fRecNo;
}

QVariant TMyDataSet::FieldByName(const QString &name) const
{
    return fCds.value(fRecNo, name);
}

bool TMyDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QVariantList values =
        keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList{keyValues};
    if (names.isEmpty() || names.size() != values.size())
        return false;
    QList<int> columns;
    for (const QString &name : names) {
        const int column = fCds.indexOf(name.trimmed());
        if (column < 0)
            return false;
        columns.append(column);
    }
    const Qt::CaseSensitivity cs =
        options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto matches = [&](const QVariant &value, const QVariant &key) {
        if (!key.isValid() || !value.isValid())
            return key.isValid() == value.isValid();
        const QString text = value.toString();
        const QString wanted = key.toString();
        return options.testFlag(loPartialKey) ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
    };
    for (int row = 0; row < fCds.rowCount(); ++row) {
        bool all = true;
        for (int k = 0; k < columns.size() && all; ++k)
            all = matches(fCds.rows[row].value(columns[k]), values[k]);
        if (all) {
            fRecNo = row;
            return true;
        }
    }
    return false;
}

bool TMyDataSet::SetXmlData(const QString &xml, QString *error)
{
    bool ok = false;
    DataPacket packet = DataPacket::fromXml(xml, &ok, error);
    if (!ok)
        return false;
    Load(std::move(packet));
    return true;
}

bool TMyDataSet::SetData(const QByteArray &data, QString *error)
{
    bool ok = false;
    DataPacket packet = DataPacket::fromBinary(data, &ok, error);
    if (!ok)
        return false;
    Load(std::move(packet));
    return true;
}
