#include "shared/Text.h"

#include "platform/dataset/Decimal.h"

#include <algorithm>
#include <cmath>

void SplitStr(const QString &text, const QString &separator, TStrArr_vt &out)
{
    out.clear();
    if (text.isEmpty())
        return;
    if (separator.isEmpty() || !text.contains(separator)) {
        out.append(text);
        return;
    }
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            out.append(text.mid(from));
            break;
        }
        out.append(text.mid(from, at - from));
        from = at + separator.size();
    }
}

TStrArr_vt SplitStr(const QString &text, const QString &separator)
{
    TStrArr_vt out;
    SplitStr(text, separator, out);
    return out;
}

QString RepeatStr(const QString &text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

QString IfThenStr(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

int IfThenStr(bool condition, int whenTrue, int whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

qint64 IfThenStr(bool condition, qint64 whenTrue, qint64 whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

QString TrimText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// Writes |value| = digits * 10^-scale rounded half up to n decimals.
QString formatDigits(QString digits, int scale, bool negative, int n)
{
    if (scale > n) {
        const int drop = scale - n;
        if (digits.size() <= drop)
            digits = QString(drop + 1 - digits.size(), QLatin1Char('0')) + digits;
        const bool roundUp = digits.at(digits.size() - drop) >= QLatin1Char('5');
        digits.chop(drop);
        if (roundUp) {
            qsizetype i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0)
                digits[i] = QChar(digits.at(i).unicode() + 1);
            else
                digits.prepend(QLatin1Char('1'));
        }
    } else if (scale < n) {
        digits += QString(n - scale, QLatin1Char('0'));
    }

    if (digits.size() < n + 1)
        digits = QString(n + 1 - digits.size(), QLatin1Char('0')) + digits;
    qsizetype lead = 0;
    while (lead < digits.size() - n - 1 && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);

    const bool isZero =
        std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    if (n > 0)
        digits.insert(digits.size() - n, QLatin1Char('.'));
    if (negative && !isZero)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

} // namespace

QString FormatDecimal(int n, double value)
{
    n = qMax(n, 0);
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // "d.dddddddddddddde±x": 15 significant digits.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(e);
    digits.remove(1, 1);
    const int exponent = sci.mid(e + 1).toInt();
    return formatDigits(digits, 14 - exponent, value < 0, n);
}

QString FormatDecimal(int n, const Decimal &value)
{
    n = qMax(n, 0);
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    return formatDigits(QString::number(magnitude), value.scale(), units < 0, n);
}
