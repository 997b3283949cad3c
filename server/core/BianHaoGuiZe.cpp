#include "server/core/BianHaoGuiZe.h"

#include "platform/dataset/DataPacket.h"
#include "shared/SqlText.h"

#include <QRegularExpression>

namespace BianHao {

TBianHaoGuiZeInfo DefaultRule(const QString &stName)
{
    TBianHaoGuiZeInfo rule;
    rule.MinCen = stName;
    rule.QianZui = QStringLiteral("No.");
    rule.Nian = 4;
    rule.Yue = 2;
    rule.Ri = 2;
    rule.Sun = 3;
    return rule;
}

TBianHaoGuiZeInfo RuleFromLayout(const QString &stm, const QString &qz, const QString &bhw)
{
    const QString layout = bhw.size() < 4 ? QStringLiteral("4223") : bhw;
    // digitValue() is -1 for anything that is not a digit, which lands in each fallback.
    const auto digit = [&layout](int i) { return layout.at(i).digitValue(); };

    TBianHaoGuiZeInfo rule;
    rule.MinCen = stm;
    rule.QianZui = qz;
    const int year = digit(0);
    rule.Nian = (year == 2 || year == 4) ? year : 4;
    const int month = digit(1);
    rule.Yue = (month == 0 || month == 2) ? month : 2;
    const int day = digit(2);
    rule.Ri = (day == 0 || day == 2) ? day : 2;
    const int running = digit(3);
    rule.Sun = (running >= 0 && running <= 6) ? running : 4;
    return rule;
}

TBianHaoGuiZeInfo RuleFromPacket(const DataPacket &bhgz, const QString &stName)
{
    if (bhgz.rowCount() != 1)
        return DefaultRule(stName);
    return RuleFromLayout(bhgz.value(0, QStringLiteral("stm")).toString(),
                          bhgz.value(0, QStringLiteral("qz")).toString(),
                          bhgz.value(0, QStringLiteral("bhw")).toString());
}

QString Stem(const TBianHaoGuiZeInfo &rule, const QDate &date)
{
    QString stem = rule.QianZui;
    stem += date.toString(rule.Nian == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
    if (rule.Yue == 2)
        stem += date.toString(QStringLiteral("MM"));
    if (rule.Ri == 2)
        stem += date.toString(QStringLiteral("dd"));
    return stem;
}

QString HighestNumberSql(const QString &stName, const QString &stem, int sun)
{
    // "starting with" takes the stem literally: a prefix holding "_" or "%" is no pattern.
    // The engine counts characters, not UTF-16 units, so the stem is counted the same way.
    const qsizetype stemChars = stem.toUcs4().size();
    return QStringLiteral("select djbh from ") + stName + QStringLiteral(" where djbh starting with ") +
           QuotedStr(stem) + QStringLiteral(" and CHAR_LENGTH(djbh) = ") + QString::number(stemChars + sun) +
           QStringLiteral(" order by djbh desc rows 1 to 1");
}

QString NextNumber(const QString &stem, int sun, const QString &highest)
{
    qint64 running = 1;
    if (!highest.isEmpty()) {
        // Only the leading stem is cut off: the running digits may contain the stem's
        // text too (prefix "" with year "11" and number "11011").
        const QString rest = highest.startsWith(stem) ? highest.mid(stem.size()) : highest;
        bool ok = false;
        const qint64 last = rest.toLongLong(&ok);
        running = (ok ? last : 0) + 1;
    }
    const QString digits = QString::number(running);
    const int zeros = sun - int(digits.size());
    return stem + QString(qMax(0, zeros), QLatin1Char('0')) + digits;
}

bool OutgrowsRule(const QString &number, const QString &stem, int sun)
{
    return sun > 0 && number.toUcs4().size() > stem.toUcs4().size() + sun;
}

QString SerialNumber(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

bool IsPlainIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_$]{0,62}\\z"));
    return pattern.match(name).hasMatch();
}

} // namespace BianHao
