// --help and --version of both programs, also on a machine without a display
// (a server box, a terminal over ssh).

#include <QProcess>
#include <QTest>

class ProgramInfoTest : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        const QString server = QStringLiteral(PELLOMAR_SERVER_BINARY);
        const QString client = QStringLiteral(PELLOMAR_CLIENT_BINARY);
        const QString version = QStringLiteral(PELLOMAR_VERSION);
        QTest::newRow("server --version") << server << "--version" << "pellomar-server " + version;
        QTest::newRow("server -v") << server << "-v" << "pellomar-server " + version;
        QTest::newRow("server --help") << server << "--help" << "account-set backup --all";
        QTest::newRow("server --help headless") << server << "--help" << "--headless";
        QTest::newRow("server account-set --help") << server << "account-set --help" << "--keep";
        QTest::newRow("client --version") << client << "--version" << "pellomar-client " + version;
        QTest::newRow("client --help") << client << "--help" << "--server <HOST:PORT>";
        QTest::newRow("client -h") << client << "-h" << "--root <DIR>";
    }

    void answersWithoutDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(program, option.split(QLatin1Char(' ')));
        QVERIFY(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(process.readAllStandardError()));
        QVERIFY2(out.contains(expected), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(ProgramInfoTest)
#include "ProgramInfoTest.moc"
