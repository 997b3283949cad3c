#include "platform/firebird/FbSqlText.h"

#include <QRegularExpression>

namespace {

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// End (exclusive) of the quoted run starting at `from` ('...' or "..."; a doubled
// quote stays inside). An unterminated run ends with the text.
qsizetype quotedEnd(const QString &text, qsizetype from)
{
    const QChar quote = text[from];
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

// End of a "--" comment: the line break itself is not part of it.
qsizetype lineCommentEnd(const QString &text, qsizetype from)
{
    const qsizetype end = text.indexOf(u'\n', from);
    return end < 0 ? text.size() : end;
}

qsizetype blockCommentEnd(const QString &text, qsizetype from)
{
    const qsizetype end = text.indexOf(QStringLiteral("*/"), from + 2);
    return end < 0 ? text.size() : end + 2;
}

bool startsWith(const QString &text, qsizetype at, QStringView what)
{
    return QStringView(text).mid(at).startsWith(what);
}

} // namespace

QString FbSqlText::toPositional(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = i;
        if (c == u'\'' || c == u'"')
            end = quotedEnd(sql, i);
        else if (startsWith(sql, i, u"--"))
            end = lineCommentEnd(sql, i);
        else if (startsWith(sql, i, u"/*"))
            end = blockCommentEnd(sql, i);
        if (end > i) {
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNamePart(sql[j]))
                ++j;
            if (names)
                names->append(sql.mid(i + 1, j - i - 1));
            out += u'?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QStringList FbSqlText::splitScript(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression isqlOnly(
        QStringLiteral(
            "^(COMMIT(\\s+WORK)?|SET\\s+(NAMES|SQL\\s+DIALECT|AUTODDL|AUTO|ECHO|BAIL|LIST|COUNT|STATS|"
            "PLAN|PLANONLY|HEADING|WARNINGS|BLOBDISPLAY|BLOB|TIME|ROWCOUNT|WIDTH)\\b.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch term = setTerm.match(statement);
        if (term.hasMatch()) {
            terminator = term.captured(1);
            return;
        }
        if (!isqlOnly.match(statement).hasMatch())
            statements.append(statement);
    };

    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = quotedEnd(script, i);
            current += QStringView(script).mid(i, end - i);
            i = end;
        } else if (startsWith(script, i, u"--")) {
            i = lineCommentEnd(script, i);
        } else if (startsWith(script, i, u"/*")) {
            i = blockCommentEnd(script, i);
            current += u' ';
        } else if (startsWith(script, i, terminator)) {
            i += terminator.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    finish();
    return statements;
}
