#include "client/documents/PaiXuSeZhi.h"

#include "controls/MyStringGrid.h"
#include "shared/Messages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kAsc = QStringLiteral("升");
const QString kDesc = QStringLiteral("降");

// Heights of the dialog with and without the list of sort columns.
constexpr int kTallHeight = 540;
constexpr int kShortHeight = 275;

QFrame *panel(QWidget *parent, bool grows = false)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    if (!grows)
        frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return frame;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setIndent(20);
    return label;
}

} // namespace

TFrmPaiXuSeZhi::TFrmPaiXuSeZhi(QWidget *parent) : TFrmBase(parent)
{
    setWindowTitle(QStringLiteral("排序设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    pnlTitle = panel(this);
    lblTitle = new QLabel(QStringLiteral("排序设置"), pnlTitle);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    lblTitle->setFont(titleFont);
    (new QHBoxLayout(pnlTitle))->addWidget(lblTitle);

    // The two choices sit on panels of their own, so each unticks the other.
    pnl1 = panel(this);
    RBtn1 = new QRadioButton(QStringLiteral("单列排序"), pnl1);
    lblNote1 =
        note(QStringLiteral("选择此排序方式时，只需要在列标题上点击，就会根据所点击的列进行排序。"), pnl1);
    auto *layout1 = new QVBoxLayout(pnl1);
    layout1->addWidget(RBtn1);
    layout1->addWidget(lblNote1);

    pnl2 = panel(this);
    RBtn2 = new QRadioButton(QStringLiteral("多列排序"), pnl2);
    lblNote2 = note(
        QStringLiteral("此排序方式会根据排序列的先后顺序各自排序，点击标题栏仅对参与排序的列有效。"), pnl2);
    auto *layout2 = new QVBoxLayout(pnl2);
    layout2->addWidget(RBtn2);
    layout2->addWidget(lblNote2);

    pnl5 = panel(this, true);
    lst1 = new QListWidget(pnl5);
    btn3 = new QPushButton(QStringLiteral(">>"), pnl5);
    btn4 = new QPushButton(QStringLiteral("<<"), pnl5);
    btn5 = new QPushButton(QStringLiteral("上移"), pnl5);
    btn6 = new QPushButton(QStringLiteral("下移"), pnl5);
    ValLstEdt1 = new TMyStringGrid(pnl5);
    ValLstEdt1->setFixedCols(0);
    ValLstEdt1->setColCount(2);
    ValLstEdt1->setRowCount(1);
    ValLstEdt1->setDefaultRowHeight(22);
    ValLstEdt1->setRows(0, {QStringLiteral("列名"), QStringLiteral("排序方式")});
    ValLstEdt1->setColWidths(0, 131);
    ValLstEdt1->setColWidths(1, 91);
    ValLstEdt1->setOptions(goColSizing | goTabs | goAlwaysShowEditor);
    ValLstEdt1->setFixedWidth(131 + 91 + 2 * ValLstEdt1->frameWidth() +
                              ValLstEdt1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    // Only the direction is typed or picked; the column names stay as listed.
    ValLstEdt1->setOnSelectCell(
        [](TMyStringGrid *grid, int col, int, bool &) { grid->setOption(goEditing, col == 1); });
    ValLstEdt1->setOnGetEditStyle([](int col, int, TEditStyle &style) {
        if (col == 1)
            style = esPickList;
    });
    ValLstEdt1->setOnGetPickListitems([](int, int, QStringList &items) { items = {kAsc, kDesc}; });

    auto *moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(btn3);
    moveButtons->addWidget(btn4);
    moveButtons->addSpacing(16);
    moveButtons->addWidget(btn5);
    moveButtons->addWidget(btn6);
    moveButtons->addStretch(1);
    auto *layout5 = new QHBoxLayout(pnl5);
    layout5->addWidget(lst1, 1);
    layout5->addLayout(moveButtons);
    layout5->addWidget(ValLstEdt1);

    btn1 = new QPushButton(QStringLiteral("保存"), this);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *button : {btn1, btn2, btn3, btn4, btn5, btn6})
        button->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btn1);
    bottom->addWidget(btn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTitle);
    layout->addWidget(pnl1);
    layout->addWidget(pnl2);
    layout->addWidget(pnl5, 1);
    // Takes the spare height while the list of sort columns is not shown.
    layout->addStretch(0);
    layout->addLayout(bottom);
    setFixedSize(520, kShortHeight);

    connect(RBtn1, &QRadioButton::clicked, this, &TFrmPaiXuSeZhi::RBtn1Click);
    connect(RBtn2, &QRadioButton::clicked, this, &TFrmPaiXuSeZhi::RBtn2Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btn6Click);
    connect(btn1, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmPaiXuSeZhi::btn2Click);
    ApplyState();
}

void TFrmPaiXuSeZhi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

int TFrmPaiXuSeZhi::SortRowCount() const
{
    return ValLstEdt1->RowCount() - 1;
}

void TFrmPaiXuSeZhi::FormShow()
{
    if (!Lbzd)
        return;
    switch (Lbzd->SortType) {
    case SingleFieldSort:
        RBtn1->setChecked(true);
        RBtn2->setChecked(false);
        break;
    case MuiltFieldSort:
        RBtn2->setChecked(true);
        RBtn1->setChecked(false);
        break;
    default:
        MsgHint(QStringLiteral("传入类型错误！"));
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }

    lst1->clear();
    for (const TColInfo_vt &info : Lbzd->ColInfos) {
        if (info.XSFS != lxsBiYin)
            lst1->addItem(info.CxXsm);
    }

    ValLstEdt1->setRowCount(1);
    for (int i = 0; i < Lbzd->SortFields.size(); ++i) {
        const QString &field = Lbzd->SortFields.at(i);
        const int index = Lbzd->IndexOfDbZdm(field);
        // A field the model does not know stays visible, so saving can name it.
        const QString caption = index >= 0 ? Lbzd->ColInfos.at(index).CxXsm : field;
        const bool asc = Lbzd->SortValues.value(i).compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0;
        AddSortRow(caption, asc ? kAsc : kDesc);
    }

    if (lst1->count() > 0)
        lst1->setCurrentRow(0);
    if (SortRowCount() > 0)
        ValLstEdt1->SetCurrentCell(0, 1);
    ApplyState();
}

void TFrmPaiXuSeZhi::ApplyState()
{
    const bool multi = RBtn2->isChecked();
    pnl5->setEnabled(multi);
    // At the short height there is no room for the list; keep it out of the layout.
    pnl5->setVisible(multi);
    const int height = multi ? kTallHeight : kShortHeight;
    setFixedHeight(height);

    QRect area;
    if (QWidget *parent = parentWidget())
        area = parent->window()->frameGeometry();
    else if (QScreen *scr = screen())
        area = scr->availableGeometry();
    if (area.isValid())
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - height) / 2);
}

void TFrmPaiXuSeZhi::RBtn1Click()
{
    RBtn1->setChecked(true);
    RBtn2->setChecked(false);
    ApplyState();
}

void TFrmPaiXuSeZhi::RBtn2Click()
{
    RBtn2->setChecked(true);
    RBtn1->setChecked(false);
    ApplyState();
}

void TFrmPaiXuSeZhi::AddSortRow(const QString &caption, const QString &direction)
{
    const int row = ValLstEdt1->RowCount();
    ValLstEdt1->setRowCount(row + 1);
    ValLstEdt1->setCells(0, row, caption);
    ValLstEdt1->setCells(1, row, direction);
}

void TFrmPaiXuSeZhi::btn3Click()
{
    const QListWidgetItem *item = lst1->currentItem();
    if (!item)
        return;
    const QString caption = item->text();
    for (int row = 1; row < ValLstEdt1->RowCount(); ++row) {
        if (ValLstEdt1->Cells(0, row) == caption) {
            MsgHint(QStringLiteral("此列已在排序列中，不可重复添加！"));
            return;
        }
    }
    AddSortRow(caption, kDesc);
    ValLstEdt1->SetCurrentCell(ValLstEdt1->Col(), ValLstEdt1->RowCount() - 1);
}

void TFrmPaiXuSeZhi::btn4Click()
{
    if (SortRowCount() < 1)
        return;
    ValLstEdt1->setEditorMode(false);
    ValLstEdt1->DeleteRow(ValLstEdt1->Row());
}

void TFrmPaiXuSeZhi::btn5Click()
{
    const int row = ValLstEdt1->Row();
    if (SortRowCount() < 1 || row <= 1)
        return;
    ValLstEdt1->ExchangeRows(row, row - 1);
    ValLstEdt1->setRow(row - 1);
}

void TFrmPaiXuSeZhi::btn6Click()
{
    const int row = ValLstEdt1->Row();
    if (SortRowCount() < 1 || row >= ValLstEdt1->RowCount() - 1)
        return;
    ValLstEdt1->ExchangeRows(row, row + 1);
    ValLstEdt1->setRow(row + 1);
}

void TFrmPaiXuSeZhi::btn2Click()
{
    HadSave = false;
    reject();
}

void TFrmPaiXuSeZhi::btn1Click()
{
    if (!Lbzd) {
        reject();
        return;
    }
    // Nothing in the model changes until every check has passed.
    TStrArr_vt fields;
    TStrArr_vt values;
    for (int row = 1; row < ValLstEdt1->RowCount(); ++row) {
        const QString caption = ValLstEdt1->Cells(0, row);
        if (caption.isEmpty() && ValLstEdt1->Cells(1, row).isEmpty())
            continue;
        const int index = Lbzd->IndexOfCxXsm(caption);
        if (index < 0) {
            MsgHint(QStringLiteral("第") + QString::number(row) + QStringLiteral("行的列不存在！"));
            return;
        }
        fields << Lbzd->ColInfos.at(index).DbZdm;
        values << (ValLstEdt1->Cells(1, row) == kAsc ? QStringLiteral("asc") : QStringLiteral("desc"));
    }
    if (RBtn2->isChecked() && fields.isEmpty()) {
        MsgHint(QStringLiteral("多列排序时，至少有一个列参与排序！"));
        return;
    }
    Lbzd->SortFields = fields;
    Lbzd->SortValues = values;
    Lbzd->SortType = RBtn1->isChecked() ? SingleFieldSort : MuiltFieldSort;
    HadSave = true;
    accept();
}
