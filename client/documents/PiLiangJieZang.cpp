#include "client/documents/PiLiangJieZang.h"

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "client/documents/DanJuTiaoJian.h"
#include "shared/Messages.h"
#include "shared/User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

void FillCanYonCi(const QList<QComboBox *> &operators, QComboBox *customers)
{
    if (!Dm1)
        return;
    const auto words = Dm1->dmGetSj2({QStringLiteral("select ygxm from czy order by ygxm"),
                                      QStringLiteral("select khmc from khmc order by xh asc")},
                                     qxWuXu);
    if (!words) {
        MsgHint(QStringLiteral("取常用词列表失败！"));
        return;
    }
    const auto fill = [](QComboBox *box, const DataPacket &p) {
        box->clear();
        for (const QVariantList &row : p.rows)
            box->addItem(row.value(0).toString());
        box->setCurrentIndex(-1);
    };
    for (QComboBox *box : operators)
        fill(box, words->value(0));
    fill(customers, words->value(1));
}

TFrmPiLiangJieZang::TFrmPiLiangJieZang(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("批量结账"));
    sName = QStringLiteral("PiLiangJieZangSName");

    auto *title = new QLabel(QStringLiteral("单据批量结账"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);

    rb1 = new QRadioButton(QStringLiteral("按单据编号结账（输入要结账的单据编号，多个编号请以单个空格分隔）"),
                           this);
    pnl5 = new QFrame(this);
    auto *p5 = new QHBoxLayout(pnl5);
    p5->setContentsMargins(20, 0, 0, 0);
    EdtDanJuBianHao = new QLineEdit(pnl5);
    p5->addWidget(EdtDanJuBianHao);

    rb2 = new QRadioButton(QStringLiteral("按客户名和时间段结账"), this);
    pnl4 = new QFrame(this);
    auto *p4 = new QGridLayout(pnl4);
    p4->setContentsMargins(20, 0, 0, 0);
    ChkKeHuMin = new QCheckBox(QStringLiteral("客户名称"), pnl4);
    CbbKeHuMin = new QComboBox(pnl4);
    CbbKeHuMin->setEditable(true);
    CbbKeHuMin->setInsertPolicy(QComboBox::NoInsert);
    ChkJinSouRen = new QCheckBox(QStringLiteral("经手人"), pnl4);
    CbbJinSouRen = new QComboBox(pnl4);
    CbbJinSouRen->setEditable(true);
    CbbJinSouRen->setInsertPolicy(QComboBox::NoInsert);
    ChkYeWuRiQi = new QCheckBox(QStringLiteral("业务日期"), pnl4);
    cbb3 = new QComboBox(pnl4);
    cbb3->addItems(JieZangRiQiDuanItems());
    dtpQ = new QDateEdit(pnl4);
    dtpZ = new QDateEdit(pnl4);
    for (QDateEdit *d : {dtpQ, dtpZ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    p4->addWidget(ChkKeHuMin, 0, 0);
    p4->addWidget(CbbKeHuMin, 0, 1, 1, 4);
    p4->addWidget(ChkJinSouRen, 1, 0);
    p4->addWidget(CbbJinSouRen, 1, 1, 1, 4);
    p4->addWidget(ChkYeWuRiQi, 2, 0);
    p4->addWidget(cbb3, 2, 1);
    p4->addWidget(new QLabel(QStringLiteral("起日"), pnl4), 2, 2, Qt::AlignRight);
    p4->addWidget(dtpQ, 2, 3);
    p4->addWidget(new QLabel(QStringLiteral("止日"), pnl4), 3, 2, Qt::AlignRight);
    p4->addWidget(dtpZ, 3, 3);
    p4->setColumnStretch(4, 1);

    lbl5 = new QLabel(
        QStringLiteral("批量结账将会使所有符合条件的单据标识为“已入账”。\n此操作仅对未作废的记录有效。"),
        this);
    lbl5->setStyleSheet(QStringLiteral("color: #a00000"));
    btn1 = new QPushButton(QStringLiteral("按条件结账"), this);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn1->setAutoDefault(false);
    btn2->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lbl5, 1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(title);
    v->addSpacing(6);
    v->addWidget(rb1);
    v->addWidget(pnl5);
    v->addSpacing(6);
    v->addWidget(rb2);
    v->addWidget(pnl4);
    v->addSpacing(10);
    v->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));

    rb2->setChecked(true);
    for (QWidget *w :
         {static_cast<QWidget *>(CbbKeHuMin), static_cast<QWidget *>(CbbJinSouRen),
          static_cast<QWidget *>(cbb3), static_cast<QWidget *>(dtpQ), static_cast<QWidget *>(dtpZ)})
        w->setEnabled(false);
    ApplyState();

    connect(rb1, &QRadioButton::toggled, this, &TFrmPiLiangJieZang::ApplyState);
    for (QCheckBox *c : {ChkKeHuMin, ChkJinSouRen, ChkYeWuRiQi})
        connect(c, &QCheckBox::toggled, this, &TFrmPiLiangJieZang::ApplyState);
    connect(cbb3, &QComboBox::currentIndexChanged, this, &TFrmPiLiangJieZang::cbb3Change);
    connect(btn1, &QPushButton::clicked, this, &TFrmPiLiangJieZang::btn1Click);
    connect(btn2, &QPushButton::clicked, this, [this] {
        SelOk = false;
        reject();
    });
}

void TFrmPiLiangJieZang::ChuShiZhi()
{
}

void TFrmPiLiangJieZang::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmPiLiangJieZang::FormShow()
{
    SelOk = false;
    ExeSql.clear();
    {
        const QSignalBlocker block(cbb3);
        cbb3->setCurrentText(QStringLiteral("上月"));
    }
    cbb3Change();
    FillCanYonCi({CbbJinSouRen}, CbbKeHuMin);
}

void TFrmPiLiangJieZang::ApplyState()
{
    const bool byNumbers = rb1->isChecked();
    pnl5->setEnabled(byNumbers);
    pnl4->setEnabled(!byNumbers);
    CbbKeHuMin->setEnabled(!byNumbers && ChkKeHuMin->isChecked());
    CbbJinSouRen->setEnabled(!byNumbers && ChkJinSouRen->isChecked());
    const bool dates = !byNumbers && ChkYeWuRiQi->isChecked();
    cbb3->setEnabled(dates);
    dtpQ->setEnabled(dates);
    dtpZ->setEnabled(dates);
}

void TFrmPiLiangJieZang::cbb3Change()
{
    const TRiQiDuan range =
        JieZangRiQiDuan(cbb3->currentText(), Today.isValid() ? Today : QDate::currentDate());
    dtpQ->setDate(range.first);
    dtpZ->setDate(range.second);
}

void TFrmPiLiangJieZang::btn1Click()
{
    EdtDanJuBianHao->setText(EdtDanJuBianHao->text().trimmed());
    CbbKeHuMin->setCurrentText(CbbKeHuMin->currentText().trimmed());
    CbbJinSouRen->setCurrentText(CbbJinSouRen->currentText().trimmed());
    QString sql;
    if (rb1->isChecked()) {
        if (EdtDanJuBianHao->text().isEmpty()) {
            MsgHint(QStringLiteral("选择了按单据编号结账，则单据编号至少有一个！"));
            return;
        }
        sql = JieZangByNumbers(EdtDanJuBianHao->text());
    } else {
        if (!ChkKeHuMin->isChecked() && !ChkJinSouRen->isChecked() && !ChkYeWuRiQi->isChecked()) {
            MsgHint(QStringLiteral("按条件结账时，至少应该选择一个条件！"));
            return;
        }
        if (ChkKeHuMin->isChecked() && CbbKeHuMin->currentText().isEmpty()) {
            MsgHint(QStringLiteral("选择了按客户名称结账，则客户名称不能为空！"));
            return;
        }
        if (ChkJinSouRen->isChecked() && CbbJinSouRen->currentText().isEmpty()) {
            MsgHint(QStringLiteral("选择了按经手人结账，则经手人不能为空！"));
            return;
        }
        if (ChkYeWuRiQi->isChecked() && dtpQ->date() > dtpZ->date()) {
            MsgHint(QStringLiteral("止日应该大于等于起日！"));
            return;
        }
        std::optional<QString> customer, handler;
        std::optional<TRiQiDuan> dates;
        if (ChkKeHuMin->isChecked())
            customer = CbbKeHuMin->currentText();
        if (ChkJinSouRen->isChecked())
            handler = CbbJinSouRen->currentText();
        if (ChkYeWuRiQi->isChecked())
            dates = TRiQiDuan(dtpQ->date(), dtpZ->date());
        sql = JieZangByConditions(customer, handler, dates);
    }
    if (!MsgYesNo(
            QStringLiteral("执行此操作后，所有符合条件的单据，都会被标识为“已入账”，此操作不可撤消！！")))
        return;
    ExeSql = QStringList{sql};
    SelOk = true;
    accept();
}
