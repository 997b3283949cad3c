#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Decimal;

// Dynamic array of strings.
using TStrArr_vt = QStringList;

// Splits at every occurrence of `separator` (case-sensitive, the whole separator
// is skipped). Empty text gives no element; a separator at the very end gives no
// empty last element ("a,b," -> a, b), one between gives one ("a,,b" -> a, "", b).
void SplitStr(const QString &text, const QString &separator, TStrArr_vt &out);
TStrArr_vt SplitStr(const QString &text, const QString &separator);

// `text` count times; empty for count <= 0.
QString RepeatStr(const QString &text, int count);

QString IfThenStr(bool condition, const QString &whenTrue, const QString &whenFalse);
int IfThenStr(bool condition, int whenTrue, int whenFalse);
qint64 IfThenStr(bool condition, qint64 whenTrue, qint64 whenFalse);

// Removes leading and trailing spaces and control characters (everything up to
// U+0020); other white space such as the ideographic space stays.
QString TrimText(const QString &text);

// The number with exactly n decimals (n < 0 counts as 0), no thousands
// separators, half away from zero. Doubles are first taken to 15 significant
// digits so that binary noise does not decide the rounding (2.675 -> "2.68").
// A result that rounds to zero carries no minus sign.
QString FormatDecimal(int n, double value);
// Exact form for database decimals.
QString FormatDecimal(int n, const Decimal &value);
