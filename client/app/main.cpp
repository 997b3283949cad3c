#include "client/app/AdminWindows.h"
#include "client/app/ChildWindows.h"
#include "client/app/StatisticsWindows.h"
#include "client/app/ZuCuangKou.h"
#include "client/core/ClientGlobals.h"
#include "client/core/ClientLook.h"
#include "client/core/ClientSession.h"
#include "client/documents/CangYonCiGuanLi.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/printing/DaYinXuLie.h"
#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbStopSignals.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/QtPrompter.h"
#include "shared/Ini.h"
#include "shared/Net.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

struct ClientOptions {
    QCommandLineOption root{QStringLiteral("root"), QStringLiteral("Root folder (data/, set/)."),
                            QStringLiteral("DIR")};
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("Server address to offer in the connection dialog."),
                              QStringLiteral("HOST:PORT")};
};

void describe(QCommandLineParser &parser, const ClientOptions &options)
{
    parser.setApplicationDescription(QStringLiteral(
        "Pellomar client.\n"
        "The root folder holds data/ (one folder per account set), set/ (Set.Ini, Log.txt) and\n"
        "defzt/; default: the program's folder when it holds db/ and is writable, else\n"
        "~/.local/share/pellomar-client (PELLOMAR_CLIENT_ROOT overrides). The server address is\n"
        "asked for at every start; --server fills in the address the dialog offers."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.root, options.server});
}

// --help and --version answer without a display.
bool onlyAsksForInformation(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // PELLOMAR_VERSION comes from packaging/CMakeLists.txt.
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLOMAR_VERSION));
    const ClientOptions options;
    if (onlyAsksForInformation(argc, argv)) {
        QCoreApplication info(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pellomar-client"));
        QCommandLineParser parser;
        describe(parser, options);
        parser.process(info); // prints and exits
        return 0;
    }

    // Before QApplication starts any thread: SIGTERM at logout must end the client,
    // and the Firebird library's own handlers would swallow it.
    FbStopSignals::BlockStopSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantoricPellomar"));
    QApplication::setDesktopFileName(QStringLiteral("pellomar-client"));
    QApplication::setWindowIcon(ClientIcon());
    if (!ChineseUi::Install(app))
        fprintf(stderr,
                "Qt's Chinese translations (qt6-translations-l10n) are missing; using built-in texts\n");

    QCommandLineParser parser;
    describe(parser, options);
    parser.process(app);
    const QCommandLineOption &root = options.root;
    const QCommandLineOption &server = options.server;

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString rootDir = ChooseClientRoot(parser.value(root), programDir);
    QDir().mkpath(rootDir);
    AppInfo.DbScriptsDir = FindClientDbScripts(programDir);
    // Before the first database call: lock files below our own root.
    FbEnvironment::setLockFolder(QDir(rootDir).absoluteFilePath(QStringLiteral("lock")));

    if (parser.isSet(server)) {
        const QString value = parser.value(server);
        const int colon = value.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port <= 0 || port > 65535) {
            fprintf(stderr, "--server: HOST:PORT expected\n");
            return 2;
        }
        const QString host = value.left(colon);
        const QString ini = QDir(rootDir).absoluteFilePath(QStringLiteral("set/Set.Ini"));
        QDir().mkpath(QFileInfo(ini).absolutePath());
        IniWriteInt(ClientIni::KindKey, ClientIni::ServerSection, IsIpStr(host) ? 0 : 1, ini);
        IniWriteStr(ClientIni::HostKey, ClientIni::ServerSection, host, ini);
        IniWriteInt(ClientIni::PortKey, ClientIni::ServerSection, port, ini);
    }

    QtPrompter prompter;
    Prompter::install(&prompter);

    ClientWindows::RegisterChild(QStringLiteral("N27"), TChildWindowClass::Of<TFrmSonHuoDanGuanLi>());
    ClientWindows::RegisterWordList([](QWidget *owner, const TWordListArgs &list) {
        OpenCangYonCiGuanLi(owner, list.TableName, list.Caption, list.Query, list.ColumnSet);
    });
    RegisterAdminWindows();
    DaYinXuLie::Register();
    RegisterStatisticsWindows();

    int code = 0;
    {
        TClientSession session;
        TFrmZuCuangKou window(session, rootDir);
        // Leaves every event loop, open dialogs included; nothing is asked.
        FbStopSignals::WatchStopSignals(&app, [] { QCoreApplication::exit(0); });
        window.showMaximized();
        code = app.exec();
    }
    Prompter::install(nullptr);
    FbEnvironment::shutdown();
    return code;
}
