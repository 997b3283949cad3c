#include "server/core/StatementGate.h"

#include "platform/firebird/FbError.h"

#include <QStringList>

QString StatementGate::FirstWord(const QString &sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return {};
            i = end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return {};
            i = end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && j - i < 32) {
        const char16_t c = sql.at(j).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c == u'$'))
            break;
        ++j;
    }
    return sql.mid(i, j - i).toLower();
}

bool StatementGate::IsAllowed(const QString &sql)
{
    static const QStringList allowed{QStringLiteral("select"), QStringLiteral("insert"),
                                     QStringLiteral("update"), QStringLiteral("delete"),
                                     QStringLiteral("with")};
    return allowed.contains(FirstWord(sql));
}

QString StatementGate::RefusalText(const QString &sql)
{
    const QString word = FirstWord(sql);
    return QStringLiteral("服务器拒绝执行此语句") +
           (word.isEmpty() ? QString() : QStringLiteral("（") + word + QStringLiteral("）")) +
           QStringLiteral("：只接受 select、insert、update、delete 语句。");
}

void StatementGate::Check(const QString &sql)
{
    if (!IsAllowed(sql))
        throw FbError(RefusalText(sql));
}
