// The command-line renderer as offices and scripts call it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run render(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PELLOMAR_REPORT_BINARY), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const QString data = QStringLiteral(REPORT_TEST_DATA_DIR);

QStringList noteArgs()
{
    return {data + QStringLiteral("/delivery-note.pmrt"), QStringLiteral("--note"),
            QStringLiteral("--data"), QStringLiteral("主表=") + data + QStringLiteral("/note-header.xml"),
            QStringLiteral("--data"), QStringLiteral("从表=") + data + QStringLiteral("/note-lines.xml"),
            QStringLiteral("--data"), QStringLiteral("系统设置=") + data + QStringLiteral("/settings.xml")};
}

}  // namespace

class ReportRendererTest : public QObject {
    Q_OBJECT

private slots:
    void listsDatasetsFieldsAndFunctions()
    {
        const Run r = render(noteArgs() << QStringLiteral("--list"));
        QCOMPARE(r.code, 0);
        for (const char *expected : {"主表：客户名称、单据编号、业务日期、订单号、备注、经手人", "从表：序号、商品名称",
                                     "空行：序号", "KHMC = 客户名称", "function f数字转大写金额(xx: extended): string;",
                                     "function f最少打印行(): Integer;"})
            QVERIFY2(r.out.contains(QString::fromUtf8(expected)), expected);
    }

    void rendersAndRefusesToOverwrite()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        Run r = render(noteArgs() << QStringLiteral("-o") << pdf);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), pdf);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        text.waitForFinished();
        const QString content = QString::fromUtf8(text.readAll());
        QVERIFY(content.contains(QStringLiteral("壹佰柒拾伍元整")) && content.contains(QStringLiteral("第2页/共2页")));
        const QDateTime written = QFileInfo(pdf).lastModified();

        r = render(noteArgs() << QStringLiteral("-o") << pdf);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("文件已存在")));
        QCOMPARE(QFileInfo(pdf).lastModified(), written);

        r = render(noteArgs() << QStringLiteral("--format") << QStringLiteral("jpeg") << QStringLiteral("-o")
                              << dir.filePath(QStringLiteral("page.jpg")));
        QCOMPARE(r.code, 0);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("page_*.jpg")}).size(), 2);
    }

    void reportsProblemsClearly_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing template") << QStringList{QStringLiteral("/nonexistent.pmrt"), QStringLiteral("--list")} << "载入模板文件失败";
        QTest::newRow("not a packet") << QStringList{data + QStringLiteral("/delivery-note.pmrt"), QStringLiteral("--data"),
                                                     QStringLiteral("主表=") + data + QStringLiteral("/delivery-note.pmrt"), QStringLiteral("--list")}
                                      << "不是数据包";
        QTest::newRow("unknown format") << (noteArgs() << QStringLiteral("-o") << QStringLiteral("/tmp/x.doc")) << "未知的导出格式";
        QTest::newRow("unknown printer") << (noteArgs() << QStringLiteral("--printer") << QStringLiteral("没有这台打印机")) << "没有这台打印机";
    }

    void reportsProblemsClearly()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = render(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_MAIN(ReportRendererTest)
#include "ReportRendererTest.moc"
