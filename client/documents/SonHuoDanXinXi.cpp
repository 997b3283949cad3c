#include "client/documents/SonHuoDanXinXi.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "client/documents/ColInfoSet.h"
#include "client/documents/DanJuJinE.h"
#include "controls/ColsStrGrid.h"
#include "controls/MyStringGrid2.h"
#include "shared/DefaultColInfos.h"
#include "shared/Ini.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"
#include "shared/XtszInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString RowCountKey = QStringLiteral("StrGrd1RowCount");
constexpr int DefaultRowCount = 8;
constexpr int GridTag = 50;

const QString CapSpmc = QStringLiteral("商品名称");
const QString CapXhgg = QStringLiteral("型号规格");
const QString CapDw = QStringLiteral("单位");
const QString CapDj = QStringLiteral("单价");
const QString CapSl = QStringLiteral("数量");
const QString CapJe = QStringLiteral("金额");
const QString CapBz = QStringLiteral("备注");

// Replaces a box's items and keeps what it shows.
void SetItems(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QStringList FirstColumn(const DataPacket &packet)
{
    QStringList words;
    words.reserve(packet.rowCount());
    for (const QVariantList &row : packet.rows)
        words << (row.isEmpty() ? QString() : row.first().toString());
    return words;
}

// The lines' default columns with the numbers right-aligned, so that their
// decimals line up, and room for the texts; a layout the user saved still wins.
void ShdCbzdSet(TCols_vt &LbzdVar)
{
    DanJuCbzdSet(LbzdVar);
    for (TColInfo_vt &info : LbzdVar.ColInfos) {
        if (info.Sjlx == sjlxXs)
            info.Dqfs = dqfsRight;
        if (info.DbZdm == QLatin1String("SPMC"))
            info.Lk = 180;
        else if (info.DbZdm == QLatin1String("XHGG"))
            info.Lk = 110;
        else if (info.DbZdm == QLatin1String("BZ"))
            info.Lk = 200;
    }
}

QComboBox *NewWordBox(QWidget *parent, int maxLength)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(12);
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
    return box;
}
} // namespace

TFrmSonHuoDanXinXi::TFrmSonHuoDanXinXi(QWidget *AOwner) : TFrmDanJuXinXiBase(AOwner)
{
    setWindowTitle(QStringLiteral("送货单据信息"));
    resize(900, 560);

    EdtDanJuBianHao = new QLineEdit(pnl3);
    EdtDanJuBianHao->setMaxLength(21);
    DtpYeWuRiQi = new QDateEdit(pnl3);
    DtpYeWuRiQi->setCalendarPopup(true);
    DtpYeWuRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    CbbJinSouRen = NewWordBox(pnl3, 10);
    EdtDinDanHao = new QLineEdit(pnl3);
    EdtDinDanHao->setMaxLength(20);
    CbbKeHuMinCen = NewWordBox(pnl3, 20);
    EdtBeiZu = new QLineEdit(pnl3);
    EdtBeiZu->setMaxLength(100);
    EdtDanJuJinE = new QLineEdit(pnl3);
    EdtDanJuJinE->setReadOnly(true);
    EdtDanJuJinE->setFocusPolicy(Qt::NoFocus);
    EdtDanJuJinE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ChkYiRuZang = new QCheckBox(QStringLiteral("已入账"), pnl3);
    ChkYiRuZang->setFocusPolicy(Qt::NoFocus);
    // Shows the stored flag; the user cannot change it here.
    ChkYiRuZang->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(4);
    const auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), pnl3);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    header->addWidget(label("单据编号", EdtDanJuBianHao), 0, 0);
    header->addWidget(EdtDanJuBianHao, 0, 1);
    header->addWidget(label("业务日期", DtpYeWuRiQi), 0, 2);
    header->addWidget(DtpYeWuRiQi, 0, 3);
    header->addWidget(label("经手人", CbbJinSouRen), 0, 4);
    header->addWidget(CbbJinSouRen, 0, 5);
    header->addWidget(label("订单号", EdtDinDanHao), 1, 0);
    header->addWidget(EdtDinDanHao, 1, 1);
    header->addWidget(label("客户名称", CbbKeHuMinCen), 1, 2);
    header->addWidget(CbbKeHuMinCen, 1, 3, 1, 3);
    header->addWidget(label("备 注", EdtBeiZu), 2, 0);
    header->addWidget(EdtBeiZu, 2, 1, 1, 5);
    header->addWidget(label("单据金额", EdtDanJuJinE), 3, 0);
    header->addWidget(EdtDanJuJinE, 3, 1);
    header->addWidget(ChkYiRuZang, 3, 3);
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);

    StrGrd1 = new TMyStringGrid2(pnl3);
    StrGrd1->setObjectName(QStringLiteral("StrGrd1"));
    StrGrd1->setProperty("Tag", GridTag);
    StrGrd1->setDefaultRowHeight(24);
    StrGrd1->setRowCount(11);
    StrGrd1->setOptions(goColSizing | goEditing | goTabs | goAlwaysShowEditor | goRangeSelect);
    StrGrd1->setXuHaoLieBiaoTi(QStringLiteral("序号"));
    StrGrd1->setButtonWidth(0);
    StrGrd1->setDropDownRows(8);

    CbbSangPinMinCen = new QComboBox(pnl3);
    CbbXinHaoGuiGe = new QComboBox(pnl3);
    CbbDanWei = new QComboBox(pnl3);
    for (QComboBox *box : {CbbSangPinMinCen, CbbXinHaoGuiGe, CbbDanWei})
        box->hide();

    btn4 = new QPushButton(QStringLiteral("+"), pnl3);
    btn6 = new QPushButton(QStringLiteral("-"), pnl3);
    btn5 = new QPushButton(QStringLiteral(">"), pnl3);
    btn4->setToolTip(QStringLiteral("增加一行"));
    btn6->setToolTip(QStringLiteral("减少一行"));
    btn5->setToolTip(QStringLiteral("列设置"));
    auto *rowButtons = new QVBoxLayout;
    rowButtons->setSpacing(2);
    for (QPushButton *b : {btn4, btn6, btn5}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedSize(26, 26);
        rowButtons->addWidget(b);
    }
    rowButtons->addStretch(1);

    pm1 = new QMenu(this);
    N1 = pm1->addAction(QStringLiteral("删除当前行"));
    N2 = pm1->addAction(QStringLiteral("追加一行"));
    StrGrd1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *gridRow = new QHBoxLayout;
    gridRow->setSpacing(2);
    gridRow->addWidget(StrGrd1, 1);
    gridRow->addLayout(rowButtons);
    auto *layout = new QVBoxLayout(pnl3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addLayout(gridRow, 1);

    connect(btn4, &QPushButton::clicked, this, &TFrmSonHuoDanXinXi::btn4Click);
    connect(btn6, &QPushButton::clicked, this, &TFrmSonHuoDanXinXi::btn6Click);
    connect(btn5, &QPushButton::clicked, this, &TFrmSonHuoDanXinXi::btn5Click);
    connect(N1, &QAction::triggered, this, &TFrmSonHuoDanXinXi::N1Click);
    connect(N2, &QAction::triggered, this, &TFrmSonHuoDanXinXi::N2Click);
    // The press has already made the cell under the pointer current.
    connect(StrGrd1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (StrGrd1->contextMenuPolicy() == Qt::CustomContextMenu && pm1)
            pm1->popup(StrGrd1->viewport()->mapToGlobal(pos));
    });

    StrGrd1->setOnSelectCell(
        [this](TMyStringGrid *s, int c, int r, bool &can) { StrGrd1SelectCell(s, c, r, can); });
    StrGrd1->setOnExit([this](TMyStringGrid *s) { StrGrd1Exit(s); });
    StrGrd1->setOnKeyPress([](TMyStringGrid *, int &key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            key = Qt::Key_Tab;
    });
    StrGrd1->setOnGetEditStyle([this](int ACol, int, TEditStyle &style) {
        const QString caption = StrGrd1->Cells(ACol, 0);
        if (caption == CapSpmc || caption == CapXhgg || caption == CapDw)
            style = esPickList;
    });
    StrGrd1->setOnGetPickListitems([this](int ACol, int, QStringList &items) {
        const QString caption = StrGrd1->Cells(ACol, 0);
        QComboBox *source = caption == CapSpmc   ? CbbSangPinMinCen
                            : caption == CapXhgg ? CbbXinHaoGuiGe
                            : caption == CapDw   ? CbbDanWei
                                                 : nullptr;
        if (!source)
            return;
        for (int i = 0; i < source->count(); ++i)
            items << source->itemText(i);
    });
}

void TFrmSonHuoDanXinXi::ChuShiZhi()
{
    sName = QStringLiteral("ShdXxSName");
    fDjBhEdt = EdtDanJuBianHao;
    CbzdSetPro = ShdCbzdSet;
    ZbzdSetPro = DanJuZbzdSet;
    zStName = QStringLiteral("shdzb");
    zTbName = QStringLiteral("shdzb");
    cStName = QStringLiteral("shdcb");
    cTbName = QStringLiteral("shdcb");
    DjDyQx = qxSonHuoDanDaYin;
    DjTjQx = qxSonHuoDanTianJia;
    DjXgQx = qxSonHuoDanXiuGai;
    DanJuMuBanName = QStringLiteral("ShdMb");
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoDanDaYin");
}

int TFrmSonHuoDanXinXi::GridCol(const QString &caption) const
{
    for (int c = 1; c < StrGrd1->ColCount(); ++c)
        if (StrGrd1->Cells(c, 0) == caption)
            return c;
    return -1;
}

bool TFrmSonHuoDanXinXi::ChuShiUi()
{
    int rows = IniReadInt(RowCountKey, sName, fIniFile, DefaultRowCount);
    if (rows < 2)
        rows = DefaultRowCount;
    StrGrd1->setRowCount(rows);
    FillStrGrdCol(Cbzd, StrGrd1);

    DtpYeWuRiQi->setDate(QDate::currentDate());
    CbbKeHuMinCen->setFocus();
    CbbJinSouRen->setEditText(CurUser.Name);
    if (DanJuXianShiFangShi == djxsfsChaKan)
        return true;
    if (!Dm1)
        return false;
    const auto lists = Dm1->dmGetSj2({QStringLiteral("select ygxm from czy order by ygxm"),
                                      QStringLiteral("select khmc from khmc order by xh asc"),
                                      QStringLiteral("select spmc from spmc order by xh asc"),
                                      QStringLiteral("select xhgg from xhgg order by xh asc"),
                                      QStringLiteral("select cydw from cydw order by xh asc")},
                                     qxWuXu);
    if (!lists || lists->size() < 5) {
        if (!lists)
            ShowFailure(QStringLiteral("取常用词列表失败！"), lists.failure());
        else
            MsgHint(QStringLiteral("取常用词列表失败！"));
        return false;
    }
    const QList<QComboBox *> boxes = {CbbJinSouRen, CbbKeHuMinCen, CbbSangPinMinCen, CbbXinHaoGuiGe,
                                      CbbDanWei};
    for (int i = 0; i < boxes.size(); ++i)
        SetItems(boxes[i], FirstColumn(lists->at(i)));
    return true;
}

bool TFrmSonHuoDanXinXi::FillCtrls()
{
    if (!Dm1)
        return false;
    const QString where = QStringLiteral(" where lsh = ") + QuotedStr(fLSH);
    // Lines in their stored order: without it the database may hand them back in any order.
    const auto answer = Dm1->dmGetSj2(
        {Zbzd.GetSql() + QStringLiteral(" from ") + zStName + where,
         Cbzd.GetSql() + QStringLiteral(" from ") + cStName + where + QStringLiteral(" order by xh")},
        qxWuXu);
    if (!answer) {
        ShowFailure(answer.failure());
        return false;
    }
    const DataPacket head = answer->value(0);
    if (head.rowCount() != 1) {
        MsgHint(QStringLiteral("此记录在数据库中不存在！"));
        return false;
    }
    const auto text = [&head](const char *field) { return head.value(0, QLatin1String(field)).toString(); };
    EdtDanJuBianHao->setText(text("djbh"));
    DtpYeWuRiQi->setDate(head.value(0, QStringLiteral("ywrq")).toDate());
    CbbJinSouRen->setEditText(text("jsr"));
    CbbKeHuMinCen->setEditText(text("khmc"));
    EdtDinDanHao->setText(text("ddh"));
    EdtBeiZu->setText(text("bz"));
    const QVariant djje = head.value(0, QStringLiteral("djje"));
    EdtDanJuJinE->setText(djje.canConvert<Decimal>() && djje.metaType().id() == qMetaTypeId<Decimal>()
                              ? djje.value<Decimal>().toString(XtszInfo.JinEXiaoSu)
                              : DanJuJinE::NumberText(djje.toString(), XtszInfo.JinEXiaoSu));
    ChkYiRuZang->setChecked(head.value(0, QStringLiteral("yrz")).toInt() == 1);

    const DataPacket lines = answer->value(1);
    if (lines.rowCount() > StrGrd1->RowCount() - 1)
        StrGrd1->setRowCount(lines.rowCount() + 1);
    for (int k = 0; k < lines.rowCount(); ++k) {
        for (int c = 1; c < StrGrd1->ColCount(); ++c) {
            const int m = Cbzd.IndexOfCxXsm(StrGrd1->Cells(c, 0));
            if (m < 0)
                continue;
            const TColInfo_vt &info = Cbzd.ColInfos.at(m);
            const QVariant value = lines.value(k, info.DbZdm);
            QString cell;
            if (info.Sjlx == sjlxXs && value.isValid()) {
                cell = value.metaType().id() == qMetaTypeId<Decimal>()
                           ? value.value<Decimal>().toString(qMax(0, info.XSWS))
                           : DanJuJinE::NumberText(value.toString(), qMax(0, info.XSWS));
            } else {
                cell = value.toString();
            }
            StrGrd1->setCells(c, k + 1, cell);
        }
    }
    return true;
}

void TFrmSonHuoDanXinXi::StrGrd1SelectCell(TMyStringGrid *, int ACol, int, bool &CanSelect)
{
    CanSelect = true;
    if (DanJuXianShiFangShi == djxsfsChaKan) {
        StrGrd1->setOption(goEditing, false);
    } else {
        const int m = Cbzd.IndexOfCxXsm(StrGrd1->Cells(ACol, 0));
        StrGrd1->setOption(goEditing, !(m >= 0 && Cbzd.ColInfos.at(m).SFZD));
    }
    const int col = StrGrd1->Col();
    const int row = StrGrd1->Row();
    if (row < 1 || col < 1)
        return;
    StrGrd1->setCells(col, row, StrGrd1->Cells(col, row).trimmed());
    NormaliseRow(row);
}

void TFrmSonHuoDanXinXi::StrGrd1Exit(TMyStringGrid *)
{
    bool can = true;
    StrGrd1SelectCell(StrGrd1, StrGrd1->Col(), StrGrd1->Row(), can);
    StrGrd1->setOption(goAlwaysShowEditor, false);
}

void TFrmSonHuoDanXinXi::NormaliseRow(int row)
{
    if (row < 1 || row >= StrGrd1->RowCount())
        return;
    const int dj = GridCol(CapDj);
    const int sl = GridCol(CapSl);
    const int je = GridCol(CapJe);
    const QString price =
        DanJuJinE::NumberText(dj > 0 ? StrGrd1->Cells(dj, row) : QString(), XtszInfo.DanJiaXiaoSu);
    const QString quantity =
        DanJuJinE::NumberText(sl > 0 ? StrGrd1->Cells(sl, row) : QString(), XtszInfo.SuLiangXiaoSu);
    const int spmc = GridCol(CapSpmc);
    const bool noProduct = spmc < 0 || StrGrd1->Cells(spmc, row).trimmed().isEmpty();
    const auto put = [this, row, noProduct](int col, const QString &text) {
        if (col > 0)
            StrGrd1->setCells(col, row, noProduct ? QString() : text);
    };
    put(dj, price);
    put(sl, quantity);
    put(je, DanJuJinE::AmountText(price, quantity, XtszInfo.JinEXiaoSu));
    ShowTotal();
}

void TFrmSonHuoDanXinXi::ShowTotal()
{
    const int je = GridCol(CapJe);
    QStringList amounts;
    if (je > 0)
        for (int r = 1; r < StrGrd1->RowCount(); ++r)
            amounts << StrGrd1->Cells(je, r);
    EdtDanJuJinE->setText(DanJuJinE::TotalText(amounts, XtszInfo.JinEXiaoSu));
}

bool TFrmSonHuoDanXinXi::BeforeSaveCheck()
{
    for (QLineEdit *edit : {EdtDanJuBianHao, EdtDinDanHao, EdtBeiZu, EdtDanJuJinE})
        edit->setText(edit->text().trimmed());
    for (QComboBox *box : {CbbJinSouRen, CbbKeHuMinCen})
        box->setEditText(box->currentText().trimmed());
    StrGrd1Exit(StrGrd1);
    EdtDanJuBianHao->setText(EdtDanJuBianHao->text().remove(QRegularExpression(QStringLiteral("\\s"))));
    for (int r = 1; r < StrGrd1->RowCount(); ++r)
        for (int c = 1; c < StrGrd1->ColCount(); ++c)
            StrGrd1->setCells(c, r, StrGrd1->Cells(c, r).trimmed());

    if (EdtDanJuBianHao->text().isEmpty()) {
        MsgHint(QStringLiteral("单据编号不能为空！"));
        return false;
    }
    if (CbbJinSouRen->currentText().isEmpty()) {
        MsgHint(QStringLiteral("经手人不能为空！"));
        return false;
    }
    const QString customer = CbbKeHuMinCen->currentText();
    if (customer.isEmpty()) {
        MsgHint(QStringLiteral("客户名称不能为空！"));
        return false;
    }

    // Words the pick lists already hold are not sent again: each would only fail
    // as a duplicate, and every failing statement costs the server a round.
    QStringList words;
    QList<QPair<QComboBox *, QString>> newWords;
    const auto addWord = [&words, &newWords](QComboBox *box, const QString &statement, const QString &word) {
        if (word.isEmpty() || box->findText(word, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0 ||
            newWords.contains(qMakePair(box, word)))
            return;
        newWords << qMakePair(box, word);
        words << statement + QuotedStr(word) + QLatin1Char(')');
    };
    if (XtszInfo.ZiDonJiKeHu)
        addWord(CbbKeHuMinCen, QStringLiteral("insert into khmc(khmc) values("), customer);
    const int spmc = GridCol(CapSpmc);
    const int sl = GridCol(CapSl);
    const int xhgg = GridCol(CapXhgg);
    const int dw = GridCol(CapDw);
    const auto goTo = [this](int col, int row) {
        StrGrd1->setFocus();
        StrGrd1->SetCurrentCell(col, row);
    };
    bool anyRow = false;
    for (int r = 1; r < StrGrd1->RowCount(); ++r) {
        if (StrGrd1->Rows(r).mid(1).join(QString()).isEmpty())
            continue;
        anyRow = true;
        const QString product = spmc > 0 ? StrGrd1->Cells(spmc, r) : QString();
        if (product.isEmpty()) {
            MsgHint(QStringLiteral("商品名称不能为空!"));
            goTo(qMax(1, spmc), r);
            return false;
        }
        if (!(DanJuJinE::CellValue(sl > 0 ? StrGrd1->Cells(sl, r) : QString(), 4) > Decimal(0, 0))) {
            MsgHint(QStringLiteral("数量应该为大于0的数字!"));
            goTo(qMax(1, sl), r);
            return false;
        }
        if (XtszInfo.ZiDonJiPinMin)
            addWord(CbbSangPinMinCen, QStringLiteral("insert into spmc(spmc) values ("), product);
        if (XtszInfo.ZiDonJiXinHao)
            addWord(CbbXinHaoGuiGe, QStringLiteral("insert into xhgg(xhgg) values ("),
                    xhgg > 0 ? StrGrd1->Cells(xhgg, r) : QString());
        if (XtszInfo.ZiDonJiDanWei)
            addWord(CbbDanWei, QStringLiteral("insert into cydw(cydw) values ("),
                    dw > 0 ? StrGrd1->Cells(dw, r) : QString());
    }
    if (!anyRow) {
        StrGrd1->setFocus();
        MsgHint(QStringLiteral("至少有一条送货记录!"));
        return false;
    }
    // Each word stands alone: one already in its list fails by itself, and the
    // document is stored whatever became of the words.
    if (!words.isEmpty() && Dm1)
        Dm1->dmExcSql2(words, {}, TCommandInfo(), qxWuXu);
    // Either stored now or there already: offered from now on.
    for (const auto &[box, word] : newWords) {
        const QString shown = box->currentText();
        box->addItem(word);
        box->setEditText(shown);
    }
    return true;
}

QStringList TFrmSonHuoDanXinXi::SetSaveSql()
{
    const bool modify = DanJuXianShiFangShi == djxsfsXiuGai;
    const QString amount = DanJuJinE::NumberText(EdtDanJuJinE->text(), XtszInfo.JinEXiaoSu);
    const QDate day = DtpYeWuRiQi->date();
    const QString date =
        QuotedStr(QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()));
    const QString q = QStringLiteral(",");
    QStringList sql;
    if (modify) {
        sql << QStringLiteral("update ") + zTbName + QStringLiteral(" set") + QStringLiteral("  djbh = ") +
                   QuotedStr(EdtDanJuBianHao->text()) + QStringLiteral(", ddh = ") +
                   QuotedStr(EdtDinDanHao->text()) + QStringLiteral(", khmc = ") +
                   QuotedStr(CbbKeHuMinCen->currentText()) + QStringLiteral(", jsr = ") +
                   QuotedStr(CbbJinSouRen->currentText()) + QStringLiteral(", djje = ") + amount +
                   QStringLiteral(", ywrq = ") + date + QStringLiteral(", lrsj = current_timestamp") +
                   QStringLiteral(", lry = ") + QuotedStr(CurUser.Name) + QStringLiteral(", bz = ") +
                   QuotedStr(EdtBeiZu->text()) + QStringLiteral(" where lsh = ") + QuotedStr(fLSH);
        sql << QStringLiteral("delete from ") + cTbName + QStringLiteral(" where lsh = ") + QuotedStr(fLSH);
    } else {
        sql << QStringLiteral("insert into ") + zTbName +
                   QStringLiteral("(LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values (") +
                   QuotedStr(QStringLiteral("||L|S|H||")) + q + QuotedStr(QStringLiteral("||D|J|B|H||")) + q +
                   QuotedStr(EdtDinDanHao->text()) + q + QuotedStr(CbbKeHuMinCen->currentText()) + q +
                   QuotedStr(CbbJinSouRen->currentText()) + q + amount + q + date + q +
                   QStringLiteral("current_timestamp,") + QuotedStr(CurUser.Name) + q +
                   QuotedStr(EdtBeiZu->text()) + q + QStringLiteral("1)");
    }
    const QString lsh = QuotedStr(modify ? fLSH : QStringLiteral("||L|S|H||"));
    const int spmc = GridCol(CapSpmc);
    if (spmc < 0)
        return sql;
    const auto text = [this](const QString &caption, int row) {
        const int c = GridCol(caption);
        return QuotedStr(c > 0 ? StrGrd1->Cells(c, row) : QString());
    };
    // Numbers go in as normalised number texts, whatever is left in a cell.
    const auto number = [this](const QString &caption, int row, int decimals) {
        const int c = GridCol(caption);
        return DanJuJinE::NumberText(c > 0 ? StrGrd1->Cells(c, row) : QString(), decimals);
    };
    int n = 0;
    for (int r = 1; r < StrGrd1->RowCount(); ++r) {
        if (StrGrd1->Cells(spmc, r).isEmpty())
            continue;
        ++n;
        sql << QStringLiteral("insert into ") + cTbName +
                   QStringLiteral("(lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values (") + lsh + q +
                   QString::number(n) + q + text(CapSpmc, r) + q + text(CapXhgg, r) + q + text(CapDw, r) + q +
                   number(CapDj, r, XtszInfo.DanJiaXiaoSu) + q + number(CapSl, r, XtszInfo.SuLiangXiaoSu) +
                   q + number(CapJe, r, XtszInfo.JinEXiaoSu) + q + text(CapBz, r) + QLatin1Char(')');
    }
    return sql;
}

QStringList TFrmSonHuoDanXinXi::SetCmdSql()
{
    const QString lsh = DanJuXianShiFangShi == djxsfsXiuGai ? fLSH : QStringLiteral("||L|S|H||");
    return {Zbzd.GetSql() + QStringLiteral(" from ") + zStName + QStringLiteral(" where lsh = ") +
            QuotedStr(lsh)};
}

void TFrmSonHuoDanXinXi::SetSelfReadOnly()
{
    TFrmDanJuXinXiBase::SetSelfReadOnly();
    StrGrd1->setOnGetEditStyle(nullptr);
    StrGrd1->setOnSelectCell(nullptr);
    StrGrd1->setOnEditButtonClick(nullptr);
    StrGrd1->setOption(goEditing, false);
    StrGrd1->setOption(goAlwaysShowEditor, false);
    StrGrd1->setContextMenuPolicy(Qt::NoContextMenu);
    for (QPushButton *b : {btn4, btn6, btn5})
        b->setEnabled(false);
}

void TFrmSonHuoDanXinXi::DelSelfText()
{
    TFrmDanJuXinXiBase::DelSelfText();
    StrGrd1->DelContent();
    CbbJinSouRen->setEditText(CurUser.Name);
}

void TFrmSonHuoDanXinXi::btn4Click()
{
    if (DanJuXianShiFangShi == djxsfsChaKan)
        return;
    StrGrd1->setRowCount(StrGrd1->RowCount() + 1);
}

void TFrmSonHuoDanXinXi::btn6Click()
{
    if (DanJuXianShiFangShi == djxsfsChaKan || StrGrd1->RowCount() <= 3)
        return;
    StrGrd1->setRowCount(StrGrd1->RowCount() - 1);
    ShowTotal();
}

void TFrmSonHuoDanXinXi::N2Click()
{
    StrGrd1->setRowCount(StrGrd1->RowCount() + 1);
}

void TFrmSonHuoDanXinXi::N1Click()
{
    const int row = StrGrd1->Row();
    if (row < 1)
        return;
    if (StrGrd1->RowCount() <= 2) {
        // The grid keeps one data row: the last one is emptied instead.
        for (int c = 1; c < StrGrd1->ColCount(); ++c)
            StrGrd1->setCells(c, row, QString());
    } else if (row == StrGrd1->RowCount() - 1) {
        StrGrd1->setRowCount(StrGrd1->RowCount() - 1);
    } else {
        StrGrd1->DeleteRow(row);
    }
    ShowTotal();
}

void TFrmSonHuoDanXinXi::btn5Click()
{
    if (DanJuXianShiFangShi == djxsfsChaKan)
        return;
    if (!MsgYesNo(QStringLiteral("注意，执行此操作，将会清空表格内的数据！！！")))
        return;
    SetColSortAndWidthFromStrGrd(Cbzd, StrGrd1);
    TFrmColInfoSet dialog(this);
    dialog.Lbzd = &Cbzd;
    dialog.ShowType = Tx;
    const auto selectCell = StrGrd1->OnSelectCell();
    StrGrd1->setOnSelectCell(nullptr);
    dialog.exec();
    StrGrd1->setOnSelectCell(selectCell);
    if (!dialog.HasSave)
        return;
    StrGrd1->DelContent();
    FillStrGrdCol(Cbzd, StrGrd1);
    ShowTotal();
}

void TFrmSonHuoDanXinXi::FormClose()
{
    SetColSortAndWidthFromStrGrd(Cbzd, StrGrd1);
    TFrmDanJuXinXiBase::FormClose();
    if (!fIniFile.isEmpty())
        IniWriteInt(RowCountKey, sName, StrGrd1->RowCount(), fIniFile);
}
