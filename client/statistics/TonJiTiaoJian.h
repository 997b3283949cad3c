#pragma once

#include "client/documents/DanJuTiaoJian.h"
#include "platform/dataset/DataPacket.h"
#include "shared/ColInfo.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The statement texts, date presets and result shaping of the statistics
// windows, without widgets, so windows, tests and the benchmark build them alike.

// Comparison after a column name: "=" + 'v', " like " + '%v%', "<>" + 'v',
// " not like " + '%v%'; an unknown relation gives an empty text.
QString GetGuanXiSql(const QString &relation, const QString &value);

// The conditions of a statistics condition page.
struct TTonJiTiaoJian {
    QDate QiRi, ZhiRi;
    bool ZuangTai = false;
    QString ZuangTaiText = QStringLiteral("已入账");
    bool KeHu = false;
    QString KeHuGx = QStringLiteral("等于"), KeHuMin;
    bool JinSouRen = false;
    QString JinSouRenGx = QStringLiteral("等于"), JinSouRenMin;
    bool SpMc = false;
    QString SpMcGx = QStringLiteral("等于"), SpMcMin;
    bool Xhgg = false;
    QString XhggGx = QStringLiteral("等于"), XhggMin;
};

// The first refusal of the check, empty when the conditions pass.
QString TonJiCheck(const TTonJiTiaoJian &c);
// " where yx = 1 and ywrq >= '...' and ywrq <='...'" and the ticked conditions.
QString TonJiSqlTiaoJian(const TTonJiTiaoJian &c);
// "不限" for a condition that is not ticked.
QString TiaoJianOrBuXian(bool ticked, const QString &value);

// Sort list as the statistics send it; empty when the model has no sort.
QString TonJiSortList(const TCols_vt &cols);
// select list + " from " + source + where + " order by " + sort.
QString DuiZangSql(const TCols_vt &cols, const QString &source, const QString &where);

// Date presets of the seven chart windows and the document statistics.
enum class TTuBiaoRiQi { DanJu, AnRi, AnMinCen, AnYue, AnNian };
const QStringList &TonJiRiQiDuanItems(TTuBiaoRiQi kind);
QString TonJiRiQiDuanInitial(TTuBiaoRiQi kind);
TRiQiDuan TonJiRiQiDuan(TTuBiaoRiQi kind, const QString &preset, const QDate &today);

// The grouping of a chart window.
enum class TTuBiaoFenZu { AnRi, AnYue, AnNian, AnJinSouRen, AnKeHu, AnSangPinMin, AnSangPin };
// The label field (lower case) the chart shows under each point.
QString TuBiaoLabelField(TTuBiaoFenZu kind);
// select list + " from " + the grouping query over `source` with `where`.
QString TuBiaoSql(TTuBiaoFenZu kind, const TCols_vt &cols, const QString &source, const QString &where);

// Month label "2011年5月" and year label "2011年" as the grouping queries write them.
QString YueLabel(const QDate &d);
QString NianLabel(const QDate &d);

// Appends the rows with amount 0 that the grouping left out: every day, month or
// year label of the range, or (by name) every entry of `names` missing from the
// result (names compare without regard to case). The product-and-model kind adds none.
void AddZeroRows(TTuBiaoFenZu kind, DataPacket &result, const QDate &start, const QDate &end,
                 const QStringList &names = {});
// Puts day, month and year rows in calendar order (the server sorts month labels as
// text, so 2011年10月 would come before 2011年9月); other kinds stay as they are.
void SortByPeriod(TTuBiaoFenZu kind, DataPacket &result);
