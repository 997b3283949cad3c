#pragma once

#include <QString>
#include <QVariant>

class Decimal;

// Values of report expressions are QVariants holding one of: invalid (NULL), bool,
// qlonglong, Decimal (exact), double, QString, QDate, QTime, QDateTime.
// Arithmetic keeps decimals exact: Decimal with integers or Decimal stays Decimal;
// only a double operand makes the result a double.
namespace ReportValue {

enum class Kind { Null, Bool, Integer, Decimal, Double, Text, Date, Time, DateTime };
Kind kindOf(const QVariant &value);
bool isNumeric(const QVariant &value);

// Brings a dataset value into the kinds above (int -> qlonglong, QByteArray -> text).
QVariant normalized(const QVariant &value);

// Result and, on failure, a message (e.g. "除数为零").
struct Result {
    QVariant value;
    QString error;
};

Result add(const QVariant &a, const QVariant &b);       // numbers add, texts concatenate
Result subtract(const QVariant &a, const QVariant &b);
Result multiply(const QVariant &a, const QVariant &b);
Result divide(const QVariant &a, const QVariant &b);    // exact to 10 decimals for decimals
Result intDivide(const QVariant &a, const QVariant &b);
Result modulo(const QVariant &a, const QVariant &b);
Result negate(const QVariant &a);
QVariant concat(const QVariant &a, const QVariant &b);
// -1, 0, 1; numbers by value, texts by text, dates by date.
int compare(const QVariant &a, const QVariant &b);
bool isTrue(const QVariant &value);

// Plain text of a value: decimals without trailing zeros ("12.3400" -> "12.34"),
// dates "yyyy-MM-dd", NULL "".
QString toText(const QVariant &value);
// Text with a display format: numbers with "#,##0.00", "0.00", "0", "0.0%" and literal
// prefix/suffix; dates with Qt codes ("yyyy-MM-dd", "yyyy年M月d日"; a format without
// capital M is read the older way, m = month and n = minute). An empty format gives toText().
QString format(const QVariant &value, const QString &format);

// Number from a value: texts are parsed ("1,234.50" included); false when not a number.
bool toDecimal(const QVariant &value, Decimal *result);
bool toDouble(const QVariant &value, double *result);

}  // namespace ReportValue
