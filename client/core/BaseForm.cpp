#include "client/core/BaseForm.h"

#include "client/core/ClientGlobals.h"
#include "client/core/CommandHub.h"
#include "shared/Ini.h"
#include "shared/Log.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QShowEvent>

#include <atomic>
#include <exception>

namespace {

constexpr qint64 ExecuteCmdFailedErrNo = 201103041323;

TMdiHost *&hostSlot()
{
    static TMdiHost *host = nullptr;
    return host;
}

quint32 nextHandle()
{
    static std::atomic<quint32> counter{0};
    return ++counter;
}

const QString WidthKey = QStringLiteral("FormWidth");
const QString HeightKey = QStringLiteral("FormHeight");

} // namespace

TFrmBase::TFrmBase(QWidget *AOwner) : QDialog(AOwner), m_handle(nextHandle())
{
    setWindowTitle(QStringLiteral("基础窗口"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (CmdHub)
        connect(CmdHub, &TCommandHub::Dispatched, this, &TFrmBase::OnCommand);
}

TFrmBase::~TFrmBase()
{
    // A child freed without being closed (the frame going) takes its tab along.
    if (!fIsShowModal && m_tabAdded && !m_closing && Host())
        Host()->TsFree(TabSheetName);
}

void TFrmBase::FormActivate()
{
    if (!fIsShowModal && m_tabAdded && !m_closing && Host())
        Host()->TsActive(TabSheetName);
}

void TFrmBase::ChuShiZhi()
{
}

void TFrmBase::ExecuteCmd(const TCommandInfo &)
{
}

void TFrmBase::OnCommand(const TCommandInfo &cmd)
{
    // One window's failure must not keep the command from the others.
    try {
        ExecuteCmd(cmd);
    } catch (const std::exception &e) {
        WriteLog(metaObject()->className() + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                 AppInfo.LogFile, ExecuteCmdFailedErrNo);
    } catch (...) {
        WriteLog(metaObject()->className() + QStringLiteral(": 未知错误"), AppInfo.LogFile,
                 ExecuteCmdFailedErrNo);
    }
}

void TFrmBase::SetHost(TMdiHost *host)
{
    hostSlot() = host;
}

TMdiHost *TFrmBase::Host()
{
    return hostSlot();
}

bool TFrmBase::IsSizeable() const
{
    return minimumSize() != maximumSize();
}

void TFrmBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!fIsShowModal) {
        // A restored child is shown again: its tab is still there. A closing
        // child may be shown once more by the frame while it goes.
        if (!m_tabAdded && !m_closing && Host()) {
            TabSheetName = QLatin1Char('_') + sName + QString::number(m_handle);
            m_tabAdded = true;
            Host()->tsAdd(TabSheetName, windowTitle());
        }
        return;
    }
    if (IsSizeable() && !fIniFile.isEmpty()) {
        const int w = IniReadInt(WidthKey, sName, fIniFile, width());
        const int h = IniReadInt(HeightKey, sName, fIniFile, height());
        if (w > 0 && h > 0)
            resize(w, h);
    }
}

void TFrmBase::StoreSize()
{
    if (fIniFile.isEmpty() || isMaximized())
        return;
    IniWriteInt(WidthKey, sName, width(), fIniFile);
    IniWriteInt(HeightKey, sName, height(), fIniFile);
}

void TFrmBase::closeEvent(QCloseEvent *event)
{
    if (fIsShowModal) {
        // Closing a dialog ends up in done(), which stores the size.
        QDialog::closeEvent(event);
        return;
    }
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    FormClose();
    if (m_tabAdded && Host())
        Host()->TsFree(TabSheetName);
    event->accept();
    // The frame's sub-window goes with its child.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->deleteLater();
    else
        deleteLater();
}

void TFrmBase::done(int result)
{
    if (fIsShowModal && isVisible()) {
        FormClose();
        StoreSize();
    }
    QDialog::done(result);
}

void TFrmBase::reject()
{
    // Escape in a child closes it like its tab's button; a dialog just ends.
    if (!fIsShowModal)
        close();
    else
        QDialog::reject();
}
