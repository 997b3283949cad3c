// Where the programs look for their root folder and schema scripts: beside the
// program in a build, in /usr/share/pellomar/db when installed, and never with
// data written into /usr/bin, even when root runs an installed program.

#include "client/core/ClientGlobals.h"
#include "server/core/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class InstalledLayoutTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString makeTree(const QString &name, const QString &scriptsFolder)
    {
        const QString base = m_dir.filePath(name);
        QDir().mkpath(base + QStringLiteral("/bin"));
        if (!scriptsFolder.isEmpty()) {
            QDir().mkpath(base + QLatin1Char('/') + scriptsFolder);
            for (const char *script : {"registry.sql", "account-set.sql", "template-cache.sql"}) {
                QFile file(base + QLatin1Char('/') + scriptsFolder + QLatin1Char('/') +
                           QLatin1String(script));
                file.open(QIODevice::WriteOnly);
            }
        }
        return base + QStringLiteral("/bin");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qunsetenv("PELLOMAR_SERVER_ROOT");
        qunsetenv("PELLOMAR_CLIENT_ROOT");
        qunsetenv("PELLOMAR_DB_DIR");
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("scriptsFolder"); // relative to the tree, beside bin/
        QTest::addColumn<bool>("programFolderIsRoot");
        QTest::addColumn<QString>("scripts"); // relative to the tree
        QTest::newRow("build: bin/db") << "bin/db" << true << "bin/db";
        QTest::newRow("installed: share/pellomar/db") << "share/pellomar/db" << false << "share/pellomar/db";
        QTest::newRow("no scripts") << "" << false << "";
    }

    void layouts()
    {
        QFETCH(QString, scriptsFolder);
        QFETCH(bool, programFolderIsRoot);
        QFETCH(QString, scripts);
        const QString programDir =
            makeTree(QString::fromLatin1(QTest::currentDataTag()).left(5), scriptsFolder);
        const QString tree = QDir::cleanPath(programDir + QStringLiteral("/.."));
        const QString expectedScripts = scripts.isEmpty() ? QString() : tree + QLatin1Char('/') + scripts;

        QCOMPARE(QDir::cleanPath(FindDbScriptsDir(programDir)), QDir::cleanPath(expectedScripts));
        QCOMPARE(QDir::cleanPath(FindClientDbScripts(programDir)), QDir::cleanPath(expectedScripts));
        QCOMPARE(ServerPaths::chooseRoot(QString(), programDir),
                 programFolderIsRoot ? programDir
                                     : QDir::homePath() + QStringLiteral("/.local/share/pellomar-server"));
        QCOMPARE(ChooseClientRoot(QString(), programDir),
                 programFolderIsRoot ? programDir
                                     : QDir::homePath() + QStringLiteral("/.local/share/pellomar-client"));
        // --root always wins.
        QCOMPARE(ServerPaths::chooseRoot(QStringLiteral("/srv/x"), programDir), QStringLiteral("/srv/x"));
    }
};

QTEST_GUILESS_MAIN(InstalledLayoutTest)
#include "InstalledLayoutTest.moc"
