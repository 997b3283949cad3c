#pragma once

// A client core against the real service: globals reset to a fresh client
// root, a direct log-in for tests that are not about the dialogs, the scripted
// prompter, and a driver that answers the modal dialogs the flows open.

#include "client/app/DenLu.h"
#include "client/app/FuWuQiPeiZhi.h"
#include "client/app/SessionFlow.h"
#include "client/app/ZangTaoXuanZe.h"
#include "client/core/ClientGlobals.h"
#include "client/core/ClientSession.h"
#include "client/core/SuJuMuKuai.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/Ini.h"
#include "shared/XtszInfo.h"
#include "tests/server/ServerTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"

#include <functional>

// Answers modal dialogs in order: each step waits for the active modal widget
// to be of its type (and ready), acts on it, and is done.
class ModalDriver : public QObject {
public:
    ModalDriver()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::tick);
        m_timer.start();
    }

    // `act` returns false while the dialog is not ready yet.
    template <class T> void when(const std::function<bool(T *)> &act)
    {
        m_steps.append([act](QWidget *w) {
            T *t = qobject_cast<T *>(w);
            return t && act(t);
        });
    }
    template <class T> void then(const std::function<void(T *)> &act)
    {
        when<T>([act](T *t) {
            act(t);
            return true;
        });
    }

    void connectTo(quint16 port, const QString &host = QStringLiteral("127.0.0.1"))
    {
        then<TfrmFuWuQiPeiZhi>([port, host](TfrmFuWuQiPeiZhi *d) {
            d->RbIP->setChecked(true);
            d->EdtIP->setText(host);
            d->EdtSuJuFuWu->setText(QString::number(port));
            d->BtnOk->click();
        });
    }
    void cancelConnection()
    {
        then<TfrmFuWuQiPeiZhi>([](TfrmFuWuQiPeiZhi *d) { d->BtnCancel->click(); });
    }
    // Waits for the list, picks the account set in `folder`, enters it.
    void chooseAccountSet(const QString &folder)
    {
        when<TFrmZangTaoXuanZe>([folder](TFrmZangTaoXuanZe *d) {
            for (int row = 0; row < d->Cds1->rowCount(); ++row) {
                if (d->Cds1->value(row, QStringLiteral("ZTDIR")).toString() == folder) {
                    d->DbGrd1->setCurrentRow(row);
                    d->btn1->click();
                    return true;
                }
            }
            return false;
        });
    }
    void login(const QString &name, const QString &password = QString())
    {
        then<TFrmDenLu>([name, password](TFrmDenLu *d) {
            d->cbb1->setEditText(name);
            d->edt2->setText(password);
            d->btn1->click();
        });
    }
    void cancelLogin()
    {
        then<TFrmDenLu>([](TFrmDenLu *d) { d->btn2->click(); });
    }

    bool done() const { return m_steps.isEmpty(); }
    int pending() const { return int(m_steps.size()); }

private:
    void tick()
    {
        if (m_steps.isEmpty() || m_busy)
            return;
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        m_busy = true;
        const bool done = m_steps.first()(w);
        if (done)
            m_steps.removeFirst();
        m_busy = false;
    }

    QTimer m_timer;
    QList<std::function<bool(QWidget *)>> m_steps;
    bool m_busy = false;
};

// Closes a modal dialog nobody answers, so a failing test fails instead of
// hanging in the dialog's event loop.
class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(int limitMs = 8000) : m_limitMs(limitMs)
    {
        m_timer.setInterval(200);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::tick);
        m_timer.start();
    }
    // Dialogs it had to close, by class.
    QStringList closed;

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (w != m_seen) {
            m_seen = w;
            m_since.start();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && m_since.elapsed() > m_limitMs) {
            closed << QString::fromLatin1(dialog->metaObject()->className());
            qWarning() << "closing unanswered dialog" << dialog->metaObject()->className();
            dialog->reject();
            m_seen = nullptr;
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
    int m_limitMs;
};

// Client globals on a fresh root below a temporary folder.
inline void ResetClientGlobals(const QString &root)
{
    AppInfo = TAppInfo_vt();
    AppInfo.DbScriptsDir = QStringLiteral(PELLOMAR_DB_DIR);
    FillAppInfo(AppInfo, root, QString());
    CurUser = TUser();
    CurZtm.clear();
    CurZtDir.clear();
    CurZtPath.clear();
    CurZtIni.clear();
    XtszInfo = TXtszInfo();
    AskBeforeClose = true;
}

// A raw session on the server, for the other side of the session-watch tests.
inline bool LoginRaw(TestClient &client, const ServerFixture &server, const QString &folder,
                     const QString &name, const QString &password = QString())
{
    return client.open(server) && client.login(folder, name, password);
}

// The test server's address as the gateway takes it.
inline TConParams LoopbackAddress(const ServerFixture &server)
{
    return TConParams{QStringLiteral("127.0.0.1"), server.port(), server.password()};
}

// Connects the gateway straight to the test server (no dialog) and logs in as
// `name` on the account set in `folder`.
inline Result<void> ConnectAndLogin(TDm1 &dm, const ServerFixture &server, const QString &folder,
                                    const QString &name, const QString &password = QString())
{
    if (auto connected = dm.dmConToServer(LoopbackAddress(server)); !connected)
        return connected;
    SetCurZt(QStringLiteral("账套") + folder, folder);
    return dm.dmDenLuYanZen(name, Md5Str(password));
}
