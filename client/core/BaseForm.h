#pragma once

#include "shared/CommandInfo.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

// What a child window needs from the frame it runs in: its tab.
class TMdiHost {
public:
    virtual ~TMdiHost() = default;
    virtual void tsAdd(const QString &name, const QString &caption) = 0;
    virtual void TsActive(const QString &name) = 0;
    virtual void TsFree(const QString &name) = 0;
};

// Base of the client's windows. The same class runs either as a child of the
// main frame with a tab of its own (fIsShowModal false) or as a modal dialog
// whose size is kept per window. Every live window receives the commands the
// session watch (CmdHub) dispatches, in ExecuteCmd.
class TFrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBase(QWidget *AOwner = nullptr);
    ~TFrmBase() override;

    QString sName;        // section in fIniFile and prefix of configuration files
    QString TabSheetName; // "_" + sName + Handle() while running as a child
    bool fIsShowModal = true;
    QString fIniFile;
    QString fConfigPath;

    // Per-process unique id of this window (carried in CtrlFormHandle).
    quint32 Handle() const { return m_handle; }

    // Running as a child: makes its tab the active one. The frame calls it
    // when the child becomes its active window.
    virtual void FormActivate();
    // Set-up after construction and before showing; derived windows set sName,
    // fIniFile, fConfigPath and their own state here.
    virtual void ChuShiZhi();
    // Reaction to a dispatched command; the base ignores every command.
    virtual void ExecuteCmd(const TCommandInfo &cmd);

    // The frame child windows put their tabs into; not owned.
    static void SetHost(TMdiHost *host);
    static TMdiHost *Host();

    // Size kept for this window (dialogs only).
    bool IsSizeable() const;

    // A dialog stores its size when it ends; Escape in a child closes it.
    void done(int result) override;
    void reject() override;

protected:
    // Runs when the window closes in either mode, before the base stores its
    // size; derived windows save their own layouts here.
    virtual void FormClose() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StoreSize();
    // Every window hears the session watch's commands through this.
    void OnCommand(const TCommandInfo &cmd);

    quint32 m_handle;
    bool m_tabAdded = false;
    bool m_closing = false;
};
