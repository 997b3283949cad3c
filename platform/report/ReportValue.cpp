#include "platform/report/ReportValue.h"

#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace ReportValue {

namespace {

using Wide = __int128;

Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

constexpr int divisionScale = 10;

Decimal asDecimal(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Decimal:
        return v.value<Decimal>();
    case Kind::Integer:
        return Decimal(v.toLongLong(), 0);
    case Kind::Bool:
        return Decimal(v.toBool() ? 1 : 0, 0);
    case Kind::Null:
        return Decimal(0, 0);
    default: {
        Decimal d;
        toDecimal(v, &d);
        return d;
    }
    }
}

double asDouble(const QVariant &v)
{
    double d = 0;
    toDouble(v, &d);
    return d;
}

bool isTextNumber(const QVariant &v)
{
    if (kindOf(v) != Kind::Text)
        return false;
    Decimal d;
    return toDecimal(v, &d);
}

// Kind both operands are computed in; Null counts as 0; texts that read as numbers
// take part as decimals.
enum class Arith { Integer, Decimal, Double, Invalid };

Arith arithOf(const QVariant &a, const QVariant &b)
{
    auto one = [](const QVariant &v) {
        switch (kindOf(v)) {
        case Kind::Null:
        case Kind::Integer:
        case Kind::Bool:
            return Arith::Integer;
        case Kind::Decimal:
            return Arith::Decimal;
        case Kind::Double:
            return Arith::Double;
        case Kind::Text:
            return isTextNumber(v) ? Arith::Decimal : Arith::Invalid;
        default:
            return Arith::Invalid;
        }
    };
    const Arith x = one(a), y = one(b);
    if (x == Arith::Invalid || y == Arith::Invalid)
        return Arith::Invalid;
    return std::max(x, y);
}

Result notNumbers(const QVariant &a, const QVariant &b)
{
    return {QVariant(), QStringLiteral("不能对“%1”和“%2”做算术运算").arg(toText(a), toText(b))};
}

QString groupDigits(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString formatNumber(const QVariant &value, const QString &pattern)
{
    static const QString coreChars = QStringLiteral("#0,.");
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        if (coreChars.contains(pattern.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    const QString prefix = pattern.left(first);
    const QString core = pattern.mid(first, last - first + 1);
    const QString suffix = pattern.mid(last + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString fraction = dot < 0 ? QString() : core.mid(dot + 1);
    const int maxDecimals = int(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const bool grouping = core.left(dot < 0 ? core.size() : dot).contains(QLatin1Char(','));

    Decimal number = asDecimal(value);
    if (kindOf(value) == Kind::Double)
        number = Decimal::fromDouble(value.toDouble(), qMin(Decimal::MaxScale, maxDecimals + 2));
    if (suffix.contains(QLatin1Char('%')))
        number = number * Decimal(100, 0);
    QString text = number.toString(qMin(maxDecimals, Decimal::MaxScale));
    bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    QString intPart = text, fracPart;
    if (const int p = text.indexOf(QLatin1Char('.')); p >= 0) {
        intPart = text.left(p);
        fracPart = text.mid(p + 1);
    }
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (grouping)
        intPart = groupDigits(intPart);
    QString result = intPart;
    if (!fracPart.isEmpty())
        result += QLatin1Char('.') + fracPart;
    if (negative && (result.contains(QRegularExpression(QStringLiteral("[1-9]")))))
        result.prepend(QLatin1Char('-'));
    return prefix + result + suffix;
}

QString qtDateFormat(const QString &format)
{
    // The older convention has no capital M: m is the month, except right after an hour,
    // where it is the minute (as n always is).
    if (format.contains(QLatin1Char('M')))
        return format;
    QString out;
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('m')) {
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
            afterHour = false;
        } else {
            out += QString(run, c);
            if (c == QLatin1Char('h') || c == QLatin1Char('H'))
                afterHour = true;
            else if (c.isLetter())
                afterHour = false;
        }
        i += run;
    }
    return out;
}

} // namespace

Kind kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Kind::Null;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return Kind::Decimal;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QTime:
        return Kind::Time;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    default:
        return Kind::Text;
    }
}

bool isNumeric(const QVariant &v)
{
    const Kind k = kindOf(v);
    return k == Kind::Integer || k == Kind::Decimal || k == Kind::Double;
}

QVariant normalized(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Null:
        return QVariant();
    case Kind::Integer:
        return QVariant(v.toLongLong());
    case Kind::Double:
        return QVariant(v.toDouble());
    case Kind::Text:
        if (v.metaType().id() != QMetaType::QString)
            return QVariant(v.toString());
        return v;
    default:
        return v;
    }
}

bool toDecimal(const QVariant &v, Decimal *result)
{
    switch (kindOf(v)) {
    case Kind::Decimal:
        *result = v.value<Decimal>();
        return true;
    case Kind::Integer:
        *result = Decimal(v.toLongLong(), 0);
        return true;
    case Kind::Bool:
        *result = Decimal(v.toBool() ? 1 : 0, 0);
        return true;
    case Kind::Null:
        *result = Decimal(0, 0);
        return true;
    case Kind::Double:
        if (!std::isfinite(v.toDouble()))
            return false;
        *result = Decimal::fromDouble(v.toDouble(), 10);
        return true;
    case Kind::Text: {
        QString text = v.toString().trimmed();
        text.remove(QLatin1Char(','));
        if (text.isEmpty())
            return false;
        bool ok = false;
        const Decimal d = Decimal::fromString(text, -1, &ok);
        if (ok)
            *result = d;
        return ok;
    }
    default:
        return false;
    }
}

bool toDouble(const QVariant &v, double *result)
{
    if (kindOf(v) == Kind::Double) {
        *result = v.toDouble();
        return true;
    }
    Decimal d;
    if (!toDecimal(v, &d))
        return false;
    *result = d.toDouble();
    return true;
}

Result add(const QVariant &a, const QVariant &b)
{
    if (kindOf(a) == Kind::Text || kindOf(b) == Kind::Text)
        return {concat(a, b), {}};
    if (kindOf(a) == Kind::Date && kindOf(b) == Kind::Integer)
        return {a.toDate().addDays(b.toLongLong()), {}};
    switch (arithOf(a, b)) {
    case Arith::Integer: {
        qlonglong r = 0;
        if (!__builtin_add_overflow(a.toLongLong(), b.toLongLong(), &r))
            return {QVariant(r), {}};
        return {QVariant(), QStringLiteral("数值超出范围")};
    }
    case Arith::Decimal:
        return {QVariant::fromValue(asDecimal(a) + asDecimal(b)), {}};
    case Arith::Double:
        return {asDouble(a) + asDouble(b), {}};
    case Arith::Invalid:
        break;
    }
    return notNumbers(a, b);
}

Result subtract(const QVariant &a, const QVariant &b)
{
    if (kindOf(a) == Kind::Date && kindOf(b) == Kind::Date)
        return {QVariant(qlonglong(b.toDate().daysTo(a.toDate()))), {}};
    if (kindOf(a) == Kind::Date && kindOf(b) == Kind::Integer)
        return {a.toDate().addDays(-b.toLongLong()), {}};
    switch (arithOf(a, b)) {
    case Arith::Integer: {
        qlonglong r = 0;
        if (!__builtin_sub_overflow(a.toLongLong(), b.toLongLong(), &r))
            return {QVariant(r), {}};
        return {QVariant(), QStringLiteral("数值超出范围")};
    }
    case Arith::Decimal:
        return {QVariant::fromValue(asDecimal(a) - asDecimal(b)), {}};
    case Arith::Double:
        return {asDouble(a) - asDouble(b), {}};
    case Arith::Invalid:
        break;
    }
    return notNumbers(a, b);
}

Result multiply(const QVariant &a, const QVariant &b)
{
    switch (arithOf(a, b)) {
    case Arith::Integer: {
        qlonglong r = 0;
        if (!__builtin_mul_overflow(a.toLongLong(), b.toLongLong(), &r))
            return {QVariant(r), {}};
        return {QVariant(), QStringLiteral("数值超出范围")};
    }
    case Arith::Decimal:
        return {QVariant::fromValue(asDecimal(a) * asDecimal(b)), {}};
    case Arith::Double:
        return {asDouble(a) * asDouble(b), {}};
    case Arith::Invalid:
        break;
    }
    return notNumbers(a, b);
}

Result divide(const QVariant &a, const QVariant &b)
{
    const Arith arith = arithOf(a, b);
    if (arith == Arith::Invalid)
        return notNumbers(a, b);
    if (arith == Arith::Double) {
        const double d = asDouble(b);
        if (d == 0)
            return {QVariant(), QStringLiteral("除数为零")};
        return {asDouble(a) / d, {}};
    }
    const Decimal x = asDecimal(a), y = asDecimal(b);
    if (y.units() == 0)
        return {QVariant(), QStringLiteral("除数为零")};
    const int scale = std::max({x.scale(), y.scale(), divisionScale});
    // x/y at `scale`: x.units * 10^(scale - x.scale + y.scale) / y.units
    const int exponent = scale - x.scale() + y.scale();
    if (exponent <= 36) {
        const Wide factor = pow10(exponent);
        const Wide limit = std::numeric_limits<Wide>::max() / factor;
        const Wide xu = x.units();
        if (xu <= limit && -xu <= limit) {
            Wide num = xu * factor;
            Wide den = y.units();
            if (den < 0) {
                den = -den;
                num = -num;
            }
            Wide q = num / den;
            const Wide r = num % den;
            if ((r < 0 ? -r : r) * 2 >= den)
                q += num < 0 ? -1 : 1;
            if (q <= std::numeric_limits<qint64>::max() && q >= std::numeric_limits<qint64>::min())
                return {QVariant::fromValue(Decimal(qint64(q), scale)), {}};
        }
    }
    return {QVariant::fromValue(Decimal::fromDouble(x.toDouble() / y.toDouble(), 6)), {}};
}

Result intDivide(const QVariant &a, const QVariant &b)
{
    if (arithOf(a, b) == Arith::Invalid)
        return notNumbers(a, b);
    const qlonglong x = qlonglong(asDouble(a)), y = qlonglong(asDouble(b));
    if (y == 0)
        return {QVariant(), QStringLiteral("除数为零")};
    if (x == std::numeric_limits<qlonglong>::min() && y == -1)
        return {QVariant(x), {}};
    return {QVariant(qlonglong(x / y)), {}};
}

Result modulo(const QVariant &a, const QVariant &b)
{
    if (arithOf(a, b) == Arith::Invalid)
        return notNumbers(a, b);
    const qlonglong x = qlonglong(asDouble(a)), y = qlonglong(asDouble(b));
    if (y == 0)
        return {QVariant(), QStringLiteral("除数为零")};
    if (y == -1)
        return {QVariant(qlonglong(0)), {}};
    return {QVariant(qlonglong(x % y)), {}};
}

Result negate(const QVariant &a)
{
    switch (kindOf(a)) {
    case Kind::Null:
        return {QVariant(), {}};
    case Kind::Integer:
        if (a.toLongLong() == std::numeric_limits<qlonglong>::min())
            return {QVariant::fromValue(-Decimal(a.toLongLong(), 0)), {}};
        return {QVariant(-a.toLongLong()), {}};
    case Kind::Decimal:
        return {QVariant::fromValue(-a.value<Decimal>()), {}};
    case Kind::Double:
        return {-a.toDouble(), {}};
    default:
        break;
    }
    Decimal d;
    if (toDecimal(a, &d))
        return {QVariant::fromValue(-d), {}};
    return {QVariant(), QStringLiteral("不能对“%1”取负").arg(toText(a))};
}

QVariant concat(const QVariant &a, const QVariant &b)
{
    return toText(a) + toText(b);
}

int compare(const QVariant &a, const QVariant &b)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (ka == Kind::Null && kb == Kind::Null)
        return 0;
    const bool dateA = ka == Kind::Date || ka == Kind::DateTime;
    const bool dateB = kb == Kind::Date || kb == Kind::DateTime;
    if (dateA && dateB)
        return sign(a.toDateTime(), b.toDateTime());
    if (ka == Kind::Time && kb == Kind::Time)
        return sign(a.toTime(), b.toTime());
    const bool textA = ka == Kind::Text, textB = kb == Kind::Text;
    if (!(textA && textB)) {
        const Arith arith = arithOf(a, b);
        if (arith == Arith::Double)
            return sign(asDouble(a), asDouble(b));
        if (arith != Arith::Invalid)
            return sign(asDecimal(a), asDecimal(b));
    }
    return sign(toText(a).compare(toText(b)), 0);
}

bool isTrue(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Null:
        return false;
    case Kind::Bool:
        return v.toBool();
    case Kind::Integer:
        return v.toLongLong() != 0;
    case Kind::Decimal:
        return v.value<Decimal>().units() != 0;
    case Kind::Double:
        return v.toDouble() != 0;
    case Kind::Text: {
        const QString t = v.toString().trimmed();
        return !t.isEmpty() && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
               t != QLatin1String("0");
    }
    default:
        return true;
    }
}

QString toText(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case Kind::Integer:
        return QString::number(v.toLongLong());
    case Kind::Decimal: {
        QString t = v.value<Decimal>().toString();
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
        }
        if (t == QLatin1String("-0"))
            t = QStringLiteral("0");
        return t;
    }
    case Kind::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case Kind::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case Kind::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case Kind::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Kind::Text:
        return v.toString();
    }
    return v.toString();
}

QString format(const QVariant &value, const QString &fmt)
{
    if (fmt.isEmpty())
        return toText(value);
    const Kind k = kindOf(value);
    switch (k) {
    case Kind::Null:
        return {};
    case Kind::Date:
        return value.toDate().toString(qtDateFormat(fmt));
    case Kind::Time:
        return value.toTime().toString(qtDateFormat(fmt));
    case Kind::DateTime:
        return value.toDateTime().toString(qtDateFormat(fmt));
    default:
        break;
    }
    const bool numericPattern = fmt.contains(QLatin1Char('0')) || fmt.contains(QLatin1Char('#'));
    if (!numericPattern)
        return toText(value);
    if (k == Kind::Text) {
        // A date held as text ("2024-03-05") still takes a date format.
        Decimal d;
        if (!toDecimal(value, &d))
            return value.toString();
    }
    return formatNumber(value, fmt);
}

} // namespace ReportValue
