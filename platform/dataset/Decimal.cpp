#include "platform/dataset/Decimal.h"

#include <QLocale>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace {

// Wide enough for any product or rescale of two qint64 values at scales up to 18.
using Wide = __int128;

constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();

Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

qint64 saturate(Wide v)
{
    if (v > MaxUnits)
        return MaxUnits;
    if (v < MinUnits)
        return MinUnits;
    return qint64(v);
}

// v / d with the quotient rounded half away from zero (d > 0).
Wide divideRounded(Wide v, Wide d)
{
    Wide q = v / d;
    const Wide r = v % d;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= d)
        q += v < 0 ? -1 : 1;
    return q;
}

Wide atScale(const Decimal &d, int scale)
{
    return Wide(d.units()) * pow10(scale - d.scale());
}

QString format(Wide units, int scale)
{
    const bool negative = units < 0;
    Wide magnitude = negative ? -units : units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (digits.size() <= scale)
        digits.prepend(QString(scale + 1 - digits.size(), u'0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    if (negative)
        digits.prepend(u'-');
    return digits;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

const bool metaTypeRegistered = [] {
    qRegisterMetaType<Decimal>();
    QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) { return d.toString(); });
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    return true;
}();

} // namespace

Decimal Decimal::rescaled(int scale) const
{
    scale = qBound(0, scale, MaxScale);
    if (scale >= m_scale)
        return Decimal(saturate(atScale(*this, scale)), scale);
    return Decimal(saturate(divideRounded(m_units, pow10(m_scale - scale))), scale);
}

QString Decimal::toString() const
{
    return format(m_units, m_scale);
}

QString Decimal::toString(int decimals) const
{
    decimals = qBound(0, decimals, MaxScale);
    // Wide arithmetic: padding to more decimals must not saturate.
    if (decimals >= m_scale)
        return format(atScale(*this, decimals), decimals);
    const Wide rounded = divideRounded(m_units, pow10(m_scale - decimals));
    return format(rounded, decimals);
}

double Decimal::toDouble() const
{
    // Parsing the exact text gives the nearest double, also beyond 2^53 units.
    return toString().toDouble();
}

Decimal Decimal::fromString(const QString &text, int scale, bool *ok)
{
    if (ok)
        *ok = false;
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    const qsizetype intStart = i;
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i;
    const QStringView intDigits = QStringView(t).mid(intStart, i - intStart);
    QStringView fracDigits;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype fracStart = ++i;
        while (i < t.size() && isAsciiDigit(t[i]))
            ++i;
        fracDigits = QStringView(t).mid(fracStart, i - fracStart);
    }
    if (i != t.size() || (intDigits.isEmpty() && fracDigits.isEmpty()))
        return Decimal(0, qMax(scale, 0));

    if (scale < 0)
        scale = int(qMin<qsizetype>(fracDigits.size(), MaxScale));
    scale = qMin(scale, MaxScale);

    Wide value = 0;
    for (QChar c : intDigits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > Wide(MaxUnits) + 1)
            return Decimal(0, scale);
    }
    for (int k = 0; k < scale; ++k)
        value = value * 10 + (k < fracDigits.size() ? fracDigits[k].unicode() - u'0' : 0);
    // Only the first dropped digit decides half away from zero.
    if (fracDigits.size() > scale && fracDigits[scale] >= u'5')
        value += 1;
    if (negative)
        value = -value;
    if (value > MaxUnits || value < MinUnits)
        return Decimal(0, scale);
    if (ok)
        *ok = true;
    return Decimal(qint64(value), scale);
}

Decimal Decimal::fromDouble(double value, int scale)
{
    scale = qBound(0, scale, MaxScale);
    if (std::isnan(value))
        return Decimal(0, scale);
    if (std::isinf(value))
        return Decimal(value < 0 ? MinUnits : MaxUnits, scale);
    bool ok = false;
    const Decimal d = fromString(QString::number(value, 'f', QLocale::FloatingPointShortest), scale, &ok);
    if (!ok)
        return Decimal(value < 0 ? MinUnits : MaxUnits, scale);
    return d;
}

Decimal Decimal::operator+(const Decimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    return Decimal(saturate(atScale(*this, scale) + atScale(other, scale)), scale);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    return Decimal(saturate(atScale(*this, scale) - atScale(other, scale)), scale);
}

Decimal Decimal::operator-() const
{
    return Decimal(saturate(-Wide(m_units)), m_scale);
}

Decimal Decimal::operator*(const Decimal &other) const
{
    Wide product = Wide(m_units) * other.m_units;
    int scale = m_scale + other.m_scale;
    if (scale > MaxScale) {
        product = divideRounded(product, pow10(scale - MaxScale));
        scale = MaxScale;
    }
    return Decimal(saturate(product), scale);
}

bool Decimal::operator==(const Decimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    return atScale(*this, scale) == atScale(other, scale);
}

bool Decimal::operator<(const Decimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    return atScale(*this, scale) < atScale(other, scale);
}
