#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class DataPacket;

// Numbering rule of one document type, as the server reads it from bhgz.
struct TBianHaoGuiZeInfo {
    QString MinCen;  // document type: the header table name
    QString QianZui; // prefix
    int Nian = 4;    // 2: two-digit year, anything else four digits
    int Yue = 2;     // 2: two-digit month, anything else none
    int Ri = 2;      // 2: two-digit day, anything else none
    int Sun = 3;     // digits of the running number, 0..6

    bool operator==(const TBianHaoGuiZeInfo &) const = default;
};

namespace BianHao {

// Layout used when a type has no rule row (or more than one).
TBianHaoGuiZeInfo DefaultRule(const QString &stName);

// Reads a layout text such as "4223". Shorter texts count as "4223"; a character
// that is not an allowed digit for its position takes that position's fallback.
TBianHaoGuiZeInfo RuleFromLayout(const QString &stm, const QString &qz, const QString &bhw);

// The rule from the result of "select * from bhgz where stm = ...": exactly one
// row is read, anything else gives the default rule.
TBianHaoGuiZeInfo RuleFromPacket(const DataPacket &bhgz, const QString &stName);

// Prefix, year, month and day of the number as the rule shows them on `date`.
QString Stem(const TBianHaoGuiZeInfo &rule, const QDate &date);

// The query for the highest existing number of this stem and layout.
QString HighestNumberSql(const QString &stName, const QString &stem, int sun);

// The number after `highest` (an empty text when no number of this stem exists yet).
QString NextNumber(const QString &stem, int sun, const QString &highest);

// True when `number` has more running digits than the rule allows: the highest-number
// query only sees numbers of the rule's length, so such a number is formed again and
// again once it exists. A rule without running digits never counts as outgrown.
bool OutgrowsRule(const QString &number, const QString &stem, int sun);

// Serial number of a new document: "yyyymmddhhnnsszzz".
QString SerialNumber(const QDateTime &moment);

// Table names are joined into statements, so only plain identifiers are accepted.
bool IsPlainIdentifier(const QString &name);

} // namespace BianHao
