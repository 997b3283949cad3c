#include "platform/dataset/PacketValueText.h"

#include "platform/dataset/Decimal.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace PacketValueText {

namespace {

Decimal toDecimal(const QVariant &value, int scale, bool *ok)
{
    *ok = true;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().rescaled(scale);
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble(), scale);
    case QMetaType::QString:
        return Decimal::fromString(value.toString(), scale, ok);
    default:
        return Decimal(value.toLongLong(ok), 0).rescaled(scale);
    }
}

} // namespace

std::optional<QVariant> normalized(const QVariant &value, const DataField &field)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = true;
    QVariant result;
    switch (field.type) {
    case FieldType::Integer:
        result = value.toInt(&ok);
        break;
    case FieldType::BigInt:
        result = value.toLongLong(&ok);
        break;
    case FieldType::Decimal:
        result = QVariant::fromValue(toDecimal(value, field.scale, &ok));
        break;
    case FieldType::Double:
        result = value.toDouble(&ok);
        break;
    case FieldType::Text:
    case FieldType::TextBlob:
        result = value.toString();
        break;
    case FieldType::Date:
        result = value.toDate();
        ok = result.toDate().isValid();
        break;
    case FieldType::Time:
        result = value.toTime();
        ok = result.toTime().isValid();
        break;
    case FieldType::Timestamp:
        result = value.toDateTime();
        ok = result.toDateTime().isValid();
        break;
    case FieldType::Blob:
        result = value.toByteArray();
        break;
    case FieldType::Boolean:
        result = value.toBool();
        break;
    }
    if (!ok)
        return std::nullopt;
    return result;
}

QString toText(const QVariant &value, const DataField &field)
{
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        return QString::number(value.toLongLong());
    case FieldType::Decimal:
        return value.value<Decimal>().rescaled(field.scale).toString();
    case FieldType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Text:
    case FieldType::TextBlob:
        return value.toString();
    case FieldType::Date:
        return value.toDate().toString(QLatin1String(DateFormat));
    case FieldType::Time:
        return value.toTime().toString(QLatin1String(TimeFormat));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QLatin1String(TimestampFormat));
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
}

QDate dateFromText(const QString &text)
{
    return QDate::fromString(text, QLatin1String(DateFormat));
}

QTime timeFromText(const QString &text)
{
    const QTime t = QTime::fromString(text, QLatin1String(TimeFormat));
    return t.isValid() ? t : QTime::fromString(text, QStringLiteral("hh:mm:ss"));
}

QDateTime timestampFromText(const QString &text)
{
    // Split so that the time part may also come without milliseconds.
    const qsizetype t = text.indexOf(u'T');
    if (t < 0)
        return {};
    const QDate date = dateFromText(text.left(t));
    const QTime time = timeFromText(text.mid(t + 1));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QVariant fromText(const QString &text, const DataField &field, bool *ok)
{
    *ok = true;
    switch (field.type) {
    case FieldType::Integer:
        return text.toInt(ok);
    case FieldType::BigInt:
        return text.toLongLong(ok);
    case FieldType::Decimal:
        return QVariant::fromValue(Decimal::fromString(text, field.scale, ok));
    case FieldType::Double: {
        // The database never holds NaN; a packet that carries one is not ours (and
        // would not even compare equal to itself).
        const double d = text.toDouble(ok);
        *ok = *ok && !std::isnan(d);
        return d;
    }
    case FieldType::Text:
    case FieldType::TextBlob:
        return text;
    case FieldType::Date: {
        const QDate d = dateFromText(text);
        *ok = d.isValid();
        return d;
    }
    case FieldType::Time: {
        const QTime t = timeFromText(text);
        *ok = t.isValid();
        return t;
    }
    case FieldType::Timestamp: {
        const QDateTime dt = timestampFromText(text);
        *ok = dt.isValid();
        return dt;
    }
    case FieldType::Blob: {
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *ok = bool(decoded);
        return decoded.decoded;
    }
    case FieldType::Boolean:
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return true;
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
        *ok = false;
        return {};
    }
    *ok = false;
    return {};
}

} // namespace PacketValueText
