#include "server/app/FrmZck.h"

#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "server/app/FrmDingShiBeiFen.h"
#include "server/app/FrmZangTaoXinXi.h"
#include "server/app/ServerIcons.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerRuntime.h"
#include "shared/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ListFrom = QStringLiteral(" from ztlb order by ztm asc");

} // namespace

TFrmZck_qelvanu_201106151522::TFrmZck_qelvanu_201106151522(ServerRuntime &runtime, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_runtime(runtime)
{
    setObjectName(QStringLiteral("FrmZck_qelvanu_201106151522"));
    setWindowTitle(QStringLiteral("PellomarServer"));
    m_running = ServerIcons::Running();
    m_stopped = ServerIcons::Stopped();
    setWindowIcon(m_stopped.first());

    m_files = std::make_unique<ZtFileChooser>();
    m_files->saveFile = [this](const QString &title, const QString &filter, const QString &name) {
        return QFileDialog::getSaveFileName(this, title, QDir(m_runtime.Paths().dataDir).filePath(name),
                                            filter);
    };
    m_files->openFile = [this](const QString &title, const QString &filter) {
        return QFileDialog::getOpenFileName(this, title, m_runtime.Paths().dataDir, filter);
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(6);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("PnlHeader"));
    header->setAutoFillBackground(true);
    QPalette teal = header->palette();
    teal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    header->setPalette(teal);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 10, 8);
    auto *brand = new QLabel(QStringLiteral("VantoricPellomar"), header);
    QFont brandFont = brand->font();
    brandFont.setBold(true);
    brandFont.setPointSizeF(brandFont.pointSizeF() * 1.5);
    brand->setFont(brandFont);
    brand->setStyleSheet(QStringLiteral("color: white;"));
    headerLayout->addWidget(brand, 0, Qt::AlignVCenter);
    headerLayout->addStretch();
    auto *rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(4);
    m_header = new QLabel(QStringLiteral("网络版服务端V20110511"), header);
    m_header->setStyleSheet(QStringLiteral("color: #800000; background: #e8f4f4; padding: 1px 4px;"));
    m_header->setAlignment(Qt::AlignRight);
    rightColumn->addWidget(m_header, 0, Qt::AlignRight);
    auto *buttonRow = new QHBoxLayout;
    auto *quit = new QPushButton(QStringLiteral("退出系统"), header);
    quit->setObjectName(QStringLiteral("BtnTuiChu"));
    auto *hideButton = new QPushButton(QStringLiteral("隐藏到托盘"), header);
    hideButton->setObjectName(QStringLiteral("BtnYinCang"));
    buttonRow->addWidget(quit);
    buttonRow->addWidget(hideButton);
    rightColumn->addLayout(buttonRow);
    headerLayout->addLayout(rightColumn);
    layout->addWidget(header);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(hideButton, &QPushButton::clicked, this, &TFrmZck_qelvanu_201106151522::HideToTray);

    m_pages = new QTabWidget(this);
    m_pages->setDocumentMode(true);
    m_pages->addTab(buildServicePage(), QStringLiteral("服务状态"));
    m_pages->addTab(buildZangTaoPage(), QStringLiteral("账套管理"));
    auto *pagesBox = new QHBoxLayout;
    pagesBox->setContentsMargins(6, 0, 6, 0);
    pagesBox->addWidget(m_pages);
    layout->addLayout(pagesBox);

    m_trayMenu = new QMenu(this);
    m_restoreAction = m_trayMenu->addAction(QStringLiteral("恢复窗口"));
    QAction *exitAction = m_trayMenu->addAction(QStringLiteral("退出程序"));
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] {
        m_restoreAction->setText(isVisible() ? QStringLiteral("隐藏窗口") : QStringLiteral("恢复窗口"));
    });
    connect(m_restoreAction, &QAction::triggered, this, [this] {
        const bool show = !isVisible();
        if (show)
            ShowCentred();
        else
            hide();
    });
    connect(exitAction, &QAction::triggered, this, [this] {
        if (!isVisible())
            ShowCentred();
        close();
    });
    m_tray = new QSystemTrayIcon(m_stopped.first(), this);
    m_tray->setToolTip(QStringLiteral("PellomarServer"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            toggleVisible();
    });
    m_tray->show();

    m_animation.setInterval(500);
    connect(&m_animation, &QTimer::timeout, this, &TFrmZck_qelvanu_201106151522::animateTray);
    m_animation.start();
    tmr2.setInterval(60000);
    connect(&tmr2, &QTimer::timeout, this, [this] { m_runtime.AdvanceMinute(); });
    tmr2.start();

    // 443 x 300 client area at 96 dpi; grown where larger fonts need the room.
    setFixedSize(QSize(443, 300).expandedTo(sizeHint()));
    updateState();
}

TFrmZck_qelvanu_201106151522::~TFrmZck_qelvanu_201106151522()
{
    m_admin.reset();
    m_registry.reset();
}

QWidget *TFrmZck_qelvanu_201106151522::buildServicePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("服务器配置"), page);
    auto *grid = new QGridLayout(group);
    m_status = new QLabel(group);
    m_status->setObjectName(QStringLiteral("LblZhuangTai"));
    QFont big = m_status->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_status->setFont(big);
    m_status->setAlignment(Qt::AlignCenter);
    m_startStop = new QToolButton(group);
    m_startStop->setObjectName(QStringLiteral("BtnQiTing"));
    m_startStop->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_startStop->setIconSize(QSize(32, 32));
    m_startStop->setMinimumWidth(90);
    auto *portLabel = new QLabel(QStringLiteral("数据服务端口："), group);
    m_port = new QSpinBox(group);
    m_port->setObjectName(QStringLiteral("SpnDuanKou"));
    m_port->setRange(1, 65535);
    m_port->setValue(ServerSettings::DefaultPort);
    m_port->setReadOnly(true);
    m_port->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_port->setMinimumWidth(80);
    auto *changePort = new QPushButton(QStringLiteral("修改端口"), group);
    changePort->setObjectName(QStringLiteral("BtnXiuGaiDuanKou"));
    grid->addWidget(m_status, 0, 0, 1, 3);
    grid->addWidget(m_startStop, 0, 3, 2, 1, Qt::AlignCenter);
    auto *portRow = new QHBoxLayout;
    portRow->addStretch();
    portRow->addWidget(portLabel);
    portRow->addWidget(m_port);
    portRow->addWidget(changePort);
    portRow->addStretch();
    grid->addLayout(portRow, 1, 0, 1, 3);
    layout->addWidget(group);
    connect(m_startStop, &QToolButton::clicked, this, [this] {
        if (m_runtime.IsServiceRunning())
            StopService();
        else
            StartService();
    });
    connect(changePort, &QPushButton::clicked, this, &TFrmZck_qelvanu_201106151522::ChangePort);
    return page;
}

QWidget *TFrmZck_qelvanu_201106151522::buildZangTaoPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const QString &text, void (TFrmZck_qelvanu_201106151522::*slot)()) {
        connect(bar->addAction(text), &QAction::triggered, this, slot);
    };
    add(QStringLiteral("新建账套"), &TFrmZck_qelvanu_201106151522::NewZangTao);
    add(QStringLiteral("删除账套"), &TFrmZck_qelvanu_201106151522::DeleteZangTao);
    add(QStringLiteral("备份账套"), &TFrmZck_qelvanu_201106151522::BackupZangTao);
    add(QStringLiteral("恢复账套"), &TFrmZck_qelvanu_201106151522::RestoreZangTao);
    add(QStringLiteral("改管理密码"), &TFrmZck_qelvanu_201106151522::ChangeAdminPassword);
    add(QStringLiteral("定时备份"), &TFrmZck_qelvanu_201106151522::DailyBackupSettings);
    layout->addWidget(bar);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("DbGrdEh1"));
    MyCdsZangTaoLieBiao = new DataSetModel(this);
    m_grid->setDataModel(MyCdsZangTaoLieBiao);
    layout->addWidget(m_grid);
    return page;
}

void TFrmZck_qelvanu_201106151522::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstShow)
        firstShow();
}

void TFrmZck_qelvanu_201106151522::firstShow()
{
    m_pages->setCurrentIndex(0);
    // Relative paths of the program resolve under the settings folder.
    QDir::setCurrent(m_runtime.Paths().setDir);
    StartService();
    setWindowTitle(QStringLiteral("PellomarServer V") + QLatin1String(Version));
    m_header->setText(QStringLiteral("网络版服务端 V") + QLatin1String(Version));
    m_firstShow = false;
    openRegistry();
}

void TFrmZck_qelvanu_201106151522::openRegistry()
{
    m_registry = std::make_unique<RegistryConnection>(
        QDir(m_runtime.Paths().dataDir).filePath(QStringLiteral("main.mdb")),
        m_runtime.Settings().DatabaseLogin());
    m_admin = std::make_unique<ZtAdmin>(m_runtime, *m_registry);
    QString error;
    if (!m_registry->open(&error)) {
        MsgHint(QStringLiteral(
                    "连接账套数据库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个.\r\n"
                    "当在vista/win7系统下时, 托盘图标可能会隐藏不见, 请点击右下角箭头即可见本程序图标\r\n"
                    "错误信息如下:\r\n") +
                error);
        MsgHint(QStringLiteral("取得账套列表失败！"));
    }
    Lbzd = TCols_vt();
    const auto column = [this](const char *field, const QString &caption, TSuJuLeiXin_vt type) {
        TColInfo_vt col;
        col.DbZdm = QLatin1String(field);
        col.CxXsm = caption;
        col.Lk = 80;
        col.Dqfs = dqfsCenter;
        col.Sjlx = type;
        col.XSFS = lxsXianShi;
        col.TXfs = ltxTianXie;
        col.XSWS = -1;
        col.SFZD = false;
        Lbzd.ColInfos.append(col);
    };
    column("ZTM", QStringLiteral("账套名"), sjlxWb);
    column("ZTDIR", QStringLiteral("文件夹"), sjlxWb);
    column("BZ", QStringLiteral("备注"), sjlxWb);
    column("JLRQ", QStringLiteral("建立日期"), sjlxRq);
    const QString overlay = QDir(m_runtime.Paths().dataDir).filePath(QStringLiteral("ZtDb.db"));
    if (QFileInfo::exists(overlay))
        Lbzd.SetFromFile(overlay);
    FillDbgrdCol(Lbzd, m_grid);
    ReloadList();
}

bool TFrmZck_qelvanu_201106151522::ReloadList()
{
    if (!m_registry)
        return false;
    try {
        MyCdsZangTaoLieBiao->setPacket(m_registry->select(Lbzd.GetSql() + ListFrom));
        FormatCds(Lbzd, MyCdsZangTaoLieBiao);
        if (MyCdsZangTaoLieBiao->rowCount() > 0 && m_grid->currentRow() < 0)
            m_grid->setCurrentRow(0);
        return true;
    } catch (const std::exception &e) {
        MyCdsZangTaoLieBiao->clear();
        MsgHint(QStringLiteral("取得账套列表失败！") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFrmZck_qelvanu_201106151522::StartService()
{
    QString error;
    m_runtime.StopService();
    m_port->setValue(m_runtime.Settings().DataPort());
    const bool ok = m_runtime.StartService(&error);
    if (!ok) {
        m_runtime.StopService();
        updateState();
        MsgHint(QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\r\n") + error);
        return false;
    }
    updateState();
    return true;
}

void TFrmZck_qelvanu_201106151522::StopService()
{
    m_runtime.StopService();
    updateState();
}

void TFrmZck_qelvanu_201106151522::ChangePort()
{
    setOnTop(false);
    int port = 0;
    if (ChangeServicePort(m_runtime, port))
        m_port->setValue(port);
    setOnTop(true);
}

void TFrmZck_qelvanu_201106151522::updateState()
{
    const bool running = m_runtime.IsServiceRunning();
    m_status->setText(running ? QStringLiteral("服务运行中。") : QStringLiteral("服务已停止。"));
    m_status->setStyleSheet(running ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    m_startStop->setText(running ? QStringLiteral("停止服务") : QStringLiteral("开启服务"));
    m_startStop->setIcon((running ? m_running : m_stopped).first());
    m_frame = 0;
    animateTray();
}

void TFrmZck_qelvanu_201106151522::animateTray()
{
    const QList<QIcon> &icons = m_runtime.IsServiceRunning() ? m_running : m_stopped;
    m_tray->setIcon(icons.at(m_frame % icons.size()));
    m_tray->setToolTip(QStringLiteral("PellomarServer - ") + m_status->text());
    ++m_frame;
}

void TFrmZck_qelvanu_201106151522::ShowCentred()
{
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFrmZck_qelvanu_201106151522::HideToTray()
{
    // Without a tray the window could not be brought back: minimise instead.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void TFrmZck_qelvanu_201106151522::toggleVisible()
{
    if (isVisible() && !isMinimized()) {
        hide();
        return;
    }
    ShowCentred();
    setOnTop(true);
}

void TFrmZck_qelvanu_201106151522::setOnTop(bool onTop)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop || !isVisible())
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    show();
}

std::optional<ZtRow> TFrmZck_qelvanu_201106151522::currentRow() const
{
    const int row = m_grid->currentRow();
    const DataPacket &packet = MyCdsZangTaoLieBiao->packet();
    if (packet.isEmpty())
        return std::nullopt;
    const int r = row >= 0 && row < packet.rowCount() ? row : 0;
    return ZtRow{packet.value(r, QStringLiteral("ZTM")).toString(),
                 packet.value(r, QStringLiteral("ZTDIR")).toString()};
}

void TFrmZck_qelvanu_201106151522::setFileChooser(const ZtFileChooser &chooser)
{
    *m_files = chooser;
}

void TFrmZck_qelvanu_201106151522::NewZangTao()
{
    if (!m_admin)
        return;
    setOnTop(false);
    const bool done = m_admin->Create([this](QString &name, QString &folder, QString &remark) {
        TFrmZangTaoXinXi dialog(this);
        dialog.exec();
        if (!dialog.HadSave)
            return false;
        name = dialog.Edtztm->text();
        folder = dialog.EdtZtwjj->text();
        remark = dialog.EdtBeiZu->text();
        return true;
    });
    if (done)
        ReloadList();
}

void TFrmZck_qelvanu_201106151522::DeleteZangTao()
{
    if (!m_admin)
        return;
    setOnTop(false);
    if (m_admin->Delete(currentRow()))
        ReloadList();
}

void TFrmZck_qelvanu_201106151522::BackupZangTao()
{
    if (!m_admin)
        return;
    setOnTop(false);
    m_admin->Backup(currentRow(), *m_files);
}

void TFrmZck_qelvanu_201106151522::DailyBackupSettings()
{
    if (!m_admin)
        return;
    setOnTop(false);
    if (!m_admin->CheckPassword())
        return;
    TFrmDingShiBeiFen dialog(m_runtime.Paths(), this);
    dialog.exec();
}

void TFrmZck_qelvanu_201106151522::RestoreZangTao()
{
    if (!m_admin)
        return;
    setOnTop(false);
    m_admin->Restore(currentRow(), *m_files);
}

void TFrmZck_qelvanu_201106151522::ChangeAdminPassword()
{
    if (!m_admin)
        return;
    setOnTop(false);
    m_admin->ChangePassword();
}

void TFrmZck_qelvanu_201106151522::Terminate()
{
    m_forceClose = true;
    close();
}

void TFrmZck_qelvanu_201106151522::closeEvent(QCloseEvent *event)
{
    if (!m_forceClose && !MsgYesNo(QStringLiteral("确定要退出本软件吗？"))) {
        event->ignore();
        return;
    }
    m_forceClose = true;
    if (m_runtime.IsServiceRunning())
        m_runtime.StopService();
    m_tray->hide();
    event->accept();
    QApplication::quit();
}
