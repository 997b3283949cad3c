#include "client/documents/DanJuTiaoJian.h"

#include "shared/SqlText.h"

#include <QRegularExpression>

namespace {

QDate FirstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate LastOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// Sunday on or before `d` (Qt counts Monday 1 .. Sunday 7).
QDate SundayOnOrBefore(const QDate &d)
{
    return d.addDays(-(d.dayOfWeek() % 7));
}

TRiQiDuan WeekBack(const QDate &today, int weeks)
{
    const QDate sunday = SundayOnOrBefore(today.addDays(-7 * weeks));
    return {sunday, sunday.addDays(6)};
}

TRiQiDuan MonthBack(const QDate &today, int months)
{
    const QDate d = today.addMonths(-months);
    return {FirstOfMonth(d), LastOfMonth(d)};
}

TRiQiDuan YearBack(const QDate &today, int years)
{
    const int year = today.addMonths(-12 * years).year();
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

bool IsPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

} // namespace

QString SqlDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-M-d"));
}

const QStringList &DanJuRiQiDuanItems()
{
    static const QStringList items = {
        QStringLiteral("今天"),  QStringLiteral("昨天"),  QStringLiteral("前天"),  QStringLiteral("本月"),
        QStringLiteral("前1月"), QStringLiteral("前2月"), QStringLiteral("前3月"), QStringLiteral("本周"),
        QStringLiteral("前1周"), QStringLiteral("前2周"), QStringLiteral("前3周"), QStringLiteral("今年"),
        QStringLiteral("前1年"), QStringLiteral("前2年"), QStringLiteral("前3年"),
    };
    return items;
}

TRiQiDuan DanJuRiQiDuan(const QString &preset, const QDate &today)
{
    switch (DanJuRiQiDuanItems().indexOf(preset)) {
    case 1:
        return {today.addDays(-1), today.addDays(-1)};
    case 2:
        return {today.addDays(-2), today.addDays(-2)};
    case 3:
        return {FirstOfMonth(today), today};
    case 4:
        return MonthBack(today, 1);
    case 5:
        return MonthBack(today, 2);
    case 6:
        return MonthBack(today, 3);
    case 7:
        return {SundayOnOrBefore(today), today};
    case 8:
        return WeekBack(today, 1);
    case 9:
        return WeekBack(today, 2);
    case 10:
        return WeekBack(today, 3);
    case 11:
        return {QDate(today.year(), 1, 1), today};
    case 12:
        return YearBack(today, 1);
    case 13:
        return YearBack(today, 2);
    case 14:
        return YearBack(today, 3);
    default:
        return {today, today};
    }
}

const QStringList &JieZangRiQiDuanItems()
{
    static const QStringList items = {
        QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本月"), QStringLiteral("上月"),
        QStringLiteral("本周"), QStringLiteral("上周"), QStringLiteral("今年"), QStringLiteral("去年"),
    };
    return items;
}

TRiQiDuan JieZangRiQiDuan(const QString &preset, const QDate &today)
{
    switch (JieZangRiQiDuanItems().indexOf(preset)) {
    case 1:
        return {today.addDays(-1), today.addDays(-1)};
    case 2:
        return {FirstOfMonth(today), today};
    case 3:
        return MonthBack(today, 1);
    case 4:
        return {SundayOnOrBefore(today), today};
    case 5:
        return WeekBack(today, 1);
    case 6:
        return {QDate(today.year(), 1, 1), today};
    case 7:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    default:
        return {today, today};
    }
}

QStringList QuickRelations(TSuJuLeiXin_vt type, int *chosen)
{
    int first = 0;
    QStringList items;
    switch (type) {
    case sjlxWb:
        items = {QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("等于"),
                 QStringLiteral("不等于")};
        break;
    case sjlxLj:
        items = {QStringLiteral("=真"), QStringLiteral("=假")};
        break;
    default:
        items = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")};
        first = 2;
        break;
    }
    if (chosen)
        *chosen = first;
    return items;
}

QString RelationPart(const QString &relation, const QString &value, bool *ok)
{
    if (ok)
        *ok = true;
    const QString like = QLatin1Char('%') + value + QLatin1Char('%');
    if (relation == QStringLiteral("包含"))
        return QStringLiteral(" like ") + QuotedStr(like);
    if (relation == QStringLiteral("不包含"))
        return QStringLiteral(" not like ") + QuotedStr(like);
    if (relation == QStringLiteral("等于"))
        return QStringLiteral(" = ") + QuotedStr(value);
    if (relation == QStringLiteral("不等于"))
        return QStringLiteral(" <> ") + QuotedStr(value);
    if (ok)
        *ok = false;
    return {};
}

QString QuickCondition(const TColInfo_vt &col, const QString &relation, const QString &text,
                       const QDateTime &when, QString *refusal)
{
    const QString where = QStringLiteral(" where ");
    const QString field = col.DbZdm;
    switch (col.Sjlx) {
    case sjlxZs:
    case sjlxXs: {
        const QString value = text.trimmed();
        if (!IsPlainNumber(value)) {
            if (refusal)
                *refusal = QStringLiteral("请输入正确的“数字”");
            return {};
        }
        return where + QLatin1Char(' ') + field + QLatin1Char(' ') + relation + QLatin1Char(' ') + value;
    }
    case sjlxRq:
        return where + QLatin1Char(' ') + field + QLatin1Char(' ') + relation + QLatin1Char(' ') +
               QuotedStr(when.date().toString(QStringLiteral("yyyy-MM-dd")));
    case sjlxRqsj:
        return where + QLatin1Char(' ') + field + QLatin1Char(' ') + relation + QLatin1Char(' ') +
               QuotedStr(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case sjlxLj:
        return where + field +
               (relation == QStringLiteral("=真") ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
    case sjlxWb:
        break;
    }
    const QString like = QLatin1Char('%') + text + QLatin1Char('%');
    QString part;
    if (relation == QStringLiteral("不包含"))
        part = QStringLiteral("not like ") + QuotedStr(like);
    else if (relation == QStringLiteral("等于"))
        part = QStringLiteral("= ") + QuotedStr(text);
    else if (relation == QStringLiteral("不等于"))
        part = QStringLiteral("<> ") + QuotedStr(text);
    else
        part = QStringLiteral("like ") + QuotedStr(like);
    return where + QLatin1Char(' ') + field + QLatin1Char(' ') + part;
}

QString CombinedCondition(const TDuoTiaoJian &c, bool *badRelation)
{
    QStringList parts;
    bool bad = false;
    const auto relation = [&bad](const QString &rel, const QString &value) {
        bool ok = true;
        const QString part = RelationPart(rel, value, &ok);
        bad = bad || !ok;
        return part;
    };
    if (c.DaYin)
        parts << QStringLiteral(" (ydy = ") + (c.YiDaYin ? QStringLiteral("1") : QStringLiteral("0")) +
                     QLatin1Char(')');
    if (c.YouXiao)
        parts << QStringLiteral(" (yx =") + (c.YiZuoFei ? QStringLiteral("0") : QStringLiteral("1")) +
                     QLatin1Char(')');
    if (c.RuZang)
        parts << QStringLiteral(" (yrz =") + (c.YiRuZang ? QStringLiteral("1") : QStringLiteral("0")) +
                     QLatin1Char(')');
    if (c.KeHu)
        parts << QStringLiteral("(khmc ") + relation(c.KeHuTj, c.KeHuMin) + QLatin1Char(')');
    if (c.JinSouRen)
        parts << QStringLiteral("(jsr ") + relation(c.JinSouRenTj, c.JinSouRenMin) + QLatin1Char(')');
    if (c.LuRuYuan)
        parts << QStringLiteral("(lry ") + relation(c.LuRuYuanTj, c.LuRuYuanMin) + QLatin1Char(')');
    if (c.RiQi)
        parts << QStringLiteral(" (ywrq between ") + QuotedStr(SqlDate(c.RiQiQ)) + QStringLiteral(" and ") +
                     QuotedStr(SqlDate(c.RiQiZ)) + QLatin1Char(')');
    if (badRelation)
        *badRelation = bad;
    if (parts.isEmpty())
        return {};
    return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

QString SortList(const TCols_vt &cols)
{
    if (cols.SortType == MuiltFieldSort) {
        QStringList items;
        for (int i = 0; i < cols.SortFields.size(); ++i)
            items << cols.SortFields.at(i) + QLatin1Char(' ') + cols.SortValues.value(i);
        return items.join(QLatin1Char(','));
    }
    return cols.SortField + QLatin1Char(' ') + cols.SortValue;
}

QString CountSql(const QString &source, const QString &where)
{
    return QStringLiteral("select count(*) as jls from ") + source + QLatin1Char(' ') + where;
}

QString PageSql(const TCols_vt &cols, const QString &source, const QString &where, int page, int pageSize)
{
    QString sql = cols.GetSql() + QStringLiteral(" from ") + source + QLatin1Char(' ') + where;
    // A model without any sort (an empty multi-column list) pages in the table's order.
    const QString sort = SortList(cols).trimmed();
    if (!sort.isEmpty())
        sql += QStringLiteral(" order by ") + SortList(cols);
    const qint64 first = qint64(page - 1) * pageSize + 1;
    const qint64 last = qint64(page) * pageSize;
    return sql + QStringLiteral(" rows ") + QString::number(first) + QStringLiteral(" to ") +
           QString::number(last);
}

int PagesCount(int records, int pageSize)
{
    if (records <= 0 || pageSize <= 0)
        return 0;
    return (records + pageSize - 1) / pageSize;
}

int ParsePageSize(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString JieZangByNumbers(const QString &numbers)
{
    QStringList quoted;
    const QStringList parts = numbers.trimmed().split(QLatin1Char(' '));
    for (const QString &n : parts)
        quoted << QuotedStr(n);
    return QStringLiteral("update shdzb set yrz = 1 where yx = 1 and djbh in(") +
           quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString JieZangByConditions(const std::optional<QString> &customer, const std::optional<QString> &handler,
                            const std::optional<TRiQiDuan> &dates)
{
    QString sql = QStringLiteral("update shdzb set yrz = 1 where yx = 1");
    if (customer)
        sql += QStringLiteral(" and khmc = ") + QuotedStr(*customer);
    if (handler)
        sql += QStringLiteral(" and jsr = ") + QuotedStr(*handler);
    if (dates)
        sql += QStringLiteral(" and ywrq >= ") + QuotedStr(SqlDate(dates->first)) +
               QStringLiteral(" and ywrq <= ") + QuotedStr(SqlDate(dates->second));
    return sql;
}
