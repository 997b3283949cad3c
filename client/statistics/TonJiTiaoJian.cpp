#include "client/statistics/TonJiTiaoJian.h"

#include "platform/dataset/Decimal.h"
#include "shared/SqlText.h"

#include <QRegularExpression>

#include <algorithm>

QString GetGuanXiSql(const QString &relation, const QString &value)
{
    const QString like = QLatin1Char('%') + value + QLatin1Char('%');
    if (relation == QStringLiteral("等于"))
        return QStringLiteral("=") + QuotedStr(value);
    if (relation == QStringLiteral("包含"))
        return QStringLiteral(" like ") + QuotedStr(like);
    if (relation == QStringLiteral("不等于"))
        return QStringLiteral("<>") + QuotedStr(value);
    if (relation == QStringLiteral("不包含"))
        return QStringLiteral(" not like ") + QuotedStr(like);
    return {};
}

QString TonJiCheck(const TTonJiTiaoJian &c)
{
    if (c.QiRi > c.ZhiRi)
        return QStringLiteral("统计时间段中止日应该大于等于起日！");
    if (c.KeHu && c.KeHuMin.isEmpty())
        return QStringLiteral("选择了按客户名称统计，则客户名称不能为空！");
    if (c.JinSouRen && c.JinSouRenMin.isEmpty())
        return QStringLiteral("选择了按经手人统计，则经手人不能为空！");
    if (c.SpMc && c.SpMcMin.isEmpty())
        return QStringLiteral("选择了按商品名称统计，则商品名称不能为空！");
    return {};
}

QString TonJiSqlTiaoJian(const TTonJiTiaoJian &c)
{
    QString sql = QStringLiteral(" where yx = 1 and ywrq >= ") + QuotedStr(SqlDate(c.QiRi)) +
                  QStringLiteral(" and ywrq <=") + QuotedStr(SqlDate(c.ZhiRi));
    if (c.ZuangTai)
        sql += QStringLiteral(" and yrz = ") +
               (c.ZuangTaiText == QStringLiteral("已入账") ? QStringLiteral("1") : QStringLiteral("0"));
    if (c.KeHu)
        sql += QStringLiteral(" and khmc ") + GetGuanXiSql(c.KeHuGx, c.KeHuMin);
    if (c.JinSouRen)
        sql += QStringLiteral(" and jsr ") + GetGuanXiSql(c.JinSouRenGx, c.JinSouRenMin);
    if (c.SpMc)
        sql += QStringLiteral(" and spmc ") + GetGuanXiSql(c.SpMcGx, c.SpMcMin);
    if (c.Xhgg)
        sql += QStringLiteral(" and xhgg ") + GetGuanXiSql(c.XhggGx, c.XhggMin);
    return sql;
}

QString TiaoJianOrBuXian(bool ticked, const QString &value)
{
    return ticked ? value : QStringLiteral("不限");
}

QString TonJiSortList(const TCols_vt &cols)
{
    if (cols.SortType == MuiltFieldSort) {
        QString sort;
        for (int i = 0; i < cols.SortFields.size(); ++i)
            sort += cols.SortFields.at(i) + QLatin1Char(' ') + cols.SortValues.value(i) + QLatin1Char(',');
        sort.chop(1);
        return sort;
    }
    if (cols.SortField.isEmpty())
        return {};
    return cols.SortField + QLatin1Char(' ') + cols.SortValue;
}

QString DuiZangSql(const TCols_vt &cols, const QString &source, const QString &where)
{
    QString sql = cols.GetSql() + QStringLiteral(" from ") + source + where;
    // An empty sort list would leave "order by" without a field.
    const QString sort = TonJiSortList(cols);
    if (!sort.isEmpty())
        sql += QStringLiteral(" order by ") + sort;
    return sql;
}

// ---- Date presets ----

namespace {

const QStringList &DayItems()
{
    static const QStringList items = {
        QStringLiteral("近5天"), QStringLiteral("近15天"), QStringLiteral("近30天"), QStringLiteral("本月"),
        QStringLiteral("前1月"), QStringLiteral("前2月"),  QStringLiteral("前3月"),  QStringLiteral("本周"),
        QStringLiteral("前1周"), QStringLiteral("前2周"),  QStringLiteral("前3周"),  QStringLiteral("今年"),
        QStringLiteral("前1年"), QStringLiteral("前2年"),  QStringLiteral("前3年"),
    };
    return items;
}

const QStringList &NameItems()
{
    static const QStringList items = QStringList{QStringLiteral("今天"), QStringLiteral("昨天")} + DayItems();
    return items;
}

const QStringList &MonthItems()
{
    static const QStringList items = {
        QStringLiteral("近3个月"), QStringLiteral("近6个月"), QStringLiteral("近1年"),
        QStringLiteral("近3年"),   QStringLiteral("近6年"),   QStringLiteral("今年"),
        QStringLiteral("前1年"),   QStringLiteral("前2年"),   QStringLiteral("前3年"),
    };
    return items;
}

const QStringList &YearItems()
{
    static const QStringList items = {QStringLiteral("近3年"), QStringLiteral("近5年"),
                                      QStringLiteral("近10年")};
    return items;
}

QDate FirstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate LastOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// "近5天" ... : the days counted include today.
bool RecentDays(const QString &preset, const QDate &today, TRiQiDuan *range)
{
    static const QRegularExpression days(QStringLiteral("^近(\\d+)天$"));
    const auto m = days.match(preset);
    if (!m.hasMatch())
        return false;
    *range = {today.addDays(-(m.captured(1).toInt() - 1)), today};
    return true;
}

} // namespace

const QStringList &TonJiRiQiDuanItems(TTuBiaoRiQi kind)
{
    switch (kind) {
    case TTuBiaoRiQi::AnRi:
        return DayItems();
    case TTuBiaoRiQi::AnMinCen:
        return NameItems();
    case TTuBiaoRiQi::AnYue:
        return MonthItems();
    case TTuBiaoRiQi::AnNian:
        return YearItems();
    case TTuBiaoRiQi::DanJu:
        break;
    }
    return DanJuRiQiDuanItems();
}

QString TonJiRiQiDuanInitial(TTuBiaoRiQi kind)
{
    switch (kind) {
    case TTuBiaoRiQi::AnRi:
        return QStringLiteral("近15天");
    case TTuBiaoRiQi::AnYue:
        return QStringLiteral("近6个月");
    case TTuBiaoRiQi::AnNian:
        return QStringLiteral("近5年");
    case TTuBiaoRiQi::DanJu:
    case TTuBiaoRiQi::AnMinCen:
        break;
    }
    return QStringLiteral("前1月");
}

TRiQiDuan TonJiRiQiDuan(TTuBiaoRiQi kind, const QString &preset, const QDate &today)
{
    TRiQiDuan range;
    switch (kind) {
    case TTuBiaoRiQi::AnYue: {
        static const QList<int> back = {2, 5, 11, 35, 71};
        const int i = MonthItems().indexOf(preset);
        if (i >= 0 && i < back.size())
            return {FirstOfMonth(FirstOfMonth(today).addMonths(-back.at(i))), LastOfMonth(today)};
        if (preset == QStringLiteral("今年"))
            return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
        return DanJuRiQiDuan(preset, today);
    }
    case TTuBiaoRiQi::AnNian: {
        static const QList<int> back = {2, 4, 9};
        const int i = std::max<qsizetype>(0, YearItems().indexOf(preset));
        return {QDate(today.year() - back.at(i), 1, 1), QDate(today.year(), 12, 31)};
    }
    case TTuBiaoRiQi::AnRi:
    case TTuBiaoRiQi::AnMinCen:
        if (RecentDays(preset, today, &range))
            return range;
        return DanJuRiQiDuan(preset, today);
    case TTuBiaoRiQi::DanJu:
        break;
    }
    return DanJuRiQiDuan(preset, today);
}

// ---- Grouping queries ----

QString TuBiaoLabelField(TTuBiaoFenZu kind)
{
    switch (kind) {
    case TTuBiaoFenZu::AnJinSouRen:
        return QStringLiteral("jsr");
    case TTuBiaoFenZu::AnKeHu:
        return QStringLiteral("khmc");
    case TTuBiaoFenZu::AnSangPinMin:
    case TTuBiaoFenZu::AnSangPin:
        return QStringLiteral("spmc");
    default:
        return QStringLiteral("rq");
    }
}

QString TuBiaoSql(TTuBiaoFenZu kind, const TCols_vt &cols, const QString &source, const QString &where)
{
    const QString month =
        QStringLiteral("extract(Year from ywrq) || '年' || extract(month from ywrq) || '月'");
    const QString year = QStringLiteral("extract(Year from ywrq) || '年'");
    QString open, close;
    switch (kind) {
    case TTuBiaoFenZu::AnRi:
        open = QStringLiteral("(select ywrq rq, sum(je) xsje from ");
        close = QStringLiteral(" group by ywrq) order by rq");
        break;
    case TTuBiaoFenZu::AnYue:
        open = QStringLiteral("(select ") + month + QStringLiteral(" rq, sum(je) xsje from ");
        close = QStringLiteral(" group by ") + month + QStringLiteral(") order by rq");
        break;
    case TTuBiaoFenZu::AnNian:
        open = QStringLiteral("(select ") + year + QStringLiteral(" rq, sum(je) xsje from ");
        close = QStringLiteral(" group by ") + year + QStringLiteral(") order by rq");
        break;
    case TTuBiaoFenZu::AnJinSouRen:
        open = QStringLiteral("(select jsr, sum(je) xsje from ");
        close = QStringLiteral(" group by jsr) order by xsje asc, jsr asc");
        break;
    case TTuBiaoFenZu::AnKeHu:
        open = QStringLiteral("(select khmc, sum(je) xsje from ");
        close = QStringLiteral(" group by khmc) order by xsje asc, khmc asc");
        break;
    case TTuBiaoFenZu::AnSangPinMin:
        open = QStringLiteral("(select spmc, sum(je) xsje from ");
        close = QStringLiteral(" group by spmc) order by xsje asc, spmc asc");
        break;
    case TTuBiaoFenZu::AnSangPin:
        open = QStringLiteral("(select spmc, xhgg, sum(je) xsje from ");
        close = QStringLiteral(" group by spmc, xhgg) order by xsje asc, spmc asc, xhgg asc");
        break;
    }
    return cols.GetSql() + QStringLiteral(" from ") + open + source + where + close;
}

// ---- Zero rows and period order ----

QString YueLabel(const QDate &d)
{
    return QStringLiteral("%1年%2月").arg(d.year()).arg(d.month());
}

QString NianLabel(const QDate &d)
{
    return QStringLiteral("%1年").arg(d.year());
}

namespace {

// A row of the result's columns with `label` in the label field and 0 as amount.
QVariantList ZeroRow(const DataPacket &result, const QString &labelField, const QVariant &label)
{
    QVariantList row(result.fieldCount());
    for (int i = 0; i < result.fieldCount(); ++i) {
        const DataField &f = result.fields.at(i);
        if (f.name.compare(labelField, Qt::CaseInsensitive) == 0)
            row[i] = label;
        else if (f.name.compare(QStringLiteral("xsje"), Qt::CaseInsensitive) == 0)
            row[i] = f.type == FieldType::Decimal  ? QVariant::fromValue(Decimal(0, f.scale))
                     : f.type == FieldType::Double ? QVariant(0.0)
                                                   : QVariant(0);
    }
    return row;
}

bool HasLabel(const DataPacket &result, int column, const QVariant &label, bool ignoreCase)
{
    for (const QVariantList &row : result.rows) {
        const QVariant &v = row.value(column);
        if (label.typeId() == QMetaType::QDate) {
            if (v.toDate() == label.toDate())
                return true;
        } else if (v.toString().compare(label.toString(),
                                        ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
            return true;
        }
    }
    return false;
}

// (year, month) of a label "2011年5月" or "2011年"; month 0 for a year label.
QPair<int, int> PeriodOf(const QVariant &label)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)年(?:(\\d+)月)?\\s*$"));
    const auto m = re.match(label.toString());
    if (!m.hasMatch())
        return {INT_MAX, INT_MAX};
    return {m.captured(1).toInt(), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt()};
}

} // namespace

void AddZeroRows(TTuBiaoFenZu kind, DataPacket &result, const QDate &start, const QDate &end,
                 const QStringList &names)
{
    const QString field = TuBiaoLabelField(kind);
    const int column = result.indexOf(field);
    if (column < 0 || kind == TTuBiaoFenZu::AnSangPin)
        return;
    const auto add = [&](const QVariant &label, bool ignoreCase) {
        if (!HasLabel(result, column, label, ignoreCase))
            result.rows.append(ZeroRow(result, field, label));
    };
    switch (kind) {
    case TTuBiaoFenZu::AnRi:
        for (QDate d = start; d.isValid() && d <= end; d = d.addDays(1))
            add(d, false);
        return;
    case TTuBiaoFenZu::AnYue:
    case TTuBiaoFenZu::AnNian: {
        const bool byMonth = kind == TTuBiaoFenZu::AnYue;
        const QString last = byMonth ? YueLabel(end) : NianLabel(end);
        if (!start.isValid() || start > end)
            return;
        for (int k = 0;; ++k) {
            const QDate d = start.addMonths(k);
            const QString label = byMonth ? YueLabel(d) : NianLabel(d);
            add(label, false);
            if (label == last)
                return;
        }
    }
    default:
        for (const QString &name : names)
            add(name, true);
        return;
    }
}

void SortByPeriod(TTuBiaoFenZu kind, DataPacket &result)
{
    const int column = result.indexOf(QStringLiteral("rq"));
    if (column < 0)
        return;
    if (kind == TTuBiaoFenZu::AnRi) {
        std::stable_sort(result.rows.begin(), result.rows.end(),
                         [column](const QVariantList &a, const QVariantList &b) {
                             return a.value(column).toDate() < b.value(column).toDate();
                         });
    } else if (kind == TTuBiaoFenZu::AnYue || kind == TTuBiaoFenZu::AnNian) {
        std::stable_sort(result.rows.begin(), result.rows.end(),
                         [column](const QVariantList &a, const QVariantList &b) {
                             return PeriodOf(a.value(column)) < PeriodOf(b.value(column));
                         });
    }
}
