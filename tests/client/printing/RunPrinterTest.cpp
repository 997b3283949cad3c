// The printer scripts/run sets up on a machine without one: a private cupsd with the
// queue "PDF打印机" that writes every job as a PDF file into a folder.

#include "platform/report/ReportLayouter.h"
#include "platform/report/ReportPrinter.h"
#include "tests/support/PrivateCups.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

class RunPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void jobsLandAsPdfFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString script = QStringLiteral(PELLOMAR_SOURCE_DIR "/scripts/private-cups");
        const QString state = dir.filePath(QStringLiteral("cups"));
        const QString printed = dir.filePath(QStringLiteral("printed"));
        QProcess start;
        start.start(script, {QStringLiteral("start"), state, printed});
        QVERIFY(start.waitForFinished(60000));
        QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
        const QString socket = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
        QCOMPARE(socket, state + QStringLiteral("/cups.sock"));
        cupsSetServer(QFile::encodeName(socket).constData());

        const QString queue = QStringLiteral("PDF打印机");
        QVERIFY(PrivateCups::waitFor([&] { return ReportPrinter::printerNames().contains(queue); }));
        QCOMPARE(ReportPrinter::defaultPrinterName(), queue);

        ReportTemplate report;
        ReportBand band;
        band.type = ReportBandType::ReportTitle;
        ReportObject text;
        text.geometry = QRect(0, 0, 1000, 80);
        text.text = QStringLiteral("打印到文件夹");
        band.objects = {text};
        report.bands = {band};
        RenderedDocument doc = ReportLayouter::layout(report, ReportDataSources());
        doc.title = QStringLiteral("送货单/测试");
        QVERIFY(ReportPrinter::print(doc, queue).accepted);
        QStringList files;
        QVERIFY(PrivateCups::waitFor([&] {
            files = QDir(printed).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            return !files.isEmpty();
        }));
        QVERIFY2(files.first().endsWith(QStringLiteral("送货单_测试.pdf")), qPrintable(files.first()));
        QVERIFY(PrivateCups::run(QStringLiteral("pdftotext"),
                                 {printed + QLatin1Char('/') + files.first(), QStringLiteral("-")})
                    .contains(QStringLiteral("打印到文件夹")));

        QProcess stop;
        stop.start(script, {QStringLiteral("stop"), state});
        QVERIFY(stop.waitForFinished(30000));
        QCOMPARE(stop.exitCode(), 0);
        QVERIFY(!QFile::exists(state + QStringLiteral("/cupsd.pid")));
    }
};

QTEST_MAIN(RunPrinterTest)
#include "RunPrinterTest.moc"
