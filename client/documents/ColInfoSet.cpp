#include "client/documents/ColInfoSet.h"

#include "controls/MyStringGrid.h"
#include "shared/Messages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QStringList kAlignTexts = {QStringLiteral("左对齐"), QStringLiteral("右对齐"),
                                 QStringLiteral("中间对齐")};
const QStringList kShowTexts = {QStringLiteral("显示"), QStringLiteral("隐藏"), QStringLiteral("必显")};
const QStringList kFillTexts = {QStringLiteral("填写"), QStringLiteral("不填"), QStringLiteral("必填")};

} // namespace

TFrmColInfoSet::TFrmColInfoSet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("列设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PnlCaption = new QFrame(this);
    PnlCaption->setFrameShape(QFrame::StyledPanel);
    lblCaption = new QLabel(QStringLiteral("列显示设置"), PnlCaption);
    QFont captionFont = lblCaption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.2);
    lblCaption->setFont(captionFont);
    auto *captionLayout = new QHBoxLayout(PnlCaption);
    captionLayout->addWidget(lblCaption);

    StrGrd1 = new TMyStringGrid(this);
    StrGrd1->setOptions(goRowSelect);
    StrGrd1->setColCount(4);
    StrGrd1->setRowCount(2);
    StrGrd1->setDefaultRowHeight(22);
    StrGrd1->setColWidths(0, 25);
    StrGrd1->setColWidths(1, 105);
    StrGrd1->setColWidths(2, 70);
    StrGrd1->setColWidths(3, 70);
    StrGrd1->setFixedWidth(25 + 105 + 70 + 70 + 2 * StrGrd1->frameWidth() +
                           StrGrd1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);

    btn1 = new QPushButton(QStringLiteral("切换对齐方式"), this);
    btn5 = new QPushButton(QStringLiteral("切换是否显示"), this);
    btn3 = new QPushButton(QStringLiteral("向上移动"), this);
    btn4 = new QPushButton(QStringLiteral("向下移动"), this);
    btn2 = new QPushButton(QStringLiteral("保存当前设置"), this);
    btn6 = new QPushButton(QStringLiteral("取消不作保存"), this);
    lbl1 = new QLabel(QStringLiteral("左侧锁定列"), this);
    se1 = new QSpinBox(this);
    se1->setRange(0, 4);
    for (QPushButton *button : {btn1, btn5, btn3, btn4, btn2, btn6})
        button->setAutoDefault(false);

    auto *lockLayout = new QHBoxLayout;
    lockLayout->addWidget(lbl1);
    lockLayout->addWidget(se1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btn1);
    buttons->addWidget(btn5);
    buttons->addSpacing(12);
    buttons->addWidget(btn3);
    buttons->addWidget(btn4);
    buttons->addStretch(1);
    buttons->addLayout(lockLayout);
    buttons->addSpacing(12);
    buttons->addWidget(btn2);
    buttons->addWidget(btn6);

    auto *body = new QHBoxLayout;
    body->addWidget(StrGrd1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnlCaption);
    layout->addLayout(body, 1);
    setFixedSize(480, 420);

    connect(btn1, &QPushButton::clicked, this, &TFrmColInfoSet::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &TFrmColInfoSet::btn5Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmColInfoSet::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmColInfoSet::btn4Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmColInfoSet::btn2Click);
    connect(btn6, &QPushButton::clicked, this, &TFrmColInfoSet::btn6Click);
}

void TFrmColInfoSet::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

bool TFrmColInfoSet::LeftOut(const TColInfo_vt &info) const
{
    return ShowType == Xs ? info.XSFS == lxsBiYin : info.TXfs == ltxBiBuTian;
}

QString TFrmColInfoSet::ModeText(const TColInfo_vt &info) const
{
    return ShowType == Xs ? kShowTexts.value(info.XSFS) : kFillTexts.value(info.TXfs);
}

void TFrmColInfoSet::FormShow()
{
    btn5->setText(ShowType == Xs ? QStringLiteral("切换是否显示") : QStringLiteral("切换是否填写"));
    StrGrd1->setRows(0, {QStringLiteral("序号"), QStringLiteral("列名"), QStringLiteral("对齐方式"),
                         ShowType == Xs ? QStringLiteral("是否显示") : QStringLiteral("是否填写")});

    QList<const TColInfo_vt *> shown;
    if (Lbzd) {
        for (const TColInfo_vt &info : Lbzd->ColInfos) {
            if (!LeftOut(info))
                shown << &info;
        }
    }
    StrGrd1->setRowCount(int(shown.size()) + 1);
    for (int i = 0; i < shown.size(); ++i) {
        const TColInfo_vt &info = *shown.at(i);
        StrGrd1->setRows(i + 1,
                         {QString::number(i + 1), info.CxXsm, kAlignTexts.value(info.Dqfs), ModeText(info)});
    }
    if (!shown.isEmpty())
        StrGrd1->SetCurrentCell(1, 1);

    lbl1->setVisible(ShowType == Xs);
    se1->setVisible(ShowType == Xs);
    // Kept in both views so that saving never changes the count unseen.
    se1->setValue(Lbzd ? Lbzd->SuoDinLieSu() : 0);
}

bool TFrmColInfoSet::CheckRow(int &row) const
{
    row = StrGrd1->Row();
    if (StrGrd1->RowCount() < 2 || row < 1 || row >= StrGrd1->RowCount()) {
        MsgHint(QStringLiteral("没有选择的列！"));
        return false;
    }
    return true;
}

void TFrmColInfoSet::btn1Click()
{
    int row = 0;
    if (!CheckRow(row))
        return;
    const int index = kAlignTexts.indexOf(StrGrd1->Cells(2, row));
    StrGrd1->setCells(2, row, kAlignTexts.at((index + 1) % kAlignTexts.size()));
}

void TFrmColInfoSet::btn5Click()
{
    int row = 0;
    if (!CheckRow(row))
        return;
    const QString text = StrGrd1->Cells(3, row);
    const QStringList &texts = ShowType == Xs ? kShowTexts : kFillTexts;
    if (text == texts.at(0)) {
        StrGrd1->setCells(3, row, texts.at(1));
    } else if (text == texts.at(1)) {
        StrGrd1->setCells(3, row, texts.at(0));
    } else if (ShowType == Xs) {
        MsgHint(QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！"));
    } else {
        MsgHint(QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！"));
    }
}

void TFrmColInfoSet::btn3Click()
{
    int row = 0;
    if (!CheckRow(row) || row == 1)
        return;
    StrGrd1->ExchangeRows(row, row - 1);
    StrGrd1->setCells(0, row, QString::number(row));
    StrGrd1->setCells(0, row - 1, QString::number(row - 1));
    StrGrd1->setRow(row - 1);
}

void TFrmColInfoSet::btn4Click()
{
    int row = 0;
    if (!CheckRow(row) || row == StrGrd1->RowCount() - 1)
        return;
    StrGrd1->ExchangeRows(row, row + 1);
    StrGrd1->setCells(0, row, QString::number(row));
    StrGrd1->setCells(0, row + 1, QString::number(row + 1));
    StrGrd1->setRow(row + 1);
}

void TFrmColInfoSet::btn2Click()
{
    if (!Lbzd) {
        reject();
        return;
    }
    const TColinfos_vt &old = Lbzd->ColInfos;
    QList<bool> taken(old.size(), false);
    TColinfos_vt columns;
    columns.reserve(old.size());
    for (int row = 1; row < StrGrd1->RowCount(); ++row) {
        // The first column of that caption not taken yet, so that equal
        // captions cannot swallow each other.
        const QString caption = StrGrd1->Cells(1, row);
        int index = -1;
        for (int i = 0; i < old.size(); ++i) {
            if (!taken.at(i) && old.at(i).CxXsm.compare(caption, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
        if (index < 0)
            continue;
        TColInfo_vt info = old.at(index);
        const int align = kAlignTexts.indexOf(StrGrd1->Cells(2, row));
        if (align >= 0)
            info.Dqfs = TDqfs_vt(align);
        const QString mode = StrGrd1->Cells(3, row);
        if (ShowType == Xs) {
            if (info.XSFS == lxsXianShi || info.XSFS == lxsYinCang)
                info.XSFS = mode == kShowTexts.at(0) ? lxsXianShi : lxsYinCang;
        } else if (info.TXfs == ltxTianXie || info.TXfs == ltxBuTian) {
            info.TXfs = mode == kFillTexts.at(0) ? ltxTianXie : ltxBuTian;
        }
        columns << info;
        taken[index] = true;
    }
    for (int i = 0; i < old.size(); ++i) {
        if (!taken.at(i))
            columns << old.at(i);
    }
    HasSave = true;
    Lbzd->ColInfos = columns;
    Lbzd->setSuoDinLieSu(se1->value());
    accept();
}

void TFrmColInfoSet::btn6Click()
{
    reject();
}
