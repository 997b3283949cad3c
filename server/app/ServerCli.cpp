#include "server/app/ServerCli.h"

#include "server/app/AdminRequests.h"
#include "server/app/CliPrompter.h"
#include "server/app/SingleInstance.h"
#include "server/core/AccountSetBackup.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerRuntime.h"
#include "server/core/ServerSettings.h"
#include "platform/firebird/FbStopSignals.h"
#include "server/core/ZtAdmin.h"
#include "shared/Messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QCommandLineOption rootOption()
{
    return {QStringLiteral("root"), QStringLiteral("Root folder (data/, set/)."), QStringLiteral("DIR")};
}

std::unique_ptr<ServerRuntime> makeRuntime(const QString &rootValue, QString &root)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    root = ServerPaths::chooseRoot(rootValue, programDir);
    return std::make_unique<ServerRuntime>(ServerPaths::forRoot(root), FindDbScriptsDir(programDir));
}

// Create, backup and list while a server runs on the root: the running server does
// them, asked over its local socket with the administration password.
int forwardToRunningServer(const QString &rootDir, const QString &action, QStringList args,
                           const QString &remark, bool assumeYes)
{
    CliPrompter prompter(assumeYes);
    ScopedPrompter scope(prompter);
    AdminRequests::Request request{action, args, remark, QString(), assumeYes};
    if (!InputText(QStringLiteral("请输入管理密码(默认密码为“583”)："), request.password, QLatin1Char('*')))
        return 1;
    if (action == QLatin1String("backup")) {
        // The server works in its own folder: the file name must not depend on ours.
        request.args[1] = ZtAdmin::WithBackupExtension(QDir::current().absoluteFilePath(args.at(1)));
        if (QFileInfo::exists(request.args[1]) && !assumeYes)
            request.yes = MsgYesNo(QStringLiteral("文件已存在，确认覆盖目标文件吗？"));
    }
    AdminRequests::Answer answer;
    if (!AdminRequests::Send(rootDir, request, answer)) {
        err() << QStringLiteral("同一根文件夹的服务端没有应答：") << rootDir << Qt::endl;
        return 1;
    }
    for (const QString &message : std::as_const(answer.messages))
        err() << message << Qt::endl;
    QTextStream(stdout) << answer.output << Qt::flush;
    return answer.ok ? 0 : 1;
}

} // namespace

QString ServerUsage()
{
    return QStringLiteral(
        "Pellomar server.\n"
        "  pellomar-server [--root DIR] [--window]\n"
        "      the window program (needs a display; --window forces it).\n"
        "  pellomar-server --headless [--root DIR] [--port N]\n"
        "      runs the remote-method service without a window until SIGINT/SIGTERM.\n"
        "  pellomar-server --create-account-set NAME FOLDER [--remark TEXT] [--root DIR]\n"
        "      creates an account set (folder: letters a-z and digits) and exits.\n"
        "  pellomar-server account-set list [--root DIR]\n"
        "  pellomar-server account-set create NAME FOLDER [--remark TEXT] [--root DIR]\n"
        "  pellomar-server account-set delete|backup|restore FOLDER|NAME [FILE] [--yes] [--root DIR]\n"
        "  pellomar-server admin-password [--root DIR]\n"
        "      account-set administration; the administration password and other answers are\n"
        "      read from stdin, one a line; --yes answers every question Yes. While a server runs\n"
        "      on the same root, create, backup and list are done by that server (asked over its\n"
        "      local socket, with the administration password); delete and restore are refused.\n"
        "  pellomar-server account-set backup --all [--folder DIR] [--keep N] [--root DIR]\n"
        "      backs up every account set into the backup folder of set/Set.Ini (or DIR), checks\n"
        "      each backup by restoring it into a scratch database, and keeps the newest N per\n"
        "      account set (for cron; asks nothing; exit code 1 when any backup failed).\n"
        "  pellomar-server --help | --version\n"
        "The root folder holds data/ and set/; default: the program's folder when it holds db/\n"
        "and is writable, else ~/.local/share/pellomar-server (PELLOMAR_SERVER_ROOT overrides);\n"
        "the system service uses /var/lib/pellomar-server. Schema scripts are read from db/\n"
        "beside the program, else from PELLOMAR_DB_DIR, else from /usr/share/pellomar/db.\n"
        "Daily backups while the server runs: section [DingShiBeiFen] of set/Set.Ini\n"
        "(ShiJian=hh:mm, WenJianJia=folder, BaoLiuShu=count); see pellomar-server(1).");
}

bool IsAdminCommand(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--root") || a == QLatin1String("--remark") ||
            a == QLatin1String("--folder") || a == QLatin1String("--keep")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            continue;
        return a == QLatin1String("account-set") || a == QLatin1String("admin-password");
    }
    return false;
}

int RunHeadless(const QStringList &arguments)
{
    QCoreApplication &app = *QCoreApplication::instance();
    QCommandLineParser parser;
    parser.setApplicationDescription(ServerUsage());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run the service without a window."));
    const QCommandLineOption root = rootOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Service port instead of set/Set.Ini DataPort."),
                                  QStringLiteral("N"));
    const QCommandLineOption create(QStringLiteral("create-account-set"),
                                    QStringLiteral("Create the account set NAME in FOLDER and exit."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption remark(QStringLiteral("remark"),
                                    QStringLiteral("Remark of the new account set."), QStringLiteral("TEXT"));
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("Open the window."));
    parser.addOptions({headless, root, port, create, remark, window});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Folder of the new account set."),
                                 QStringLiteral("[FOLDER]"));
    parser.process(arguments);

    if (!parser.isSet(headless) && !parser.isSet(create)) {
        err() << parser.helpText();
        err().flush();
        return 2;
    }

    QString rootDir;
    auto runtime = makeRuntime(parser.value(root), rootDir);
    // The databases of a root are used by one program at a time.
    SingleInstance instance(rootDir);
    if (!instance.Listen()) {
        err() << QStringLiteral("同一根文件夹已有服务端在运行：") << rootDir << Qt::endl;
        return 1;
    }
    QString error;
    if (!runtime->Initialise(&error)) {
        err() << error << Qt::endl;
        return 1;
    }
    instance.SetRequestHandler(AdminRequests::Marker(), [&runtime](const QByteArray &line) {
        return AdminRequests::Handle(*runtime, line);
    });

    if (parser.isSet(create)) {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1) {
            err() << "--create-account-set NAME FOLDER: one FOLDER expected" << Qt::endl;
            runtime->Shutdown();
            return 2;
        }
        const TZangTaoResult result =
            runtime->CreateZangTao(parser.value(create), args.first(), parser.value(remark));
        err() << result.message;
        if (result.errorNo != 0)
            err() << QStringLiteral("错误号为：") << result.errorNo << ' ' << result.detail;
        err() << Qt::endl;
        runtime->Shutdown();
        return result.ok ? 0 : 1;
    }

    if (parser.isSet(port)) {
        int value = 0;
        if (!ServerSettings::ParsePort(parser.value(port), value) &&
            parser.value(port).trimmed() != QLatin1String("0")) {
            err() << "--port: a whole number 0..65535 expected" << Qt::endl;
            runtime->Shutdown();
            return 2;
        }
        runtime->SetPortOverride(quint16(value));
    }
    if (!FbStopSignals::WatchStopSignals(&app, [&app] { app.quit(); })) {
        err() << "cannot install signal handlers" << Qt::endl;
        runtime->Shutdown();
        return 1;
    }
    if (!runtime->StartService(&error)) {
        err() << QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：") << error << Qt::endl;
        runtime->Shutdown();
        return 1;
    }
    // Tests and scripts read the bound port from here (useful with --port 0).
    QTextStream(stdout) << "listening on port " << runtime->ServicePort() << Qt::endl;
    const BackupPlan plan = BackupPlan::Read(runtime->Paths());
    if (plan.time.isValid())
        err() << "daily backups at " << plan.time.toString(QStringLiteral("HH:mm")) << " into " << plan.folder
              << ", keeping " << qMax(1, plan.keep) << " of each account set" << Qt::endl;
    else
        err() << "no daily backups (set/Set.Ini, section DingShiBeiFen)" << Qt::endl;

    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, &app, [&runtime] { runtime->AdvanceMinute(); });
    minute.start(60000);

    const int code = app.exec();
    runtime->Shutdown();
    err() << "stopped" << Qt::endl;
    return code;
}

int RunAdminCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(ServerUsage());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption root = rootOption();
    const QCommandLineOption remark(QStringLiteral("remark"),
                                    QStringLiteral("Remark of the new account set."), QStringLiteral("TEXT"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Answer every question Yes."));
    const QCommandLineOption allOption(QStringLiteral("all"),
                                       QStringLiteral("backup: every account set, unattended."));
    const QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("backup --all: backup folder instead of the setting."),
        QStringLiteral("DIR"));
    const QCommandLineOption keepOption(QStringLiteral("keep"),
                                        QStringLiteral("backup --all: backups kept per account set."),
                                        QStringLiteral("N"));
    parser.addOptions({root, remark, yes, allOption, folderOption, keepOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("account-set or admin-password."));
    parser.process(arguments);

    QStringList args = parser.positionalArguments();
    const QString command = args.takeFirst();
    const QString action =
        command == QLatin1String("account-set") && !args.isEmpty() ? args.takeFirst() : QString();
    const auto usage = [] {
        err() << ServerUsage() << Qt::endl;
        return 2;
    };
    const QMap<QString, int> argCount{{QStringLiteral("list"), 0},
                                      {QStringLiteral("create"), 2},
                                      {QStringLiteral("delete"), 1},
                                      {QStringLiteral("backup"), 2},
                                      {QStringLiteral("restore"), 2}};
    const bool backupAll = action == QLatin1String("backup") && parser.isSet(allOption);
    int keepCount = 0;
    if (parser.isSet(keepOption)) {
        bool ok = false;
        keepCount = parser.value(keepOption).toInt(&ok);
        if (!ok || keepCount < 1) {
            err() << "--keep: a whole number from 1 up expected" << Qt::endl;
            return 2;
        }
    }
    if (command == QLatin1String("admin-password")) {
        if (!args.isEmpty())
            return usage();
    } else if (backupAll) {
        if (!args.isEmpty())
            return usage();
    } else if (parser.isSet(allOption) || parser.isSet(folderOption) || parser.isSet(keepOption)) {
        return usage();
    } else if (!argCount.contains(action) || argCount.value(action) != args.size()) {
        return usage();
    }

    QString rootDir;
    auto runtime = makeRuntime(parser.value(root), rootDir);
    // The engine opens a database for one process only: while a server runs on this
    // root its databases are out of reach, and touching them would hold it up.
    SingleInstance other(rootDir);
    if (other.OtherRunning()) {
        if (AdminRequests::IsForwardable(action))
            return forwardToRunningServer(rootDir, action, args, parser.value(remark), parser.isSet(yes));
        if (action == QLatin1String("delete"))
            err() << QStringLiteral(
                "此操作必须先停止服务器工作，无客户端连接的情况下进行操作！在“状态”标签停止服务器。");
        else if (action == QLatin1String("restore"))
            err() << QStringLiteral("此操作必须先停止服务器工作！在“状态”标签停止服务器。");
        else
            err() << QStringLiteral("同一根文件夹已有服务端在运行，请先停止它：") << rootDir;
        err() << Qt::endl;
        return 1;
    }
    // Holding the name keeps a server from starting on this root meanwhile.
    other.Listen();
    QString error;
    if (!runtime->Initialise(&error)) {
        err() << error << Qt::endl;
        return 1;
    }
    if (backupAll) {
        // Unattended, for cron: whoever may run this on the root can read its files anyway,
        // so no administration password is asked.
        const BackupPlan plan = BackupPlan::Read(runtime->Paths());
        AccountSetBackup backup(runtime->Paths(), runtime->Settings().DatabaseLogin(),
                                parser.isSet(folderOption) ? QDir(parser.value(folderOption)).absolutePath()
                                                           : plan.folder,
                                parser.isSet(keepOption) ? keepCount : plan.keep);
        QList<BackupOutcome> outcomes;
        const bool ok = backup.RunAll(QDateTime::currentDateTime(), &outcomes);
        if (ok && outcomes.isEmpty())
            err() << QStringLiteral("没有可供操作的账套！") << Qt::endl;
        runtime->Shutdown();
        return ok ? 0 : 1;
    }
    CliPrompter prompter(parser.isSet(yes));
    ScopedPrompter scope(prompter);
    int code = 1;
    {
        RegistryConnection registry(QDir(runtime->Paths().dataDir).filePath(QStringLiteral("main.mdb")),
                                    runtime->Settings().DatabaseLogin());
        if (!registry.open(&error)) {
            err() << QStringLiteral("连接账套数据库失败!") << error << Qt::endl;
            runtime->Shutdown();
            return 1;
        }
        ZtAdmin admin(*runtime, registry);
        const auto row = [&]() -> std::optional<ZtRow> {
            try {
                auto found = admin.Find(args.value(0));
                if (!found)
                    err() << QStringLiteral("找不到账套：") << args.value(0) << Qt::endl;
                return found;
            } catch (const std::exception &e) {
                err() << QStringLiteral("取得账套列表失败！") << QString::fromUtf8(e.what()) << Qt::endl;
                return std::nullopt;
            }
        };
        const QString file = args.value(1);
        ZtFileChooser files;
        files.saveFile = [&](const QString &, const QString &, const QString &) { return file; };
        files.openFile = [&](const QString &, const QString &) { return file; };

        bool ok = false;
        if (command == QLatin1String("admin-password")) {
            ok = admin.ChangePassword();
        } else if (action == QLatin1String("list")) {
            try {
                QTextStream(stdout) << AdminRequests::ListText(admin.List()) << Qt::flush;
                ok = true;
            } catch (const std::exception &e) {
                err() << QStringLiteral("取得账套列表失败！") << QString::fromUtf8(e.what()) << Qt::endl;
            }
        } else if (action == QLatin1String("create")) {
            ok = admin.Create([&](QString &name, QString &folder, QString &text) {
                name = args.at(0);
                folder = args.at(1);
                text = parser.value(remark);
                return true;
            });
        } else if (action == QLatin1String("delete")) {
            ok = admin.Delete(row());
        } else if (action == QLatin1String("backup")) {
            ok = admin.Backup(row(), files);
        } else if (action == QLatin1String("restore")) {
            ok = admin.Restore(row(), files);
        }
        code = ok ? 0 : 1;
    }
    runtime->Shutdown();
    return code;
}
