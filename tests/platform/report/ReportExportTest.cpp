// Every export of a two-page delivery note, read back by the tools people open them with.
#include "tests/platform/report/ReportTestData.h"

#include "platform/report/ReportExport.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTestData;

namespace {

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// What both pages of the note must show, exactly as text.
const QStringList noteTexts = {"佩洛玛商贸送货单", "华南五金贸易有限公司", "SH20240305001", "2024年3月5日",
                               "不锈钢螺丝14号",   "壹佰柒拾伍元整",       "175.00",        "第1页/共2页",
                               "第2页/共2页",      "请于三日内付款"};

// Debian's interpreter, which has openpyxl, even when another python3 comes first on PATH.
QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// LibreOffice spaces CJK from Latin text when laying out ("2024 年"); compare without blanks.
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

class ReportExportTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    RenderedDocument m_doc;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString exportTo(ReportExportFormat format, const QString &name)
    {
        const QString file = path(name);
        int calls = 0;
        const ReportExportResult r = ReportExport::write(m_doc, format, file, {}, [&](int, int) {
            ++calls;
            return true;
        });
        if (!r.ok)
            qWarning() << r.error;
        return r.ok && calls > 0 ? file : QString();
    }

    // LibreOffice converts `file` to `target` ("txt:Text", "pdf", "csv") in the test folder.
    QString libreOffice(const QString &file, const QString &target, const QString &extension)
    {
        const QString profile = QUrl::fromLocalFile(path(QStringLiteral("lo-profile"))).toString();
        const QString outDir = path(QStringLiteral("lo-") + extension);
        int code = -1;
        const QString output =
            run(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                 QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), outDir, file},
                &code, 240000);
        // Spreadsheets may come out as "<name>-<sheet>.csv".
        const QStringList made =
            QDir(outDir).entryList({QFileInfo(file).completeBaseName() + QStringLiteral("*.") + extension});
        if (code != 0 || made.isEmpty())
            qWarning() << "soffice:" << code << output;
        return outDir + QLatin1Char('/') + made.value(0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ReportDataSources data;
        fillDeliveryNote(data, 14, 10);
        m_doc = ReportLayouter::layout(deliveryNoteTemplate(), data);
        QVERIFY(m_doc.diagnostics.isEmpty());
        QCOMPARE(m_doc.pageCount(), 2);
    }

    void pdfHasExactTextSizeAndEmbeddedFonts()
    {
        const QString pdf = exportTo(ReportExportFormat::Pdf, QStringLiteral("note.pdf"));
        QVERIFY(!pdf.isEmpty());
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        // 241 × 140 mm = 683.15 × 396.85 pt
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+683.15 x 396.85 pts"))),
                 qPrintable(info));
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        for (const QString &expected : noteTexts)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
        const QStringList pages = text.split(QLatin1Char('\f'));
        QVERIFY(pages.value(0).contains(QStringLiteral("第1页/共2页")) &&
                pages.value(1).contains(QStringLiteral("第2页/共2页")));
        const QStringList fonts =
            run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(fonts.size() >= 2);
        for (const QString &line : fonts) {
            const QStringList columns = line.simplified().split(QLatin1Char(' '));
            QVERIFY2(columns.size() >= 5 && columns.at(columns.size() - 5) == QLatin1String("yes"),
                     qPrintable(line)); // emb
        }
        QVERIFY2(fonts.join(QLatin1Char('\n')).contains(QStringLiteral("UMing")),
                 "宋体 maps to a serif CJK font");
        QVERIFY(fonts.join(QLatin1Char('\n')).contains(QStringLiteral("WenQuanYi"))); // 黑体
    }

    void jpegWritesOneImagePerPage()
    {
        const QString jpg = exportTo(ReportExportFormat::Jpeg, QStringLiteral("note.jpg"));
        QVERIFY(!jpg.isEmpty());
        QVERIFY(!QFile::exists(jpg));
        for (int page = 1; page <= 2; ++page) {
            QImageReader reader(path(QStringLiteral("note_%1.jpg").arg(page)));
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), QSize(1423, 827)); // 150 dpi
            const QImage image = reader.read();
            int dark = 0;
            for (int y = 0; y < image.height(); y += 3)
                for (int x = 0; x < image.width(); x += 3)
                    dark += qGray(image.pixel(x, y)) < 128;
            QVERIFY2(dark > 500, "the page has drawing on it");
        }
    }

    void htmlParsesWithPagesAndText()
    {
        const QString html = exportTo(ReportExportFormat::Html, QStringLiteral("note.html"));
        QVERIFY(!html.isEmpty());
        const QString script = QStringLiteral(R"(
import sys, json, html.parser
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.pages = []; self.text = []; self.charset = None; self.stack = []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'meta' and 'charset' in a: self.charset = a['charset']
        if tag == 'div' and a.get('class') == 'page': self.pages.append(a.get('style'))
    def handle_data(self, data):
        if data.strip(): self.text.append(data)
p = P(); p.feed(open(sys.argv[1], encoding='utf-8', errors='strict').read()); p.close()
print(json.dumps({'pages': p.pages, 'text': '\n'.join(p.text), 'charset': p.charset}, ensure_ascii=False))
)");
        int code = -1;
        const QString out = run(python(), {QStringLiteral("-c"), script, html}, &code);
        QCOMPARE(code, 0);
        const QJsonObject parsed = QJsonDocument::fromJson(out.toUtf8()).object();
        QCOMPARE(parsed.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
        const QVariantList pages = parsed.value(QStringLiteral("pages")).toVariant().toList();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.first().toString(), QStringLiteral("width:241.00mm;height:140.00mm"));
        const QString text = parsed.value(QStringLiteral("text")).toString();
        for (const QString &expected : noteTexts)
            QVERIFY2(text.contains(expected), qPrintable(expected));
    }

    void rtfOpensInLibreOfficeWithTheText()
    {
        const QString rtf = exportTo(ReportExportFormat::Rtf, QStringLiteral("note.rtf"));
        QVERIFY(!rtf.isEmpty());
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("{\\rtf1"));
        for (const char c : bytes)
            QVERIFY2(uchar(c) < 0x80, "Chinese travels as \\u escapes");
        QVERIFY(bytes.contains("\\u20329?")); // 佩
        const QString pdf = libreOffice(rtf, QStringLiteral("pdf"), QStringLiteral("pdf"));
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const QString &expected : noteTexts)
            QVERIFY2(withoutBlanks(text).contains(expected),
                     qPrintable(expected + QStringLiteral(" missing in:\n") + text));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("683.15 x 396.85 pts")), qPrintable(info));
    }

    void excelXmlIsValidAndOpensInLibreOffice()
    {
        const QString xml = exportTo(ReportExportFormat::ExcelXml, QStringLiteral("note.xml"));
        QVERIFY(!xml.isEmpty());
        int code = -1;
        const QString check = run(
            python(),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
                 "print(len(d.getElementsByTagName('Row')), "
                 "sum(1 for x in d.getElementsByTagName('Data') if x.getAttribute('ss:Type') == 'Number'))"),
             xml},
            &code);
        QCOMPARE(code, 0);
        const QStringList counts = check.trimmed().split(QLatin1Char(' '));
        QVERIFY2(counts.value(0).toInt() > 20 && counts.value(1).toInt() >= 14 * 4, qPrintable(check));
        const QString csv = libreOffice(xml, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                        QStringLiteral("csv"));
        QFile file(csv);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(csv));
        const QString text = QString::fromUtf8(file.readAll());
        // Whole numbers stay whole: the tenth line reads "10", not "10.00".
        for (const QString &expected :
             {QStringLiteral("佩洛玛商贸送货单"), QStringLiteral("\n10,不锈钢螺丝10号"),
              QStringLiteral("壹佰柒拾伍元整"), QStringLiteral("175.00")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    }

    void xlsxHasNumbersAsNumbers()
    {
        const QString xlsx = exportTo(ReportExportFormat::Xlsx, QStringLiteral("note.xlsx"));
        QVERIFY(!xlsx.isEmpty());
        const QString script = QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = [c for row in ws.iter_rows() for c in row if c.value is not None]
numbers = [c for c in cells if c.data_type == 'n']
texts = [str(c.value) for c in cells if c.data_type == 's']
amounts = sorted(c.value for c in numbers if c.number_format == '#,##0.00')
print(len(numbers), amounts.count(12.5), float(max(amounts)), '序号' in texts, '不锈钢螺丝14号' in texts, len(ws.merged_cells.ranges) > 0)
)");
        int code = -1;
        const QString out = run(python(), {QStringLiteral("-c"), script, xlsx}, &code).trimmed();
        QCOMPARE(code, 0);
        // 14 lines × (序号, 单价, 数量, 金额) + blank-row numbers + the total; 单价 and 金额 12.5 each line.
        const QStringList parts = out.split(QLatin1Char(' '));
        QVERIFY2(parts.value(0).toInt() >= 14 * 4 + 1, qPrintable(out));
        QCOMPARE(parts.mid(1), QStringList({"28", "175.0", "True", "True", "True"}));
    }

    void htmlKeepsTemplateTextsInsideTheirElements()
    {
        RenderedDocument doc;
        RenderedPage page;
        page.size = QSizeF(100, 50);
        RenderedItem item;
        item.rect = QRectF(10, 10, 50, 10);
        item.text = QStringLiteral("<b>&amp;</b>");
        item.font.family = QStringLiteral("x'\"><script>alert(1)</script>");
        page.items.append(item);
        doc.pages.append(page);
        doc.title = QStringLiteral("</title><script>");
        const QString file = path(QStringLiteral("hostile.html"));
        QVERIFY(ReportExport::write(doc, ReportExportFormat::Html, file).ok);
        QFile html(file);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(html.readAll());
        QVERIFY(!content.contains(QStringLiteral("<script>")) && !content.contains(QStringLiteral("<b>")));
        QVERIFY(content.contains(QStringLiteral("&lt;b&gt;&amp;amp;&lt;/b&gt;")));
    }

    void targetFilesAndCancel()
    {
        QCOMPARE(ReportExport::targetFiles(m_doc, ReportExportFormat::Jpeg, QStringLiteral("/x/a.jpg")),
                 QStringList({"/x/a_1.jpg", "/x/a_2.jpg"}));
        QCOMPARE(ReportExport::targetFiles(m_doc, ReportExportFormat::Pdf, QStringLiteral("/x/a.pdf")),
                 QStringList({"/x/a.pdf"}));
        const QString file = path(QStringLiteral("cancelled.pdf"));
        const ReportExportResult r =
            ReportExport::write(m_doc, ReportExportFormat::Pdf, file, {}, [](int, int) { return false; });
        QVERIFY(!r.ok && r.cancelled);
        QVERIFY(!QFile::exists(file));
        const ReportExportResult bad =
            ReportExport::write(m_doc, ReportExportFormat::Html, QStringLiteral("/nonexistent/x.html"));
        QVERIFY(!bad.ok && bad.error.contains(QStringLiteral("无法写入")));
        QCOMPARE(ReportExport::caption(ReportExportFormat::Xlsx),
                 QStringLiteral("保存Xlsx格式(直接生成，无需安装Excel)"));
    }
};

QTEST_MAIN(ReportExportTest)
#include "ReportExportTest.moc"
