#include "client/app/ZuCuangKou.h"

#include "client/app/DenLu.h"
#include "client/app/ZangTaoXuanZe.h"
#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/ClientSession.h"
#include "client/core/FailureBox.h"
#include "client/core/XiTonSeZhi.h"
#include "controls/MyPageControl.h"
#include "shared/DefaultColInfos.h"
#include "shared/Md5.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"
#include "shared/XtszInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr qint64 CloseChildErrNo = 201010141743;
constexpr qint64 PasswordErrNo = 201005120737;

// The one place the fixed status text lives.
const QString FixedStatusText = QStringLiteral("网络版");

} // namespace

TFrmZuCuangKou::TFrmZuCuangKou(TClientSession &session, const QString &root, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_root(root)
{
    setObjectName(QStringLiteral("FrmZuCuangKou"));
    setWindowIcon(ClientIcon());
    setMinimumSize(1024, 500);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Pgc1 = new TMyPageControl(central);
    Pgc1->setObjectName(QStringLiteral("Pgc1"));
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(Pgc1);
    layout->addWidget(MdiArea, 1);
    setCentralWidget(central);

    BuildMenu();
    Pgc1->setActivePageColor(QColor(Qt::yellow));
    Pgc1->setDeActivePageColor(menuBar()->palette().color(QPalette::Window));

    // Long steps show a band across the window.
    pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Raised);
    pnl1->setAutoFillBackground(true);
    pnl1->setFixedHeight(45);
    pnl1Text = new QLabel(pnl1);
    pnl1Text->setAlignment(Qt::AlignCenter);
    QFont bandFont = pnl1Text->font();
    bandFont.setPointSizeF(bandFont.pointSizeF() * 1.3);
    pnl1Text->setFont(bandFont);
    // The window is disabled while the band shows; its text should not look disabled.
    QPalette bandPalette = pnl1Text->palette();
    bandPalette.setColor(QPalette::Disabled, QPalette::WindowText,
                         bandPalette.color(QPalette::Active, QPalette::WindowText));
    pnl1Text->setPalette(bandPalette);
    (new QHBoxLayout(pnl1))->addWidget(pnl1Text);
    pnl1->hide();

    const int widths[3] = {250, 200, 50};
    for (int i = 0; i < 3; ++i) {
        m_stat[i] = new QLabel(this);
        m_stat[i]->setFixedWidth(widths[i]);
        if (i < 2)
            statusBar()->addWidget(m_stat[i]);
        else
            statusBar()->addPermanentWidget(m_stat[i]);
    }
    m_stat[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(Pgc1, &TMyPageControl::BtnClick, this, &TFrmZuCuangKou::BtnClick);
    connect(Pgc1, &TMyPageControl::ActivePageChanged, this, &TFrmZuCuangKou::PageChanged);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TFrmZuCuangKou::SubWindowActivated);
    connect(&m_session.hub, &TCommandHub::ReLoggedIn, this, &TFrmZuCuangKou::SetState);
    connect(&m_session.hub, &TCommandHub::SessionEnded, this, &QWidget::close);
    m_session.hub.ReConnect = [this](bool) { return m_flow.ReLogin(); };

    tmr1.setSingleShot(true);
    connect(&tmr1, &QTimer::timeout, this, &TFrmZuCuangKou::StartUp);

    TFrmBase::SetHost(this);
}

TFrmZuCuangKou::~TFrmZuCuangKou()
{
    m_session.hub.ReConnect = nullptr;
    if (TFrmBase::Host() == this)
        TFrmBase::SetHost(nullptr);
    // Children go before the host they report to.
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs)
        delete sub;
}

QAction *TFrmZuCuangKou::AddItem(QMenu *menu, const QString &name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    m_items.insert(name, action);
    return action;
}

void TFrmZuCuangKou::BuildMenu()
{
    QMenuBar *mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));

    QMenu *words = mm1->addMenu(QStringLiteral("常用词管理"));
    const QList<QPair<QString, QString>> wordItems = {{QStringLiteral("N3"), QStringLiteral("客户名称")},
                                                      {QStringLiteral("N39"), QStringLiteral("商品名称")},
                                                      {QStringLiteral("N32"), QStringLiteral("型号规格")},
                                                      {QStringLiteral("N33"), QStringLiteral("计量单位")}};
    for (const auto &[name, text] : wordItems) {
        QAction *item = AddItem(words, name, text);
        connect(item, &QAction::triggered, this, [this, name = name] { OpenWordList(name); });
        if (name == QLatin1String("N3"))
            words->addSeparator();
    }

    QMenu *business = mm1->addMenu(QStringLiteral("业务管理"));
    const auto child = [this](QMenu *menu, const QString &name, const QString &text) {
        QAction *item = AddItem(menu, name, text);
        connect(item, &QAction::triggered, this, [this, name] { OpenChild(name); });
    };
    child(business, QStringLiteral("N27"), QStringLiteral("送货单管理"));
    business->addSeparator();
    child(business, QStringLiteral("N29"), QStringLiteral("送货单据对账"));
    child(business, QStringLiteral("N30"), QStringLiteral("送货明细对账"));

    QMenu *sales = mm1->addMenu(QStringLiteral("销售统计"));
    child(sales, QStringLiteral("N35"), QStringLiteral("日报表"));
    child(sales, QStringLiteral("N36"), QStringLiteral("月报表"));
    child(sales, QStringLiteral("N37"), QStringLiteral("年报表"));
    sales->addSeparator();
    child(sales, QStringLiteral("N40"), QStringLiteral("经手人报表"));
    child(sales, QStringLiteral("N41"), QStringLiteral("客户名报表"));
    sales->addSeparator();
    child(sales, QStringLiteral("N44"), QStringLiteral("商品报表"));
    child(sales, QStringLiteral("N43"), QStringLiteral("商品名称报表"));

    QMenu *system = mm1->addMenu(QStringLiteral("系统维护"));
    QAction *n16 = AddItem(system, QStringLiteral("N16"), QStringLiteral("系统设置"));
    connect(n16, &QAction::triggered, this,
            [this] { OpenDialog(QStringLiteral("N16"), qxXiTonSeZhi, int(RefusalStyle::Menu)); });
    QAction *n15 = AddItem(system, QStringLiteral("N15"), QStringLiteral("操作员管理"));
    connect(n15, &QAction::triggered, this,
            [this] { OpenDialog(QStringLiteral("N15"), qxCaoZuoYuanGuanLi, int(RefusalStyle::Menu)); });
    QAction *n25 = AddItem(system, QStringLiteral("N25"), QStringLiteral("修改当前用户密码"));
    connect(n25, &QAction::triggered, this, &TFrmZuCuangKou::ChangeOwnPassword);
    system->addSeparator();
    // The server checks the numbering right when the rule is saved.
    QAction *n10 = AddItem(system, QStringLiteral("N10"), QStringLiteral("编号规则设置"));
    connect(n10, &QAction::triggered, this, [this] { OpenDialog(QStringLiteral("N10"), qxWuXu, -1); });
    // Backup and restore are the server's business.
    AddItem(system, QStringLiteral("N18"), QStringLiteral("账套数据备份"))->setVisible(false);
    AddItem(system, QStringLiteral("N19"), QStringLiteral("账套数据恢复"))->setVisible(false);
    system->addSeparator();
    QAction *n46 = AddItem(system, QStringLiteral("N46"), QStringLiteral("清除所有数据"));
    connect(n46, &QAction::triggered, this,
            [this] { OpenDialog(QStringLiteral("N46"), qxQinChuSuoYouSuJu, int(RefusalStyle::ClearData)); });
    QAction *n11 = system->addSeparator();
    n11->setObjectName(QStringLiteral("N11"));
    n11->setVisible(false);
    m_items.insert(QStringLiteral("N11"), n11);
    QAction *n12 = AddItem(system, QStringLiteral("N12"), QStringLiteral("退出系统"));
    connect(n12, &QAction::triggered, this, &QWidget::close);

    UpdateMenuState();
}

TWordListArgs TFrmZuCuangKou::WordListArgs(const QString &menuItem)
{
    const auto args = [](const char *table, const char *caption, TLbzdSetProcedure set) {
        const QString t = QString::fromLatin1(table);
        return TWordListArgs{t, QString::fromUtf8(caption),
                             QStringLiteral("select xh, %1 from %1 order by xh asc").arg(t), set};
    };
    if (menuItem == QLatin1String("N3"))
        return args("khmc", "客户名称管理", KhmcLbzdSet);
    if (menuItem == QLatin1String("N39"))
        return args("spmc", "商品名称管理", SpmcLbzdSet);
    if (menuItem == QLatin1String("N32"))
        return args("xhgg", "型号规格管理", XhggLbzdSet);
    if (menuItem == QLatin1String("N33"))
        return args("cydw", "计量单位管理", CydwLbzdSet);
    return TWordListArgs();
}

void TFrmZuCuangKou::UpdateMenuState()
{
    const bool wordList = bool(ClientWindows::WordList());
    for (const QString &name :
         {QStringLiteral("N3"), QStringLiteral("N39"), QStringLiteral("N32"), QStringLiteral("N33")})
        m_items.value(name)->setEnabled(wordList);
    for (const QString &name :
         {QStringLiteral("N27"), QStringLiteral("N29"), QStringLiteral("N30"), QStringLiteral("N35"),
          QStringLiteral("N36"), QStringLiteral("N37"), QStringLiteral("N40"), QStringLiteral("N41"),
          QStringLiteral("N44"), QStringLiteral("N43")})
        m_items.value(name)->setEnabled(ClientWindows::Child(name).isValid());
    for (const QString &name :
         {QStringLiteral("N16"), QStringLiteral("N15"), QStringLiteral("N10"), QStringLiteral("N46")})
        m_items.value(name)->setEnabled(bool(ClientWindows::Dialog(name)));
}

QAction *TFrmZuCuangKou::MenuItem(const QString &name) const
{
    return m_items.value(name);
}

void TFrmZuCuangKou::OpenChild(const QString &menuItem)
{
    const TChildWindowClass windowClass = ClientWindows::Child(menuItem);
    if (windowClass.isValid())
        CreateMdiChild(windowClass);
}

void TFrmZuCuangKou::OpenDialog(const QString &menuItem, int right, int refusalStyle)
{
    if (refusalStyle >= 0 && !CheckQuanXian(CurUser, right, RefusalStyle(refusalStyle)))
        return;
    if (const auto open = ClientWindows::Dialog(menuItem))
        open(this);
}

void TFrmZuCuangKou::OpenWordList(const QString &menuItem)
{
    if (!CheckQuanXian(CurUser, qxCanYonCiGuanLi, RefusalStyle::WordLists))
        return;
    if (const auto open = ClientWindows::WordList())
        open(this, WordListArgs(menuItem));
}

QList<TFrmBase *> TFrmZuCuangKou::Children() const
{
    QList<TFrmBase *> result;
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        if (auto *f = qobject_cast<TFrmBase *>(sub->widget()))
            result.append(f);
    }
    return result;
}

QMdiSubWindow *TFrmZuCuangKou::SubWindowOf(const TFrmBase *child) const
{
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        if (sub->widget() == child)
            return sub;
    }
    return nullptr;
}

TFrmBase *TFrmZuCuangKou::CreateMdiChild(const TChildWindowClass &C)
{
    if (!C.isValid())
        return nullptr;
    if (!XtszInfo.YxDk) {
        const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
        for (QMdiSubWindow *sub : subs) {
            auto *f = qobject_cast<TFrmBase *>(sub->widget());
            if (!f || f->metaObject() != C.meta)
                continue;
            if (sub->isMinimized())
                sub->showMaximized();
            MdiArea->setActiveSubWindow(sub);
            return f;
        }
    }
    TFrmBase *f = C.create(this);
    f->fIsShowModal = false;
    f->ChuShiZhi();
    QMdiSubWindow *sub = MdiArea->addSubWindow(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    sub->showMaximized();
    MdiArea->setActiveSubWindow(sub);
    return f;
}

void TFrmZuCuangKou::tsAdd(const QString &name, const QString &caption)
{
    Pgc1->AddPage(name, caption);
}

void TFrmZuCuangKou::TsActive(const QString &name)
{
    Pgc1->SetActivePage(name);
}

void TFrmZuCuangKou::TsFree(const QString &name)
{
    const int index = Pgc1->PageIndex(name);
    if (index >= 0)
        Pgc1->FreePage(index);
}

void TFrmZuCuangKou::closeChild()
{
    const QList<TFrmBase *> children = Children();
    for (TFrmBase *f : children)
        f->close();
}

void TFrmZuCuangKou::BtnClick(const QString &tabName)
{
    try {
        const QList<TFrmBase *> children = Children();
        for (TFrmBase *f : children) {
            if (f->TabSheetName == tabName)
                f->close();
        }
    } catch (const std::exception &) {
        MsgHint(QStringLiteral("关闭子窗体时出错，但不影响程序使用，错误号：") +
                QString::number(CloseChildErrNo));
    }
}

void TFrmZuCuangKou::PageChanged(const QString &tabName)
{
    // A tab that follows its window's activation has nothing to bring forward.
    if (tabName.isEmpty() || m_followingWindow)
        return;
    MdiArea->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { MdiArea->setUpdatesEnabled(true); });
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        auto *f = qobject_cast<TFrmBase *>(sub->widget());
        if (!f || f->TabSheetName != tabName)
            continue;
        if (sub->isMinimized())
            sub->showMaximized();
        MdiArea->setActiveSubWindow(sub);
    }
}

void TFrmZuCuangKou::SubWindowActivated(QMdiSubWindow *sub)
{
    if (!sub)
        return;
    if (auto *f = qobject_cast<TFrmBase *>(sub->widget())) {
        m_followingWindow = true;
        const auto done = qScopeGuard([this] { m_followingWindow = false; });
        f->FormActivate();
    }
}

void TFrmZuCuangKou::SetAppInfo()
{
    if (!m_root.isEmpty())
        FillAppInfo(AppInfo, m_root, QCoreApplication::applicationDirPath());
}

void TFrmZuCuangKou::SetState()
{
    m_stat[0]->setText(QStringLiteral("当前账套： ") + CurZtm);
    m_stat[1]->setText(QStringLiteral("登录操作员： ") + CurUser.Name);
    m_stat[2]->setText(FixedStatusText);
}

QString TFrmZuCuangKou::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_stat[panel]->text() : QString();
}

void TFrmZuCuangKou::PlaceProgress()
{
    pnl1->setGeometry(0, int(height() / 2.3), width(), 45);
}

void TFrmZuCuangKou::ShowProgress(const QString &text)
{
    pnl1Text->setText(text);
    PlaceProgress();
    pnl1->show();
    pnl1->raise();
    setEnabled(false);
    pnl1->repaint();
}

void TFrmZuCuangKou::HideProgress()
{
    pnl1->hide();
    setEnabled(true);
}

void TFrmZuCuangKou::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (pnl1->isVisible())
        PlaceProgress();
}

void TFrmZuCuangKou::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_startUpRan)
        return;
    m_startUpRan = true;
    UpdateMenuState();
    tmr1.start(1);
}

void TFrmZuCuangKou::EndQuietly()
{
    AskBeforeClose = false;
    emit StartUpFinished(false);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TFrmZuCuangKou::GetXtSz()
{
    ShowProgress(QStringLiteral("正在载入用户配置。。。"));
    const auto done = qScopeGuard([this] { HideProgress(); });
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto loaded = LoadXtSzAndTemplates(m_session.dm, m_session.cache);
    if (!loaded)
        ShowFailure(loaded.failure());
    return loaded.ok();
}

void TFrmZuCuangKou::StartUp()
{
    tmr1.stop();
    SetAppInfo();
    QDir::setCurrent(AppInfo.SetPath);
    setWindowTitle(AppInfo.Name + QStringLiteral(" V") + AppInfo.Version);

    ShowProgress(QStringLiteral("正在连接到服务器。。。"));
    const bool connected = m_flow.ConnectWithDialog();
    HideProgress();
    if (!connected) {
        EndQuietly();
        return;
    }

    {
        TFrmZangTaoXuanZe choice(m_session.dm, this);
        choice.ChuShiZhi();
        choice.exec();
        if (!choice.HadSelect) {
            EndQuietly();
            return;
        }
    }
    {
        TFrmDenLu login(m_session.dm);
        login.exec();
        if (!login.CanLogin) {
            EndQuietly();
            return;
        }
    }
    if (!GetXtSz()) {
        EndQuietly();
        return;
    }
    SetState();
    OpenChild(QStringLiteral("N27"));
    m_startUpDone = true;
    emit StartUpFinished(true);
}

void TFrmZuCuangKou::ChangeOwnPassword()
{
    QString old;
    if (!InputText(QStringLiteral("先输入旧密码!"), old, QLatin1Char('*')))
        return;
    if (Md5Str(old) != CurUser.Pass) {
        MsgHint(QStringLiteral("旧密码输入错误!"));
        return;
    }
    QString first, second;
    if (!InputText(QStringLiteral("请输入当前操作员新密码!"), first, QLatin1Char('*')))
        return;
    if (!InputText(QStringLiteral("请确认您的新密码!"), second, QLatin1Char('*')))
        return;
    if (first != second) {
        MsgHint(QStringLiteral("两次所输入的密码不相同!"));
        return;
    }
    const QString digest = Md5Str(first);
    TCommandInfo cmd;
    cmd.MessageID = 0;
    const QString sql = QStringLiteral("update czy set mm = ") + QuotedStr(digest) +
                        QStringLiteral(" where ygxm = ") + QuotedStr(CurUser.Name);
    const auto changed = m_session.dm.dmExcSql({sql}, {}, cmd, qxWuXu);
    if (changed) {
        CurUser.Pass = digest;
        MsgHint(QStringLiteral("密码修改成功！"));
        return;
    }
    MsgErrorLog(QStringLiteral("修改用户密码错误!错误：") + changed.error(), changed.error(), AppInfo.LogFile,
                PasswordErrNo);
}

void TFrmZuCuangKou::closeEvent(QCloseEvent *event)
{
    if (AskBeforeClose && !MsgYesNo(QStringLiteral("确认要关闭软件吗？"))) {
        event->ignore();
        return;
    }
    m_session.dm.CloseDm();
    closeChild();
    event->accept();
}
