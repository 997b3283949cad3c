#include "shared/Money.h"

#include <QList>

#include <cmath>

namespace {

const QChar UpperDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};

// Positions 0..13 (分 .. 仟亿) are written with units.
constexpr int MaxPositions = 14;

} // namespace

QString DigitToUpper(int digit)
{
    if (digit < -9 || digit > 9)
        return QString();
    return QString(UpperDigits[digit < 0 ? -digit : digit]);
}

QString MoneyToUpper(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    // Product in double precision, then ties to even: 0.005 is exactly half a cent here.
    const double cents = std::nearbyint(std::fabs(amount) * 100.0);
    if (cents == 0)
        return QStringLiteral("零元整");
    if (cents >= std::pow(10.0, MaxPositions))
        return QString();

    // d[k]: digit of position k (0 = 分).
    QList<int> d;
    for (qint64 rest = qint64(cents); rest > 0; rest /= 10)
        d.append(int(rest % 10));
    const int last = int(d.size()) - 1;
    // True when the digits of positions from..to are all 0.
    auto zeros = [&d](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (d[i] != 0)
                return false;
        }
        return true;
    };

    QString t;
    bool zeroFlag = d[0] == 0;
    for (int k = 0; k <= last; ++k) {
        const int digit = d[k];
        if (digit != 0) {
            QString unit;
            switch (k) {
            case 0:
                unit = QStringLiteral("分");
                break;
            case 1:
                unit = QStringLiteral("角");
                break;
            case 2:
                unit = QStringLiteral("元");
                break;
            case 3:
            case 4:
            case 5:
            case 6:
                unit = QString(QStringLiteral("拾佰仟万").at(k - 3));
                if (zeros(2, k - 1))
                    unit += QStringLiteral("元");
                break;
            case 7:
                if (d[6] != 0) {
                    unit = QStringLiteral("拾");
                } else {
                    unit = QStringLiteral("拾万");
                    if (zeros(2, 6))
                        unit += QStringLiteral("元");
                }
                break;
            case 8:
            case 9:
                unit = QString(QStringLiteral("佰仟").at(k - 8));
                if (zeros(6, k - 1))
                    unit += QStringLiteral("万");
                if (zeros(2, k - 1))
                    unit += QStringLiteral("元");
                break;
            case 10:
                unit = QStringLiteral("亿");
                if (zeros(2, 9))
                    unit += QStringLiteral("元");
                break;
            case 11:
                if (d[10] != 0) {
                    unit = QStringLiteral("拾");
                } else {
                    unit = QStringLiteral("拾亿");
                    if (zeros(2, 10))
                        unit += QStringLiteral("元");
                }
                break;
            default: // 12, 13: 佰亿, 仟亿 in the manner of 佰万, 仟万
                unit = QString(QStringLiteral("佰仟").at(k - 12));
                if (zeros(10, k - 1))
                    unit += QStringLiteral("亿");
                if (zeros(2, k - 1))
                    unit += QStringLiteral("元");
                break;
            }
            t.prepend(unit);
            t.prepend(UpperDigits[digit]);
            zeroFlag = false;
        } else {
            if (!zeroFlag)
                t.prepend(UpperDigits[0]);
            zeroFlag = true;
        }
    }
    t += QStringLiteral("整");
    if (amount < 0)
        t.prepend(QStringLiteral("负"));
    return t;
}
