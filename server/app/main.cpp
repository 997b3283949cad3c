// pellomar-server: the window program, the headless service and the administration
// commands in one executable.

#include "platform/firebird/FbStopSignals.h"
#include "platform/remote/RemoteServerLimits.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/QtPrompter.h"
#include "server/app/AdminRequests.h"
#include "server/app/FrmZck.h"
#include "server/app/ServerCli.h"
#include "server/app/SingleInstance.h"
#include "server/core/ServerRuntime.h"
#include "server/core/ServerSettings.h"
#include "shared/LocalTimeZone.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

namespace {

bool wantsWindow(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--window")))
        return true;
    for (const QString &a : arguments.mid(1)) {
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("--root") &&
            !a.startsWith(QLatin1String("--root=")))
            return false;
    }
    // Without a display (or on the offscreen platform of tests) there is nobody to
    // show a window to: print the usage instead.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

int runWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantoricPellomarServer"));
    QApplication::setApplicationVersion(QStringLiteral(PELLOMAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("pellomar-server"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (!ChineseUi::Install(app))
        QTextStream(stderr)
            << "Qt's Chinese translations (qt6-translations-l10n) are missing; using built-in texts"
            << Qt::endl;

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Root folder (data/, set/)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("Open the window."));
    parser.addOptions({root, window});
    parser.process(app);

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString rootDir = ServerPaths::chooseRoot(parser.value(root), programDir);
    SingleInstance instance(rootDir);
    // A second start brings the first window forward and ends.
    if (instance.SignalRunning())
        return 0;
    if (!instance.Listen()) {
        QTextStream(stderr) << "cannot listen on " << SingleInstance::SocketName(rootDir) << Qt::endl;
        return 1;
    }

    QtPrompter prompter;
    ScopedPrompter scope(prompter);
    ServerRuntime runtime(ServerPaths::forRoot(rootDir), FindDbScriptsDir(programDir));
    QString error;
    if (!runtime.Initialise(&error)) {
        prompter.hint(error);
        return 1;
    }
    int code = 0;
    {
        TFrmZck_qelvanu_201106151522 window(runtime);
        // The command line's create/backup/list run here; the grid shows a new account set.
        instance.SetRequestHandler(AdminRequests::Marker(), [&runtime, &window](const QByteArray &line) {
            const QByteArray answer = AdminRequests::Handle(runtime, line);
            window.ReloadList();
            return answer;
        });
        QObject::connect(&instance, &SingleInstance::showRequested, &window,
                         &TFrmZck_qelvanu_201106151522::ShowCentred);
        // Ended by the system (logout, kill): no question, but a clean stop.
        FbStopSignals::WatchStopSignals(&window, [&window] { window.Terminate(); });
        window.ShowCentred();
        code = app.exec();
        instance.SetRequestHandler({}, {});
    }
    runtime.Shutdown();
    return code;
}

} // namespace

// PELLOMAR_VERSION comes from packaging/CMakeLists.txt.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool admin = IsAdminCommand(arguments);
    PinLocalTimeZone(); // before any thread
    // The service modes read the stop signals in the event loop; this must happen
    // before any thread exists. The short administration commands keep Ctrl+C.
    if (!admin) {
        FbStopSignals::BlockStopSignals();
        // Every connection costs a descriptor: take what the system allows.
        raiseDescriptorLimit();
    }
    if (!admin && wantsWindow(arguments))
        return runWindow(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellomar-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLOMAR_VERSION));
    arguments = QCoreApplication::arguments();
    if (admin)
        return RunAdminCommand(arguments);
    return RunHeadless(arguments);
}
