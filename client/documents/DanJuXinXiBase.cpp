#include "client/documents/DanJuXinXiBase.h"

#include "client/core/DanJuDaYinHook.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "shared/Ini.h"
#include "shared/Log.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {
const QString AfterSaveAddKey = QStringLiteral("chkAfterSaveAdd");
const QString IsShowModalKey = QStringLiteral("IsShowModal");
constexpr qint64 SaveColumnsErrNo = 201104201012;
constexpr int GridTag = 50;

// An editable combo box or a date edit owns a line edit of its own; those are
// handled through their owner.
bool IsInnerEdit(const QLineEdit *edit)
{
    const QWidget *parent = edit->parentWidget();
    return qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent);
}

// Inside the entry grid (tag 50), whose own Enter handling applies.
bool InGrid(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property("Tag").toInt() == GridTag)
            return true;
    return false;
}

// Swallows what would change a read-only combo box: clicks, wheel, arrow keys.
class ReadOnlyComboFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_F4 || key == Qt::Key_PageUp ||
                   key == Qt::Key_PageDown;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};
} // namespace

TFrmDanJuXinXiBase::TFrmDanJuXinXiBase(QWidget *AOwner) : TFrmBase(AOwner)
{
    setWindowTitle(QStringLiteral("单据信息基础窗口"));

    pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFrameShape(QFrame::StyledPanel);
    lbl1 = new QLabel(pnl1);
    QFont titleFont = lbl1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lbl1->setFont(titleFont);
    lbl1->setAlignment(Qt::AlignCenter);
    auto *titleLayout = new QHBoxLayout(pnl1);
    titleLayout->setContentsMargins(6, 4, 6, 4);
    titleLayout->addWidget(lbl1);

    pnl3 = new QWidget(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));

    pnl2 = new QFrame(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFrameShape(QFrame::StyledPanel);
    btn1 = new QPushButton(QStringLiteral("保存"), pnl2);
    btn2 = new QPushButton(QStringLiteral("取消"), pnl2);
    btn3 = new QPushButton(QStringLiteral("保存/打印"), pnl2);
    // A program without the print sequence (some tests) does not offer printing.
    if (!DanJuDaYinHook::Get()) {
        btn3->setEnabled(false);
        btn3->setToolTip(QStringLiteral("打印功能尚未提供"));
    }
    for (QPushButton *b : {btn1, btn2, btn3}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    chkAfterSaveAdd = new QCheckBox(QStringLiteral("保存后不关闭继续添加新记录"), pnl2);
    grp1 = new QGroupBox(QStringLiteral("下次启动方式"), pnl2);
    RBtnBqck = new QRadioButton(QStringLiteral("标签窗口"), grp1);
    RBtnDhkck = new QRadioButton(QStringLiteral("对话窗口"), grp1);
    auto *grpLayout = new QHBoxLayout(grp1);
    grpLayout->setContentsMargins(6, 2, 6, 2);
    grpLayout->addWidget(RBtnBqck);
    grpLayout->addWidget(RBtnDhkck);
    auto *bottom = new QHBoxLayout(pnl2);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->addWidget(chkAfterSaveAdd);
    bottom->addSpacing(12);
    bottom->addWidget(grp1);
    bottom->addStretch(1);
    bottom->addWidget(btn1);
    bottom->addWidget(btn3);
    bottom->addWidget(btn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(pnl1);
    layout->addWidget(pnl3, 1);
    layout->addWidget(pnl2);

    Timer1 = new QTimer(this);
    Timer1->setInterval(0);

    connect(btn1, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn3Click);
    connect(Timer1, &QTimer::timeout, this, &TFrmDanJuXinXiBase::Timer1Timer);
    const auto writeShowModal = [this](bool checked) {
        if (checked && !fIniFile.isEmpty())
            IniWriteBool(IsShowModalKey, sName, RBtnDhkck->isChecked(), fIniFile);
    };
    connect(RBtnBqck, &QRadioButton::clicked, this, writeShowModal);
    connect(RBtnDhkck, &QRadioButton::clicked, this, writeShowModal);

    fIniFile = CurZtIni;
    fConfigPath = CurZtPath;
}

TFrmDanJuXinXiBase::~TFrmDanJuXinXiBase() = default;

TFrmDanJuXinXiBase *TFrmDanJuXinXiBase::OpenDanJuXinXi(const TDanJuXinXiClass &windowClass, QWidget *opener,
                                                       TDanJuXianShiFangShi mode, const QString &lsh,
                                                       quint32 cmdFormHwnd, bool showModal)
{
    if (!windowClass.isValid())
        return nullptr;
    // A tab needs the frame; without one the window runs as a dialog.
    const bool asChild = !showModal && Host();
    TFrmDanJuXinXiBase *f = windowClass.create(asChild ? nullptr : opener);
    f->DanJuXianShiFangShi = mode;
    if (mode != djxsfsTianJia)
        f->fLSH = lsh;
    f->CmdFormHwnd = cmdFormHwnd;
    f->fIsShowModal = !asChild;
    f->ChuShiZhi();
    if (asChild && Host()->AddMdiChild(f))
        return f;
    f->fIsShowModal = true;
    f->exec();
    delete f;
    return nullptr;
}

QString TFrmDanJuXinXiBase::CbzdConfigFile() const
{
    return fConfigPath + sName + QStringLiteral("db2.db");
}

void TFrmDanJuXinXiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;

    (fIsShowModal ? RBtnDhkck : RBtnBqck)->setChecked(true);

    Cbzd = TCols_vt();
    if (CbzdSetPro)
        CbzdSetPro(Cbzd);
    Cbzd.SetFromFile(CbzdConfigFile());
    Zbzd = TCols_vt();
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);

    ChuShiUi();
    chkAfterSaveAdd->setChecked(IniReadBool(AfterSaveAddKey, sName, fIniFile, true));
    if (!ApplyMode())
        return;
    lbl1->setText(windowTitle());
    Timer1->setInterval(1);
    Timer1->start();
}

bool TFrmDanJuXinXiBase::ApplyMode()
{
    switch (DanJuXianShiFangShi) {
    case djxsfsTianJia:
        setWindowTitle(windowTitle() + QStringLiteral(" @ 添加"));
        return true;
    case djxsfsChaKan:
        setWindowTitle(windowTitle() + QStringLiteral(" @ 查看"));
        btn1->hide();
        btn3->setText(QStringLiteral("打印"));
        chkAfterSaveAdd->hide();
        SetSelfReadOnly();
        return true;
    case djxsfsXiuGai:
        setWindowTitle(windowTitle() + QStringLiteral(" @ 修改"));
        chkAfterSaveAdd->hide();
        return true;
    default:
        MsgHint(QStringLiteral("载入参数选项错误！"));
        PostClose();
        return false;
    }
}

void TFrmDanJuXinXiBase::Timer1Timer()
{
    Timer1->stop();
    Timer1->setInterval(0);
    if (DanJuXianShiFangShi == djxsfsChaKan || DanJuXianShiFangShi == djxsfsXiuGai) {
        if (!FillCtrls()) {
            PostClose();
            return;
        }
        if (fDjBhEdt)
            fDjBhEdt->setReadOnly(true);
        return;
    }
    const QString number = Dm1 ? Dm1->dmGetNewBianHao(zStName) : QString();
    if (number.isEmpty()) {
        MsgHint(QStringLiteral("取得新单据编号失败！"));
        PostClose();
        return;
    }
    if (fDjBhEdt) {
        fDjBhEdt->setText(number);
        fDjBhEdt->setReadOnly(true);
    }
}

void TFrmDanJuXinXiBase::SetSelfReadOnly()
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setReadOnly(true);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            spin->setReadOnly(true);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->lineEdit())
                combo->lineEdit()->setReadOnly(true);
            combo->installEventFilter(new ReadOnlyComboFilter(combo));
        }
    }
}

void TFrmDanJuXinXiBase::DelSelfText()
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (!IsInnerEdit(edit))
                edit->clear();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->isEditable())
                combo->setEditText(QString());
        }
    }
}

QString TFrmDanJuXinXiBase::SaveFailureText(const QString &serverText)
{
    const auto has = [&serverText](const char *part) {
        return serverText.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    if (has("FOREIGN KEY")) {
        if (has("ygzl"))
            return QStringLiteral("经手人不存在！");
        if (has("wldw"))
            return QStringLiteral("往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！");
        return QStringLiteral("保存到数据库失败！") + serverText;
    }
    if (has("PRIMARY or UNIQUE KEY"))
        return QStringLiteral("单据编号重复！");
    return QStringLiteral("保存到数据库失败！") + serverText;
}

bool TFrmDanJuXinXiBase::SaveToDb()
{
    if (!Dm1)
        return false;
    const bool modify = DanJuXianShiFangShi == djxsfsXiuGai;
    const QStringList sql = SetSaveSql();
    const QStringList cmdSql = SetCmdSql();
    TCommandInfo cmd;
    cmd.MessageID = modify ? CmdDocChanged : CmdDocAdded;
    cmd.Par1 = zStName;
    cmd.CtrlFormHandle = CmdFormHwnd;
    QString failure;
    Failure failed;
    if (modify) {
        const auto saved = Dm1->dmDjBcU(sql, cmdSql, fLSH, zStName, cmd, DjXgQx);
        if (!saved)
            failed = saved.failure();
        else {
            MsgHint(QStringLiteral("保存成功！"));
            return true;
        }
    } else {
        const auto saved = Dm1->dmDjbcA(sql, cmdSql, zStName, cmd, DjTjQx);
        if (!saved)
            failed = saved.failure();
        else {
            fLSH = saved->Lsh;
            MsgHint(QStringLiteral("保存成功！"));
            return true;
        }
    }
    // The server's refusal is mapped to what the user can mend; a lost
    // connection or a broken answer keeps its own text and log number.
    if (failed.kind == Failure::Kind::Refused) {
        failed.text = SaveFailureText(failed.text);
        ShowFailure(failed);
    } else {
        ShowFailure(QStringLiteral("保存到数据库失败！"), failed);
    }
    return false;
}

bool TFrmDanJuXinXiBase::DanJuDaYin()
{
    const DanJuDaYinHook::Function print = DanJuDaYinHook::Get();
    if (!print || fLSH.isEmpty())
        return false;
    TDanJuDaYinRequest request;
    request.MuBanLeiXin = DanJuMuBanName;
    request.DjDyQx = DjDyQx;
    const QString where = QStringLiteral(" where lsh = ") + QuotedStr(fLSH);
    request.HeaderSql = Zbzd.GetSql() + QStringLiteral(" from ") + zStName + where;
    if (!cStName.isEmpty())
        request.DetailSql =
            Cbzd.GetSql() + QStringLiteral(" from ") + cStName + where + QStringLiteral(" order by xh");
    request.ZTb = zTbName;
    request.ZSt = zStName;
    request.Lsh = fLSH;
    request.CtrlFormHandle = Handle();
    request.DaYinClassName = DanJuDaYinClass;
    return print(this, request);
}

void TFrmDanJuXinXiBase::btn1Click()
{
    if (DanJuXianShiFangShi != djxsfsTianJia && DanJuXianShiFangShi != djxsfsXiuGai)
        return;
    if (BeforeSaveCheck() && SaveToDb())
        AfterSave(false);
}

void TFrmDanJuXinXiBase::btn3Click()
{
    if (DanJuXianShiFangShi == djxsfsChaKan) {
        DanJuDaYin();
        close();
        return;
    }
    if (BeforeSaveCheck() && SaveToDb())
        AfterSave(true);
}

void TFrmDanJuXinXiBase::AfterSave(bool print)
{
    if (print)
        DanJuDaYin();
    if (chkAfterSaveAdd->isChecked() && DanJuXianShiFangShi == djxsfsTianJia) {
        DelSelfText();
        const QString number = Dm1 ? Dm1->dmGetNewBianHao(zStName) : QString();
        if (number.isEmpty()) {
            MsgHint(QStringLiteral("取得新单据编号失败！"));
            PostClose();
            return;
        }
        if (fDjBhEdt)
            fDjBhEdt->setText(number);
        return;
    }
    close();
}

void TFrmDanJuXinXiBase::btn2Click()
{
    close();
}

void TFrmDanJuXinXiBase::PostClose()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmDanJuXinXiBase::FormClose()
{
    if (fIniFile.isEmpty())
        return;
    IniWriteBool(AfterSaveAddKey, sName, chkAfterSaveAdd->isChecked(), fIniFile);
    IniWriteBool(IsShowModalKey, sName, RBtnDhkck->isChecked(), fIniFile);
    if (!m_shown)
        return;
    try {
        Cbzd.SaveToFile(CbzdConfigFile());
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), AppInfo.LogFile, SaveColumnsErrNo);
    }
}

void TFrmDanJuXinXiBase::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on like Tab everywhere but in the grid, which has its own.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && !InGrid(focusWidget())) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()))
            button->click();
        else
            focusNextChild();
        event->accept();
        return;
    }
    TFrmBase::keyPressEvent(event);
}
