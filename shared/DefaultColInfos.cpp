#include "shared/DefaultColInfos.h"

#include "shared/XtszInfo.h"

#include <QList>

namespace {

// Which setting supplies a decimal column's places; resolved when the set runs
// so that a settings change reaches windows opened afterwards.
enum class Places { None, Price, Quantity, Amount };

struct ColDef {
    const char16_t *dbZdm;
    const char16_t *cxXsm;
    TSuJuLeiXin_vt sjlx;
    TLieXianShiFangShi xsfs = lxsXianShi;
    TLieTianXieFangShi txfs = ltxTianXie;
    Places places = Places::None;
    int lk = 80;
    TDqfs_vt dqfs = dqfsCenter;
    bool sfzd = false;
};

int placesOf(Places places)
{
    switch (places) {
    case Places::Price:
        return XtszInfo.DanJiaXiaoSu;
    case Places::Quantity:
        return XtszInfo.SuLiangXiaoSu;
    case Places::Amount:
        return XtszInfo.JinEXiaoSu;
    case Places::None:
        break;
    }
    return -1;
}

void fill(TCols_vt &cols, const QList<ColDef> &defs)
{
    cols.ColInfos.clear();
    cols.ColInfos.reserve(defs.size());
    for (const ColDef &d : defs) {
        TColInfo_vt col;
        col.DbZdm = QString::fromUtf16(d.dbZdm);
        col.CxXsm = QString::fromUtf16(d.cxXsm);
        col.Lk = d.lk;
        col.Dqfs = d.dqfs;
        col.Sjlx = d.sjlx;
        col.XSFS = d.xsfs;
        col.TXfs = d.txfs;
        col.XSWS = placesOf(d.places);
        col.SFZD = d.sfzd;
        cols.ColInfos.append(col);
    }
}

void sortDescendingBy(TCols_vt &cols, const QString &field)
{
    const QString desc = QStringLiteral("DESC");
    cols.SortFields = {field};
    cols.SortValues = {desc};
    cols.SortField = field;
    cols.SortValue = desc;
    cols.SortType = SingleFieldSort;
}

ColDef wordColumn(const char16_t *dbZdm, const char16_t *cxXsm)
{
    return {dbZdm, cxXsm, sjlxWb, lxsXianShi, ltxTianXie, Places::None, 260, dqfsLeft};
}

void wordList(TCols_vt &cols, const char16_t *dbZdm, const char16_t *cxXsm)
{
    fill(cols,
         {{u"xh", u"序号", sjlxZs, lxsXianShi, ltxTianXie, Places::None, 30}, wordColumn(dbZdm, cxXsm)});
}

// Chart sets: always-shown text key columns followed by the sales amount.
void chart(TCols_vt &cols, const QList<ColDef> &keys)
{
    QList<ColDef> defs = keys;
    defs.append({u"XSJE", u"销售金额", sjlxXs, lxsXianShi, ltxTianXie, Places::Amount});
    fill(cols, defs);
}

} // namespace

void DanJuZbzdSet(TCols_vt &LbzdVar)
{
    fill(LbzdVar, {
                      {u"LSH", u"LSH", sjlxWb, lxsBiYin},
                      {u"DJBH", u"单据编号", sjlxWb},
                      {u"DDH", u"订单号", sjlxWb},
                      {u"KHMC", u"客户名称", sjlxWb},
                      {u"JSR", u"经手人", sjlxWb},
                      {u"YWRQ", u"业务日期", sjlxRq},
                      {u"LRSJ", u"录入时间", sjlxRqsj},
                      {u"LRY", u"录入员", sjlxWb},
                      {u"YDY", u"已打印", sjlxLj},
                      {u"YX", u"有效", sjlxLj},
                      {u"YRZ", u"已入账", sjlxLj},
                      {u"DJJE", u"单据金额", sjlxXs, lxsXianShi, ltxTianXie, Places::Amount},
                      {u"BZ", u"备注", sjlxWb},
                  });
    sortDescendingBy(LbzdVar, QStringLiteral("DJBH"));
}

void DanJuCbzdSet(TCols_vt &LbzdVar)
{
    fill(LbzdVar, {
                      {u"LSH", u"LSH", sjlxWb, lxsBiYin, ltxBiBuTian},
                      {u"XH", u"序号", sjlxZs, lxsXianShi, ltxBiBuTian},
                      {u"SPMC", u"商品名称", sjlxWb, lxsXianShi, ltxBiTian},
                      {u"XHGG", u"型号规格", sjlxWb, lxsXianShi, ltxTianXie},
                      {u"DW", u"单位", sjlxWb, lxsXianShi, ltxTianXie},
                      {u"DJ", u"单价", sjlxXs, lxsXianShi, ltxBiTian, Places::Price},
                      {u"SL", u"数量", sjlxXs, lxsXianShi, ltxBiTian, Places::Quantity},
                      {u"JE", u"金额", sjlxXs, lxsXianShi, ltxBiTian, Places::Amount, 80, dqfsCenter, true},
                      {u"BZ", u"备注", sjlxWb, lxsXianShi, ltxTianXie},
                  });
}

void DuiZangZbzdSet(TCols_vt &LbzdVar)
{
    DanJuZbzdSet(LbzdVar);
}

void MinXiDuiZangZbzdSet(TCols_vt &LbzdVar)
{
    fill(LbzdVar, {
                      {u"LSH", u"LSH", sjlxWb, lxsBiYin},
                      {u"DJBH", u"单据编号", sjlxWb},
                      {u"DDH", u"订单号", sjlxWb},
                      {u"KHMC", u"客户名称", sjlxWb},
                      {u"JSR", u"经手人", sjlxWb},
                      {u"YX", u"有效", sjlxLj, lxsBiYin},
                      {u"YWRQ", u"业务日期", sjlxRq},
                      {u"LRY", u"录入员", sjlxWb},
                      {u"YDY", u"已打印", sjlxLj},
                      {u"YRZ", u"已入账", sjlxLj},
                      {u"XH", u"序号", sjlxZs, lxsBiYin},
                      {u"SPMC", u"商品名称", sjlxWb},
                      {u"XHGG", u"型号规格", sjlxWb},
                      {u"DW", u"单位", sjlxWb},
                      {u"DJ", u"单价", sjlxXs, lxsXianShi, ltxTianXie, Places::Price},
                      {u"SL", u"数量", sjlxXs, lxsXianShi, ltxTianXie, Places::Quantity},
                      {u"JE", u"金额", sjlxXs, lxsXianShi, ltxTianXie, Places::Amount},
                      {u"BZ", u"备注", sjlxWb},
                  });
    sortDescendingBy(LbzdVar, QStringLiteral("DJBH"));
}

void TuBiaoRqZbzdSet(TCols_vt &LbzdVar)
{
    chart(LbzdVar, {{u"RQ", u"日期", sjlxWb, lxsBiXian}});
}

void TuBiaoJsrZbzdSet(TCols_vt &LbzdVar)
{
    chart(LbzdVar, {{u"JSR", u"经手人", sjlxWb, lxsBiXian}});
}

void TuBiaoKhZbzdSet(TCols_vt &LbzdVar)
{
    chart(LbzdVar, {{u"KHMC", u"客户名称", sjlxWb, lxsBiXian}});
}

void TuBiaoSpmcZbzdSet(TCols_vt &LbzdVar)
{
    chart(LbzdVar, {{u"SPMC", u"商品名称", sjlxWb, lxsBiXian}});
}

void TuBiaoSpZbzdSet(TCols_vt &LbzdVar)
{
    chart(LbzdVar, {{u"SPMC", u"商品名称", sjlxWb, lxsBiXian}, {u"XHGG", u"型号规格", sjlxWb, lxsBiXian}});
}

void ZtLbzdSet(TCols_vt &LbzdVar)
{
    fill(LbzdVar, {
                      {u"ZTM", u"账套名", sjlxWb},
                      {u"ZTDIR", u"账套文件夹", sjlxWb},
                      {u"JLRQ", u"建立时间", sjlxRqsj},
                      {u"BZ", u"备注", sjlxWb, lxsXianShi, ltxTianXie, Places::None, 80, dqfsLeft},
                  });
    sortDescendingBy(LbzdVar, QStringLiteral("ZTM"));
}

void SpmcLbzdSet(TCols_vt &LbzdVar)
{
    wordList(LbzdVar, u"spmc", u"商品名称");
}

void XhggLbzdSet(TCols_vt &LbzdVar)
{
    wordList(LbzdVar, u"xhgg", u"型号规格");
}

void KhmcLbzdSet(TCols_vt &LbzdVar)
{
    wordList(LbzdVar, u"khmc", u"客户名称");
}

void CydwLbzdSet(TCols_vt &LbzdVar)
{
    wordList(LbzdVar, u"cydw", u"常用单位");
}
