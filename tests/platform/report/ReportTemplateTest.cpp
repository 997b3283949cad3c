#include "tests/platform/report/ReportTestData.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTestData;

class ReportTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void newTemplateIsA4PortraitWithTenMillimetreMargins()
    {
        const ReportTemplate t;
        QCOMPARE(t.page.paper, ReportPaper::A4);
        QCOMPARE(t.page.sheetSize(), QSize(2100, 2970));
        QVERIFY(!t.page.landscape);
        QCOMPARE(t.page.marginLeft + t.page.marginTop + t.page.marginRight + t.page.marginBottom, 400);
    }

    void roundTripKeepsEverything()
    {
        ReportTemplate t = deliveryNoteTemplate();
        QVERIFY(t.bands.size() >= 7);
        // Add what the sample lacks: a picture, a rotated text, a line with style, landscape B5.
        t.page.setPaper(ReportPaper::B5);
        t.page.landscape = true;
        ReportObject logo;
        logo.kind = ReportObjectKind::Picture;
        logo.geometry = QRect(0, 0, 200, 100);
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&logo.picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ReportObject rotated;
        rotated.text = QStringLiteral("竖排 <&> \"引号\"");
        rotated.rotation = 90;
        rotated.font = {QStringLiteral("楷体"), 12.5, true, true, true};
        rotated.color = QColor(10, 20, 30, 128);
        rotated.alignment = Qt::AlignRight | Qt::AlignBottom;
        rotated.frame = {true, false, true, false, 5, Qt::DashLine, Qt::blue};
        ReportObject line;
        line.kind = ReportObjectKind::Line;
        line.geometry = QRect(0, 50, 1000, 0);
        line.frame.style = Qt::DotLine;
        t.bands.first().objects += {logo, rotated, line};
        t.bands.first().keepTogether = true;
        t.bands.first().printOnFirstPage = false;

        const QByteArray first = ReportTemplateXml::write(t);
        ReportTemplate loaded;
        QString error;
        QVERIFY2(ReportTemplateXml::read(first, &loaded, &error), qPrintable(error));
        QCOMPARE(loaded.bands.first().objects.size(), t.bands.first().objects.size());
        for (int i = 0; i < t.bands.size(); ++i)
            for (int j = 0; j < t.bands[i].objects.size(); ++j)
                QVERIFY2(loaded.bands[i].objects[j] == t.bands[i].objects[j],
                         qPrintable(QStringLiteral("band %1 object %2").arg(i).arg(j)));
        QVERIFY(loaded == t);
        QCOMPARE(ReportTemplateXml::write(loaded), first);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.") + ReportTemplate::fileExtension());
        QVERIFY(ReportTemplateXml::save(loaded, file, &error));
        ReportTemplate again;
        QVERIFY(ReportTemplateXml::load(file, &again, &error));
        QVERIFY(again == t);
    }

    void futureVersionKeepsUnknownParts()
    {
        const QByteArray future = R"(<?xml version="1.0" encoding="UTF-8"?>
<PellomarReport version="7" unit="0.1mm" watermark="草稿">
 <Page paper="A5" orientation="landscape" marginLeft="50" marginTop="50" marginRight="50" marginBottom="50" font="宋体" fontSize="9" duplex="long">
  <Tray>2</Tray>
 </Page>
 <Bands>
  <Band type="MasterData" dataset="主表" height="80" columns="2">
   <Text x="0" y="0" width="500" height="80" shadow="1">[主表.DJBH]<Highlight when="x">red</Highlight></Text>
   <Barcode x="600" y="0" width="300" height="80" kind="qr">[主表.DJBH]</Barcode>
  </Band>
 </Bands>
 <Styles><Style name="标题" size="14"/></Styles>
</PellomarReport>)";
        ReportTemplate t;
        QString error;
        QVERIFY2(ReportTemplateXml::read(future, &t, &error), qPrintable(error));
        QCOMPARE(t.page.sheetSize(), QSize(2100, 1480));
        QCOMPARE(t.bands.size(), 1);
        QCOMPARE(t.bands.first().objects.size(), 1);
        QCOMPARE(t.bands.first().objects.first().text, QStringLiteral("[主表.DJBH]"));

        const QString saved = QString::fromUtf8(ReportTemplateXml::write(t));
        for (const char *kept : {"watermark=\"草稿\"", "duplex=\"long\"", "<Tray>2</Tray>", "columns=\"2\"",
                                 "shadow=\"1\"", "<Highlight when=\"x\">red</Highlight>", "<Barcode ",
                                 "kind=\"qr\"", "<Style name=\"标题\" size=\"14\"/>"})
            QVERIFY2(saved.contains(QString::fromUtf8(kept)), kept);
        ReportTemplate again;
        QVERIFY(ReportTemplateXml::read(saved.toUtf8(), &again, &error));
        QCOMPARE(again.unknown.elements, t.unknown.elements);
        QCOMPARE(again.unknown.attributes, t.unknown.attributes);
        QVERIFY(again.page == t.page);
        QCOMPARE(again.bands.first().unknown.elements, t.bands.first().unknown.elements);
        QCOMPARE(again.bands.first().objects.first().text, t.bands.first().objects.first().text);
        QCOMPARE(again.bands.first().objects.first().unknown.elements,
                 t.bands.first().objects.first().unknown.elements);
        QVERIFY(again == t);
    }

    void damagedOrForeignFilesGiveAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = ReportTemplateXml::write(deliveryNoteTemplate());
        QTest::newRow("empty") << QByteArray() << "文件是空的";
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << "不是 XML";
        QTest::newRow("old engine") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"4.9\"/>")
                                    << "不是报表模板文件";
        QTest::newRow("truncated") << good.left(good.size() / 2) << "第";
        QTest::newRow("no version") << QByteArray("<PellomarReport><Page/></PellomarReport>")
                                    << "缺少有效的格式版本";
        QTest::newRow("no page") << QByteArray("<PellomarReport version=\"1\"/>") << "缺少页面设置";
        QTest::newRow("bad band type") << QByteArray("<PellomarReport version=\"1\"><Page/><Bands><Band "
                                                     "type=\"Sky\"/></Bands></PellomarReport>")
                                       << "区域类型未知";
        QTest::newRow("bad number")
            << QByteArray("<PellomarReport version=\"1\"><Page width=\"wide\"/></PellomarReport>")
            << "不是整数";
        QTest::newRow("bad picture")
            << QByteArray("<PellomarReport version=\"1\"><Page/><Bands><Band "
                          "type=\"MasterData\"><Picture>***</Picture></Band></Bands></PellomarReport>")
            << "base64";
        QTest::newRow("huge margins") << QByteArray("<PellomarReport version=\"1\"><Page marginLeft=\"2000\" "
                                                    "marginRight=\"2000\"/></PellomarReport>")
                                      << "页边距无效";
    }

    void damagedOrForeignFilesGiveAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        ReportTemplate t;
        t.name = QStringLiteral("不变");
        QString error;
        QVERIFY(!ReportTemplateXml::read(bytes, &t, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(t.name, QStringLiteral("不变"));
    }

    void missingFileGivesAnError()
    {
        ReportTemplate t;
        QString error;
        QVERIFY(!ReportTemplateXml::load(QStringLiteral("/nonexistent/x.pmrt"), &t, &error));
        QVERIFY(error.contains(QStringLiteral("无法打开")));
    }
};

QTEST_MAIN(ReportTemplateTest)
#include "ReportTemplateTest.moc"
