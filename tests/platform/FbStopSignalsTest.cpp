// SIGTERM must reach the program's own stop path even after the Firebird library
// has installed its handlers, and must not shut the engine down under it.

#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbStopSignals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int fail(const char *what)
{
    fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!FbStopSignals::BlockStopSignals())
        return fail("signals not blocked");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    FbEnvironment::setLockFolder(dir.filePath(QStringLiteral("lock")));

    int code = 0;
    {
        // The first attachment loads the engine, which installs its SIGINT/SIGTERM handlers.
        FbAttachment db = FbAttachment::create(dir.filePath(QStringLiteral("s.fdb")));
        db.execute(QStringLiteral("create table t (id integer)"));

        int stops = 0;
        if (!FbStopSignals::WatchStopSignals(&app, [&stops] {
                ++stops;
                QCoreApplication::exit(0);
            }))
            return fail("signals not watched");
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
        if (app.exec() != 0)
            return fail("SIGTERM never reached the event loop");
        if (stops != 1)
            return fail("stop callback not run once");
        // The engine is still ours: the attachment works after the signal.
        try {
            db.execute(QStringLiteral("insert into t (id) values (1)"));
        } catch (const std::exception &e) {
            fprintf(stderr, "%s\n", e.what());
            code = fail("the engine was shut down by the signal");
        }
        db.close();
    }
    FbEnvironment::shutdown();
    if (code == 0)
        printf("PASS\n");
    return code;
}
