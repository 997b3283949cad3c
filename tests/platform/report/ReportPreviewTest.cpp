#include "tests/platform/report/ReportTestData.h"

#include "platform/report/ReportExportDialog.h"
#include "platform/report/ReportPreview.h"

#include <QComboBox>
#include <QImageReader>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTestData;

class ReportPreviewTest : public QObject {
    Q_OBJECT

private:
    RenderedDocument m_doc;

    static int inkIn(const QImage &image, const QRect &area)
    {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                dark += qGray(image.pixel(x, y)) < 110;
        return dark;
    }

private slots:
    void initTestCase()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 14, 10);
        m_doc = ReportLayouter::layout(deliveryNoteTemplate(), data);
        QCOMPARE(m_doc.pageCount(), 2);
    }

    void zoomNavigationAndScreenshots()
    {
        ReportPreview preview;
        preview.resize(1100, 800);
        preview.setDocument(m_doc);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(preview.zoom(), 1.0);

        auto *zoomList = preview.findChild<QComboBox *>();
        auto *pageBox = preview.findChild<QSpinBox *>();
        QVERIFY(zoomList && pageBox);
        QCOMPARE(zoomList->count(), 11);
        QCOMPARE(zoomList->currentText(), QStringLiteral("100%"));

        // 100 %: a 241 mm page is 241 / 25.4 × the screen's dots per inch wide.
        const QImage full = preview.grab().toImage();
        const QString shots = qEnvironmentVariable("PELLOMAR_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            full.save(shots + QStringLiteral("/preview-100.png"));
        QVERIFY2(inkIn(full, QRect(50, 80, 900, 300)) > 200, "text and frames are drawn at 100 %");

        // The list chooses 50 %; Ctrl+wheel and keys change it; 10 % and 500 % are the ends.
        zoomList->setCurrentIndex(2);
        emit zoomList->activated(2);
        QCOMPARE(preview.zoom(), 0.5);
        const QImage half = preview.grab().toImage();
        if (!shots.isEmpty())
            half.save(shots + QStringLiteral("/preview-50.png"));
        preview.setZoom(0.01);
        QCOMPARE(preview.zoom(), 0.1);
        preview.setZoom(9);
        QCOMPARE(preview.zoom(), 5.0);
        preview.setZoom(0.5);
        QWheelEvent wheel(QPointF(200, 200), preview.mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview.view()->viewport(), &wheel);
        QCOMPARE(preview.zoom(), 0.625);
        QCOMPARE(zoomList->placeholderText(), QStringLiteral("63%"));

        // Pages: keys, the page box, fit width and whole page.
        preview.setZoom(1.0);
        QTest::keyClick(preview.view(), Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(pageBox->value(), 2);
        QTest::keyClick(preview.view(), Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 0);
        pageBox->setValue(2);
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(preview.view()->verticalScrollBar()->value() > 0);
        zoomList->setCurrentIndex(9);
        emit zoomList->activated(9); // 适合宽度
        const double fitWidth = preview.zoom();
        QVERIFY(qAbs(241 / 25.4 * preview.view()->logicalDpiX() * fitWidth -
                     (preview.view()->viewport()->width() - 24)) < 2);
        zoomList->setCurrentIndex(10);
        emit zoomList->activated(10); // 整页
        QVERIFY(preview.zoom() <= fitWidth + 1e-9);
        QVERIFY(140 / 25.4 * preview.view()->logicalDpiY() * preview.zoom() <=
                preview.view()->viewport()->height());
    }

    void emptyDocumentShowsNoPage()
    {
        ReportPreview preview;
        preview.setDocument(RenderedDocument());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.currentPage(), -1);
        QTest::keyClick(preview.view(), Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), -1);
    }

    void exportAsksBeforeReplacingFiles()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("送货单.jpg"));
        QFile existing(dir.filePath(QStringLiteral("送货单_2.jpg")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        QStringList asked;
        bool answer = false;
        ReportExportDialog::Hooks hooks;
        hooks.askFileName = [&](QWidget *, const QString &caption, const QString &, const QString &filter) {
            asked << caption << filter;
            return base;
        };
        hooks.confirmOverwrite = [&](QWidget *, const QStringList &files) {
            asked << files;
            return answer;
        };
        hooks.askResolution = [](QWidget *) { return 72; };
        ReportExportResult r = ReportExportDialog::run(nullptr, m_doc, ReportExportFormat::Jpeg, {}, hooks);
        QVERIFY(r.cancelled && !r.ok);
        QCOMPARE(asked, QStringList({"保存JPG图像格式", "JPEG 图像 (*.jpg *.jpeg)", existing.fileName()}));
        QCOMPARE(existing.size(), 3); // untouched
        answer = true;
        r = ReportExportDialog::run(nullptr, m_doc, ReportExportFormat::Jpeg, {}, hooks);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.files.size(), 2);
        QVERIFY(QFileInfo(existing.fileName()).size() > 1000);
        QCOMPARE(QImageReader(existing.fileName()).size(), QSize(683, 397)); // 241 × 140 mm at 72 dpi
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "ReportPreviewTest.moc"
