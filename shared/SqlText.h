#pragma once

#include <QString>

// A text value inside an SQL statement: single quotes around it, every single
// quote inside doubled. Every text that goes into a statement passes here.
inline QString QuotedStr(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
