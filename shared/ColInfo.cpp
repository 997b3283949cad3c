#include "shared/ColInfo.h"

#include "shared/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

const QString kConfigSection = QStringLiteral("ColSortConfig");

QString asciiLower(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return r;
}

bool sameAscii(const QString &a, const QString &b)
{
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

bool isSortWord(const QString &value)
{
    return sameAscii(value, QStringLiteral("asc")) || sameAscii(value, QStringLiteral("desc"));
}

QString toggled(const QString &value)
{
    return sameAscii(value, QStringLiteral("asc")) ? QStringLiteral("desc") : QStringLiteral("asc");
}

// Splits like the settings readers do: an empty piece between two separators
// is kept, a trailing separator gives no empty last piece.
QStringList splitPieces(const QString &text, const QString &separator)
{
    QStringList pieces = text.split(separator);
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

// Array read as the settings readers do: replaced only when the stored text
// differs from the current array joined by ",".
QStringList readList(const IniFile &ini, const QString &key, const QStringList &current)
{
    const QString joined = current.join(QLatin1Char(','));
    const QString value = ini.readString(kConfigSection, key, joined).trimmed();
    return value == joined ? current : splitPieces(value, QStringLiteral(","));
}

int indexOfField(const TColinfos_vt &cols, const QString &fieldName)
{
    const QString wanted = asciiLower(fieldName);
    for (int i = 0; i < cols.size(); ++i)
        if (asciiLower(cols[i].DbZdm) == wanted)
            return i;
    return -1;
}

template <typename Enum> bool inRange(int value, Enum last)
{
    return value >= 0 && value <= int(last);
}

} // namespace

int TCols_vt::IndexOfDbZdm(const QString &fieldName) const
{
    return indexOfField(ColInfos, fieldName);
}

int TCols_vt::IndexOfCxXsm(const QString &caption) const
{
    const QString wanted = asciiLower(caption);
    for (int i = 0; i < ColInfos.size(); ++i)
        if (asciiLower(ColInfos[i].CxXsm) == wanted)
            return i;
    return -1;
}

QString TCols_vt::GetSql() const
{
    if (ColInfos.isEmpty())
        return QStringLiteral("select");
    QStringList names;
    names.reserve(ColInfos.size());
    for (const TColInfo_vt &col : ColInfos)
        names.append(col.DbZdm);
    return QStringLiteral("select ") + names.join(QLatin1Char(','));
}

bool TCols_vt::SetSort(const QString &fdName)
{
    if (SortType == SingleFieldSort) {
        if (!sameAscii(fdName, SortField)) {
            SortField = fdName;
            SortValue = QStringLiteral("asc");
        } else {
            SortValue = toggled(SortValue);
        }
        return true;
    }
    for (int i = 0; i < SortFields.size(); ++i) {
        if (sameAscii(SortFields[i], fdName)) {
            // A value list shorter than the field list gets the missing places.
            while (SortValues.size() <= i)
                SortValues.append(QString());
            SortValues[i] = toggled(SortValues[i]);
            return true;
        }
    }
    return false;
}

void TCols_vt::SetSortFromStrLst(const QStringList &fieldNames)
{
    TColinfos_vt old = ColInfos;
    TColinfos_vt ordered;
    ordered.reserve(old.size());
    for (const QString &name : fieldNames) {
        if (name.trimmed().isEmpty())
            continue;
        const int i = indexOfField(old, name);
        if (i < 0)
            continue;
        ordered.append(old[i]);
        old[i].DbZdm.clear(); // a name given twice is taken once
    }
    for (const TColInfo_vt &col : std::as_const(old))
        if (!col.DbZdm.isEmpty())
            ordered.append(col);
    ColInfos = ordered;
}

void TCols_vt::SaveToFile(const QString &fileName)
{
    SortValues.resize(SortFields.size());

    QString text;
    const QString eol = QStringLiteral("\r\n");
    for (const TColInfo_vt &col : std::as_const(ColInfos)) {
        text += QLatin1Char('[') + col.DbZdm + QLatin1Char(']') + eol;
        text += QStringLiteral("fLk=") + QString::number(col.Lk) + eol;
        text += QStringLiteral("fDqfs=") + QString::number(int(col.Dqfs)) + eol;
        text += QStringLiteral("fXianShiFangShi=") + QString::number(int(col.XSFS)) + eol;
        text += QStringLiteral("fTianXieFangShi=") + QString::number(int(col.TXfs)) + eol;
    }
    text += QLatin1Char('[') + kConfigSection + QLatin1Char(']') + eol;
    text += QStringLiteral("sort=");
    for (const TColInfo_vt &col : std::as_const(ColInfos))
        text += col.DbZdm + QLatin1Char(',');
    text += eol;
    text += QStringLiteral("LockedColCount=") + QString::number(FSuoDinLieSu) + eol;
    text += QStringLiteral("LastSortField=") + SortField + eol;
    text += QStringLiteral("LastSortValue=") + SortValue + eol;
    text += QStringLiteral("LastSortType=") + QString::number(int(SortType)) + eol;
    text += QStringLiteral("SortFields=");
    for (const QString &field : std::as_const(SortFields))
        text += field + QLatin1Char(',');
    text += eol;
    text += QStringLiteral("SortValues=");
    for (const QString &value : std::as_const(SortValues))
        text += value + QLatin1Char(',');
    text += eol;

    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

void TCols_vt::SetFromFile(const QString &fileName)
{
    const IniFile ini(fileName);
    if (!ini.exists())
        return;

    // 1. Column order.
    const QString order = ini.readString(kConfigSection, QStringLiteral("Sort"), QString());
    SetSortFromStrLst(order.split(QLatin1Char(',')));

    // 2. Per column; modes 2 and 3 of the default set are never changed by a file.
    for (TColInfo_vt &col : ColInfos) {
        const QString &sec = col.DbZdm;
        col.Lk = ini.readInt(sec, QStringLiteral("fLk"), col.Lk);
        const int dqfs = ini.readInt(sec, QStringLiteral("fDqfs"), int(col.Dqfs));
        if (inRange(dqfs, dqfsCenter))
            col.Dqfs = TDqfs_vt(dqfs);
        if (col.XSFS == lxsXianShi || col.XSFS == lxsYinCang) {
            const int xsfs = ini.readInt(sec, QStringLiteral("fXianShiFangShi"), int(col.XSFS));
            if (xsfs > 1)
                col.XSFS = lxsYinCang;
            else if (xsfs >= 0)
                col.XSFS = TLieXianShiFangShi(xsfs);
        }
        if (col.TXfs == ltxTianXie || col.TXfs == ltxBuTian) {
            const int txfs = ini.readInt(sec, QStringLiteral("fTianXieFangShi"), int(col.TXfs));
            if (txfs > 1)
                col.TXfs = ltxTianXie;
            else if (txfs >= 0)
                col.TXfs = TLieTianXieFangShi(txfs);
        }
    }

    // 3. Frozen columns.
    FSuoDinLieSu = ini.readInt(kConfigSection, QStringLiteral("LockedColCount"), 0);
    if (FSuoDinLieSu > ColCount() || FSuoDinLieSu < 0)
        FSuoDinLieSu = 0;

    // 4. Multi-column sort as stored.
    SortFields = readList(ini, QStringLiteral("SortFields"), SortFields);
    SortValues = readList(ini, QStringLiteral("SortValues"), SortValues);

    // 5. Single-column sort and sort kind.
    const QString firstField = ColInfos.isEmpty() ? QString() : ColInfos.first().DbZdm;
    SortField = ini.readString(kConfigSection, QStringLiteral("LastSortField"), firstField).trimmed();
    SortValue =
        ini.readString(kConfigSection, QStringLiteral("LastSortValue"), QStringLiteral("desc")).trimmed();
    const int sortType = ini.readInt(kConfigSection, QStringLiteral("LastSortType"), 0);
    SortType = inRange(sortType, MuiltFieldSort) ? TSortType(sortType) : SingleFieldSort;

    // 6. Single-column sort must name a column and a direction.
    if (IndexOfDbZdm(SortField) < 0)
        SortField = firstField;
    if (!isSortWord(SortValue))
        SortValue = QStringLiteral("desc");

    // 7. Multi-column fields: known columns, each once.
    QStringList kept;
    for (const QString &field : std::as_const(SortFields))
        if (IndexOfDbZdm(field) >= 0 && !kept.contains(field, Qt::CaseSensitive))
            kept.append(field);
    if (kept.isEmpty() && !firstField.isEmpty())
        kept.append(firstField);
    SortFields = kept;

    // 8. One direction per field; values keep their positions.
    SortValues.resize(SortFields.size());
    for (QString &value : SortValues)
        if (!isSortWord(value))
            value = QStringLiteral("desc");
}
