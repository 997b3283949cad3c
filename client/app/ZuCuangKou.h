#pragma once

#include "client/app/ChildWindows.h"
#include "client/app/SessionFlow.h"
#include "client/core/BaseForm.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class TClientSession;
class TMyPageControl;

// The client's main window: a frame whose children each have a tab in the
// strip along the top. It runs the start-up (connect, account set, login,
// settings), gates the menu by the operator's rights, keeps tabs and children
// in step, and ends the session when it closes.
class TFrmZuCuangKou : public QMainWindow, public TMdiHost {
    Q_OBJECT
public:
    // `root`: the client's root folder (AppInfo is filled from it at start-up).
    TFrmZuCuangKou(TClientSession &session, const QString &root, QWidget *parent = nullptr);
    ~TFrmZuCuangKou() override;

    // Opens a child of class C in the frame; with "同一个窗口允许打开多个" off an
    // open child of that class is brought to the front instead. Returns the child.
    TFrmBase *CreateMdiChild(const TChildWindowClass &C);
    void tsAdd(const QString &name, const QString &caption) override;
    void TsActive(const QString &name) override;
    void TsFree(const QString &name) override;
    // Closes every child window.
    void closeChild();
    // Settings and template cache of the chosen account set; true on success.
    bool GetXtSz();
    // Status bar: account set, operator, fixed text.
    void SetState();
    void SetAppInfo();
    // The start-up sequence; runs by itself once the window is first shown.
    void StartUp();
    // Menu item "修改当前用户密码".
    void ChangeOwnPassword();
    // Enables the items whose windows are registered.
    void UpdateMenuState();

    // Children in the frame, in the frame's order.
    QList<TFrmBase *> Children() const;
    QMdiSubWindow *SubWindowOf(const TFrmBase *child) const;
    // The menu item with this component name ("N27" ...), nullptr if none.
    QAction *MenuItem(const QString &name) const;
    QString StatusText(int panel) const;
    bool StartUpDone() const { return m_startUpDone; }

    TMyPageControl *Pgc1 = nullptr;
    QMdiArea *MdiArea = nullptr;
    QFrame *pnl1 = nullptr;
    QLabel *pnl1Text = nullptr;

    // Items of the word-list menu with what each hands the dialog.
    static TWordListArgs WordListArgs(const QString &menuItem);

signals:
    // The start-up sequence ended: true when the list window is open.
    void StartUpFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildMenu();
    QAction *AddItem(QMenu *menu, const QString &name, const QString &text);
    void OpenChild(const QString &menuItem);
    void OpenDialog(const QString &menuItem, int right, int refusalStyle);
    void OpenWordList(const QString &menuItem);
    void BtnClick(const QString &tabName);
    void PageChanged(const QString &tabName);
    void SubWindowActivated(QMdiSubWindow *sub);
    void ShowProgress(const QString &text);
    void HideProgress();
    void PlaceProgress();
    void EndQuietly();

    TClientSession &m_session;
    TSessionFlow m_flow{m_session};
    QString m_root;
    QTimer tmr1;
    QHash<QString, QAction *> m_items;
    QLabel *m_stat[3] = {nullptr, nullptr, nullptr};
    bool m_startUpDone = false;
    bool m_startUpRan = false;
    bool m_followingWindow = false;
};
