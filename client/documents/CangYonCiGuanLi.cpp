#include "client/documents/CangYonCiGuanLi.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

bool TCangYonCiLieBiao::Add(const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return false;
    Words << trimmed;
    return true;
}

bool TCangYonCiLieBiao::Remove(int index)
{
    if (index < 0 || index >= Words.size())
        return false;
    Words.removeAt(index);
    return true;
}

bool TCangYonCiLieBiao::MoveUp(int index)
{
    if (index <= 0 || index >= Words.size())
        return false;
    Words.swapItemsAt(index, index - 1);
    return true;
}

bool TCangYonCiLieBiao::MoveDown(int index)
{
    if (index < 0 || index + 1 >= Words.size())
        return false;
    Words.swapItemsAt(index, index + 1);
    return true;
}

QStringList TCangYonCiLieBiao::SaveSql(const QString &tbName, const QString &fieldName) const
{
    QStringList sql{QStringLiteral("delete from ") + tbName};
    for (int i = 0; i < Words.size(); ++i)
        sql << QStringLiteral("insert into ") + tbName + QStringLiteral("(xh, ") + fieldName +
                   QStringLiteral(") values (") + QString::number(i + 1) + QLatin1Char(',') +
                   QuotedStr(Words.at(i)) + QLatin1Char(')');
    return sql;
}

TFrmCangYonCiGuanLi::TFrmCangYonCiGuanLi(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("常用词管理"));
    setFixedSize(520, 460);

    pnl2 = new QFrame(this);
    pnl2->setFrameShape(QFrame::StyledPanel);
    lbl1 = new QLabel(pnl2);
    QFont titleFont = lbl1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    lbl1->setFont(titleFont);
    lbl1->setAlignment(Qt::AlignCenter);
    auto *titleLayout = new QHBoxLayout(pnl2);
    titleLayout->setContentsMargins(6, 4, 6, 4);
    titleLayout->addWidget(lbl1);

    Cds2 = new DataSetModel(this);
    DbGrd1 = new DataGrid(this);
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    DbGrd1->setDataModel(Cds2);

    pnl1 = new QFrame(this);
    btn2 = new QPushButton(QStringLiteral("向上移动"), pnl1);
    btn1 = new QPushButton(QStringLiteral("删除记录"), pnl1);
    btn3 = new QPushButton(QStringLiteral("添加记录"), pnl1);
    btn4 = new QPushButton(QStringLiteral("向下移动"), pnl1);
    pnl3 = new QFrame(pnl1);
    pnl3->setAutoFillBackground(true);
    btn5 = new QPushButton(QStringLiteral("保存修改"), pnl3);
    auto *saveLayout = new QVBoxLayout(pnl3);
    saveLayout->setContentsMargins(4, 4, 4, 4);
    saveLayout->addWidget(btn5);
    auto *buttons = new QVBoxLayout(pnl1);
    buttons->setContentsMargins(4, 0, 0, 0);
    for (QPushButton *b : {btn2, btn1, btn3, btn4}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    btn5->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(pnl3);

    auto *body = new QHBoxLayout;
    body->addWidget(DbGrd1, 1);
    body->addWidget(pnl1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pnl2);
    layout->addLayout(body, 1);

    connect(btn1, &QPushButton::clicked, this, &TFrmCangYonCiGuanLi::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmCangYonCiGuanLi::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmCangYonCiGuanLi::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmCangYonCiGuanLi::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &TFrmCangYonCiGuanLi::btn5Click);
}

void TFrmCangYonCiGuanLi::ChuShiZhi()
{
    sName = QStringLiteral("CycGlSName");
    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

void TFrmCangYonCiGuanLi::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (event->spontaneous() || m_loaded)
        return;
    m_loaded = true;
    lbl1->setText(windowTitle());
    FillDbgrdCol(Lbzd, DbGrd1);
    if (!Load()) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    SizeColumns();
}

bool TFrmCangYonCiGuanLi::Load()
{
    if (!Dm1)
        return false;
    const auto answer = Dm1->dmGetSj2({fsql}, qxCanYonCiGuanLi);
    if (!answer) {
        ShowFailure(answer.failure());
        return false;
    }
    const DataPacket packet = answer->value(0);
    const int column = packet.indexOf(fFieldName);
    m_list.Words.clear();
    for (const QVariantList &row : packet.rows)
        m_list.Words << (column >= 0 ? row.value(column).toString() : QString());
    ShowList(0);
    SetChanged(false);
    return true;
}

void TFrmCangYonCiGuanLi::SizeColumns()
{
    QTableView *view = DbGrd1->tableView();
    const int columns = DbGrd1->columnCount();
    if (columns < 1)
        return;
    const int xhColumn = DbGrd1->columnOfField(QStringLiteral("xh"));
    const int others = columns - 1;
    const int width = others > 0 ? (view->viewport()->width() - 40) / others - 50 : 0;
    for (int c = 0; c < columns; ++c)
        view->setColumnWidth(c, c == xhColumn ? 40 : qMax(40, width));
}

void TFrmCangYonCiGuanLi::ShowList(int current)
{
    DataPacket packet;
    packet.fields = {DataField{QStringLiteral("xh"), FieldType::Integer, 0, 0},
                     DataField{fFieldName, FieldType::Text, 100, 0}};
    for (int i = 0; i < m_list.Words.size(); ++i)
        packet.rows << QVariantList{i + 1, m_list.Words.at(i)};
    // The grid keeps its columns and widths; only the rows are new.
    Cds2->setPacket(packet);
    if (!m_list.Words.isEmpty())
        DbGrd1->setCurrentRow(qBound(0, current, int(m_list.Words.size()) - 1));
}

int TFrmCangYonCiGuanLi::CurrentIndex() const
{
    return DbGrd1->currentRow();
}

void TFrmCangYonCiGuanLi::SetChanged(bool changed)
{
    FHandChange = changed;
    QPalette palette = pnl3->palette();
    if (changed)
        palette.setColor(QPalette::Window, Qt::red);
    else
        palette = pnl1->palette();
    pnl3->setPalette(palette);
}

void TFrmCangYonCiGuanLi::btn3Click()
{
    QString word;
    if (!InputText(QStringLiteral("请输入新记录"), word))
        return;
    if (!m_list.Add(word))
        return;
    ShowList(int(m_list.Words.size()) - 1);
    SetChanged(true);
}

void TFrmCangYonCiGuanLi::btn1Click()
{
    const int index = CurrentIndex();
    if (index < 0 || index >= m_list.Words.size())
        return;
    if (!MsgYesNo(QStringLiteral("确定要删除本条记录吗?")))
        return;
    m_list.Remove(index);
    ShowList(index);
    SetChanged(true);
}

void TFrmCangYonCiGuanLi::btn2Click()
{
    const int index = CurrentIndex();
    if (!m_list.MoveUp(index))
        return;
    ShowList(index - 1);
    SetChanged(true);
}

void TFrmCangYonCiGuanLi::btn4Click()
{
    const int index = CurrentIndex();
    if (!m_list.MoveDown(index))
        return;
    ShowList(index + 1);
    SetChanged(true);
}

void TFrmCangYonCiGuanLi::btn5Click()
{
    if (!FHandChange) {
        MsgHint(QStringLiteral("当前未作任何更改！"));
        return;
    }
    if (!MsgYesNo(QStringLiteral("此操作视当前数据量大小, 可能会费时较久，请耐心等待!")))
        return;
    if (!Dm1)
        return;
    const auto saved =
        Dm1->dmExcSql(m_list.SaveSql(fTbName, fFieldName), {}, TCommandInfo(), qxCanYonCiGuanLi);
    if (!saved) {
        ShowFailure(QStringLiteral("保存失败!"), saved.failure());
        return;
    }
    SetChanged(false);
    MsgHint(QStringLiteral("保存成功!"));
}

void TFrmCangYonCiGuanLi::done(int result)
{
    if (FHandChange && isVisible() &&
        !MsgYesNo(QStringLiteral("当前已经了修改，确认不保存所修改的内容直接退出吗？")))
        return;
    TFrmBase::done(result);
}

void OpenCangYonCiGuanLi(QWidget *owner, const QString &tbName, const QString &caption, const QString &query,
                         TLbzdSetProcedure columnSet)
{
    TFrmCangYonCiGuanLi f(owner);
    f.setWindowTitle(caption);
    f.fTbName = tbName;
    f.fFieldName = tbName;
    f.fsql = query;
    if (columnSet)
        columnSet(f.Lbzd);
    f.fIsShowModal = true;
    f.ChuShiZhi();
    f.exec();
}
