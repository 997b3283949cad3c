#pragma once

#include "server/core/ZtAdmin.h"
#include "shared/ColInfo.h"

#include <QIcon>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class DataGrid;
class DataSetModel;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class RegistryConnection;
class ServerRuntime;

// The server's main window: the service page, the account-set page and the tray icon.
class TFrmZck_qelvanu_201106151522 : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *Version = "12.4.10";

    explicit TFrmZck_qelvanu_201106151522(ServerRuntime &runtime, QWidget *parent = nullptr);
    ~TFrmZck_qelvanu_201106151522() override;

    // Service control as the start/stop button does it; the display follows.
    bool StartService();
    void StopService();
    void ChangePort();
    // Centres the window on its screen and shows it (a second start of the program).
    void ShowCentred();
    // Closes without asking (the system ends the program): stops the service, quits.
    void Terminate();
    // "隐藏到托盘": hides, or minimises where the desktop has no tray.
    void HideToTray();
    // Reopens the account-set list with the model's statement.
    bool ReloadList();

    // The account-set page buttons.
    void NewZangTao();
    void DeleteZangTao();
    void BackupZangTao();
    void RestoreZangTao();
    void ChangeAdminPassword();
    // "定时备份": the daily backups, behind the administration password.
    void DailyBackupSettings();

    // Widgets the tests look at.
    QLabel *statusLabel() const { return m_status; }
    QToolButton *startStopButton() const { return m_startStop; }
    QSpinBox *portField() const { return m_port; }
    QTabWidget *pages() const { return m_pages; }
    DataGrid *grid() const { return m_grid; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *trayMenu() const { return m_trayMenu; }
    bool IsSouCiXianShi() const { return m_firstShow; }

    // Replaces the file dialogs of backup and restore (tests).
    void setFileChooser(const ZtFileChooser &chooser);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildServicePage();
    QWidget *buildZangTaoPage();
    void firstShow();
    void openRegistry();
    void updateState();
    void animateTray();
    void toggleVisible();
    // Dialogs of the admin steps must not sit under a top-most window.
    void setOnTop(bool onTop);
    std::optional<ZtRow> currentRow() const;

    ServerRuntime &m_runtime;
    bool m_firstShow = true;
    bool m_forceClose = false;
    std::unique_ptr<RegistryConnection> m_registry;
    std::unique_ptr<ZtAdmin> m_admin;
    std::unique_ptr<ZtFileChooser> m_files;
    TCols_vt Lbzd;
    DataSetModel *MyCdsZangTaoLieBiao = nullptr;

    QLabel *m_header = nullptr;
    QTabWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_startStop = nullptr;
    QSpinBox *m_port = nullptr;
    DataGrid *m_grid = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_restoreAction = nullptr;
    QList<QIcon> m_running;
    QList<QIcon> m_stopped;
    int m_frame = 0;
    QTimer m_animation;
    QTimer tmr2;
};
