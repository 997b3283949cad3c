// Printing through a real CUPS queue: a private cupsd in a temporary folder whose queue
// copies each job's file into that folder, so the test reads what the printer would get.
#include "tests/platform/report/ReportTestData.h"
#include "tests/support/PrivateCups.h"

#include "platform/report/ReportPrinter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPrintDialog>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cups/cups.h>

#include <csignal>
#include <sys/prctl.h>

using namespace ReportTestData;

namespace {

QString run(const QString &program, const QStringList &args)
{
    return PrivateCups::run(program, args);
}

// Page size from pdfinfo, in points.
QSizeF pageSize(const QString &info)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Qt hands the print system whole points (241 mm = 683.15 pt goes as 683 pt): within half a point.
bool closeTo(const QSizeF &actual, const QSizeF &millimetres)
{
    const QSizeF points = millimetres * 72.0 / 25.4;
    return qAbs(actual.width() - points.width()) <= 0.5 && qAbs(actual.height() - points.height()) <= 0.5;
}

// A4 page with a 100 mm line from 20 mm to 120 mm, 30 mm below the top, and a label.
ReportTemplate rulerTemplate()
{
    ReportTemplate t;
    ReportBand band;
    band.type = ReportBandType::ReportTitle;
    band.height = 400;
    ReportObject line;
    line.kind = ReportObjectKind::Line;
    line.geometry = QRect(100, 200, 1000, 0);
    line.frame.width = 5;
    ReportObject label;
    label.geometry = QRect(100, 250, 1000, 80);
    label.text = QStringLiteral("一百毫米标尺");
    band.objects = {line, label};
    t.bands = {band};
    return t;
}

} // namespace

class ReportPrintTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PrivateCups m_cups;
    QString m_jobs;
    const QString m_queue = QStringLiteral("PellomarTest");

    QStringList jobFiles() const { return m_cups.jobFiles(); }

    QString nextJob(int before, QString *copies) { return m_cups.nextJob(before, copies); }

private slots:
    void noPrinterInstalledIsReported()
    {
        // A CUPS server address where nobody listens: no printers.
        QVERIFY(m_dir.isValid());
        cupsSetServer(QFile::encodeName(m_dir.filePath(QStringLiteral("nobody.sock"))).constData());
        QVERIFY(!ReportPrinter::hasPrinters());
        const ReportPrintResult r = ReportPrinter::print(RenderedDocument(), QString());
        QVERIFY(!r.accepted);
        QCOMPARE(r.error, QStringLiteral("您电脑中没有安装打印机！"));
    }

    void startPrivateCups()
    {
        QString error;
        QVERIFY2(m_cups.start(m_queue, &error), qPrintable(error));
        m_jobs = m_cups.jobsDir();
        QVERIFY(ReportPrinter::printerNames().contains(m_queue));
        QVERIFY(ReportPrinter::hasPrinters());
    }

    void printsNoteByNameWithCopiesAndPageRange()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 14, 10);
        const RenderedDocument doc = ReportLayouter::layout(deliveryNoteTemplate(), data);
        QCOMPARE(doc.pageCount(), 2);

        const int before = int(jobFiles().size());
        const ReportPrintResult all = ReportPrinter::print(doc, m_queue);
        QVERIFY2(all.accepted, qPrintable(all.error));
        QString copies;
        const QString pdf = nextJob(before, &copies);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote the job");
        QCOMPARE(copies, QStringLiteral("1"));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        QVERIFY2(closeTo(pageSize(info), QSizeF(241, 140)), qPrintable(info));
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char *expected : {"佩洛玛商贸送货单", "华南五金贸易有限公司", "不锈钢螺丝14号",
                                     "壹佰柒拾伍元整", "第1页/共2页", "第2页/共2页"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

        ReportPrinter::Options options;
        options.copies = 2;
        options.pageRanges = {{2, 2}};
        const int before2 = int(jobFiles().size());
        const ReportPrintResult second = ReportPrinter::print(doc, m_queue, options);
        QVERIFY2(second.accepted, qPrintable(second.error));
        const QString pdf2 = nextJob(before2, &copies);
        QVERIFY(!pdf2.isEmpty());
        QCOMPARE(copies, QStringLiteral("2"));
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf2})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString text2 = run(QStringLiteral("pdftotext"), {pdf2, QStringLiteral("-")});
        QVERIFY(text2.contains(QStringLiteral("第2页/共2页")) && !text2.contains(QStringLiteral("第1页")));
    }

    void hundredMillimetresStayHundredMillimetres()
    {
        ReportDataSources data;
        const RenderedDocument doc = ReportLayouter::layout(rulerTemplate(), data);
        const int before = int(jobFiles().size());
        QVERIFY(ReportPrinter::print(doc, m_queue).accepted);
        QString copies;
        const QString pdf = nextJob(before, &copies);
        QVERIFY(!pdf.isEmpty());
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(closeTo(pageSize(info), QSizeF(210, 297)), qPrintable(info));
        // Rasterised at 10 dots per millimetre the line must run from x = 200 to 1200 at y = 300.
        const QString png = m_dir.filePath(QStringLiteral("ruler"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
        const QImage image(png + QStringLiteral(".png"));
        QVERIFY2(qAbs(image.width() - 2100) <= 2 && qAbs(image.height() - 2970) <= 2, "A4 at 10 dots per mm");
        int first = -1, last = -1, rowsWithInk = 0;
        for (int y = 290; y <= 310; ++y) {
            bool ink = false;
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 100) {
                    ink = true;
                    if (first < 0 || x < first)
                        first = x;
                    last = qMax(last, x);
                }
            }
            rowsWithInk += ink;
        }
        QVERIFY2(qAbs(first - 200) <= 2 && qAbs(last - 1199) <= 2,
                 qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
        QVERIFY2(rowsWithInk >= 4 && rowsWithInk <= 7,
                 qPrintable(QString::number(rowsWithInk))); // 0.5 mm thick
        QVERIFY(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("一百毫米标尺")));
    }

    void printDialogChoicesAreHonoured()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 14, 10);
        const RenderedDocument doc = ReportLayouter::layout(deliveryNoteTemplate(), data);
        // The user picks pages 2 to 2 and three copies in the dialog.
        bool driven = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog || driven)
                return;
            auto *range = dialog->findChild<QRadioButton *>(QStringLiteral("printRange"));
            auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
            auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
            auto *copies = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
            if (range && from && to && copies) {
                range->setChecked(true);
                to->setValue(2);
                from->setValue(2);
                copies->setValue(3);
                driven = true;
            }
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll.start(100);
        const int before = int(jobFiles().size());
        const ReportPrintResult printed = ReportPrinter::printWithDialog(doc, nullptr, m_queue);
        QVERIFY(driven);
        QVERIFY2(printed.accepted, qPrintable(printed.error));
        QString copies;
        const QString pdf = nextJob(before, &copies);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(copies, QStringLiteral("3"));
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("第2页/共2页")) && !text.contains(QStringLiteral("第1页")),
                 qPrintable(text));

        // Cancelling the dialog prints nothing.
        QObject::disconnect(&poll, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                dialog->reject();
            }
        });
        poll.start(100);
        const int before2 = int(jobFiles().size());
        const ReportPrintResult cancelled = ReportPrinter::printWithDialog(doc, nullptr, m_queue);
        QVERIFY(cancelled.cancelled && !cancelled.accepted);
        QTest::qWait(500);
        QCOMPARE(int(jobFiles().size()), before2);
    }

    void unknownPrinterIsAnError()
    {
        const ReportPrintResult r =
            ReportPrinter::print(RenderedDocument(), QStringLiteral("没有这台打印机"));
        QVERIFY(!r.accepted);
        QVERIFY(r.error.contains(QStringLiteral("没有这台打印机")));
    }

    void cleanupTestCase() { m_cups.stop(); }
};

QTEST_MAIN(ReportPrintTest)
#include "ReportPrintTest.moc"
