#pragma once

#include "shared/ColInfo.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The statement texts of the document list and of batch settlement, built
// without widgets so that every window and test builds them the same way.

using TRiQiDuan = QPair<QDate, QDate>; // start and end, both inclusive

// Dates in conditions and stored values: "yyyy-m-d".
QString SqlDate(const QDate &date);

// Presets of the list's date box, in the order the box lists them.
const QStringList &DanJuRiQiDuanItems();
// Start and end of a list preset on `today` (weeks run Sunday to Saturday);
// an unknown preset gives `today` to `today`.
TRiQiDuan DanJuRiQiDuan(const QString &preset, const QDate &today);

// Presets of the batch-settlement date box, in its order.
const QStringList &JieZangRiQiDuanItems();
TRiQiDuan JieZangRiQiDuan(const QString &preset, const QDate &today);

// Relations the quick condition offers for a column of this type; `chosen` is the
// index chosen at first.
QStringList QuickRelations(TSuJuLeiXin_vt type, int *chosen = nullptr);

// The quick condition on one column, beginning with " where ". A number column
// takes the trimmed text unquoted and refuses anything that is not a plain
// decimal number (no exponent): then the result is empty and *refusal holds the
// message. Dates come from `when`, text from `text`.
QString QuickCondition(const TColInfo_vt &col, const QString &relation, const QString &text,
                       const QDateTime &when, QString *refusal);

// " like '%v%'", " not like '%v%'", " = 'v'", " <> 'v'" for the four text
// relations; an unknown relation gives an empty text and *ok false.
QString RelationPart(const QString &relation, const QString &value, bool *ok = nullptr);

// The combined conditions as ticked in the left panel of the list.
struct TDuoTiaoJian {
    bool DaYin = false, YiDaYin = true;
    bool YouXiao = false, YiZuoFei = false;
    bool RuZang = false, YiRuZang = true;
    bool KeHu = false;
    QString KeHuTj = QStringLiteral("包含"), KeHuMin;
    bool JinSouRen = false;
    QString JinSouRenTj = QStringLiteral("包含"), JinSouRenMin;
    bool LuRuYuan = false;
    QString LuRuYuanTj = QStringLiteral("包含"), LuRuYuanMin;
    bool RiQi = false;
    QDate RiQiQ, RiQiZ;

    bool AnyTicked() const { return DaYin || YouXiao || RuZang || KeHu || JinSouRen || LuRuYuan || RiQi; }
};

// " where " + the ticked conditions joined by " and "; empty when none is ticked.
// A relation that is not one of the four leaves its condition's part empty and
// sets *badRelation.
QString CombinedCondition(const TDuoTiaoJian &c, bool *badRelation = nullptr);

// Sort list of the model: "f dir" or, for multi-column sort, "f1 d1,f2 d2".
QString SortList(const TCols_vt &cols);
QString CountSql(const QString &source, const QString &where);
// Rows (page - 1) * size + 1 to page * size of the model's select list.
QString PageSql(const TCols_vt &cols, const QString &source, const QString &where, int page, int pageSize);
// Pages needed for `records` at `pageSize` a page; 0 without records.
int PagesCount(int records, int pageSize);

// A page size typed by the user: an integer above 0, else 0.
int ParsePageSize(const QString &text);

// Batch settlement by document numbers (split at every single blank) and by
// conditions (a condition left unset is left out).
QString JieZangByNumbers(const QString &numbers);
QString JieZangByConditions(const std::optional<QString> &customer, const std::optional<QString> &handler,
                            const std::optional<TRiQiDuan> &dates);
