#include "tests/platform/report/ReportTestData.h"

#include <QBuffer>
#include <QtTest>

using namespace ReportTestData;

namespace {

ReportObject text(const QString &name, QRect geometry, const QString &content)
{
    ReportObject o;
    o.name = name;
    o.geometry = geometry;
    o.text = content;
    return o;
}

ReportBand band(ReportBandType type, int height, const QString &dataset = {})
{
    ReportBand b;
    b.type = type;
    b.name = reportBandTypeName(type);
    b.height = height;
    b.dataset = dataset;
    return b;
}

// A4, 10 mm margins: title 20 mm, page header 10, column header 8, lines 6, totals 8,
// page footer 10 with the page number on the right.
ReportTemplate listTemplate()
{
    ReportTemplate t;
    ReportBand title = band(ReportBandType::ReportTitle, 200);
    title.objects.append(text("标题", {0, 0, 1900, 200}, "[系统设置.公司名称]送货清单"));
    ReportBand header = band(ReportBandType::PageHeader, 100);
    header.objects.append(text("页眉", {0, 0, 1900, 100}, "客户：[主表.客户名称]"));
    ReportBand columns = band(ReportBandType::ColumnHeader, 80);
    columns.objects.append(text("列1", {0, 0, 300, 80}, "序号"));
    columns.objects.append(text("列2", {300, 0, 1000, 80}, "商品名称"));
    ReportBand lines = band(ReportBandType::MasterData, 60, "从表");
    lines.objects.append(text("序号", {0, 0, 300, 60}, "[从表.序号]"));
    lines.objects.append(text("名称", {300, 0, 1000, 60}, "[从表.商品名称]"));
    ReportBand totals = band(ReportBandType::DataFooter, 80);
    totals.objects.append(text("合计", {0, 0, 1900, 80}, "合计：[SUM(从表.金额)]"));
    ReportBand footer = band(ReportBandType::PageFooter, 100);
    ReportObject page;
    page.kind = ReportObjectKind::SystemText;
    page.systemKind = ReportSystemKind::PageOfTotal;
    page.name = QStringLiteral("页码");
    page.geometry = QRect(1000, 0, 900, 100);
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
    footer.objects.append(page);
    t.bands = {title, header, columns, lines, totals, footer};
    return t;
}

int countOf(const QStringList &texts, const QString &value)
{
    return int(texts.count(value));
}

const RenderedItem *findText(const RenderedPage &page, const QString &prefix)
{
    for (const RenderedItem &item : page.items)
        if (item.kind == RenderedItem::Kind::Text && item.text.startsWith(prefix))
            return &item;
    return nullptr;
}

} // namespace

class ReportLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void blankRowsFollowTheLines()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 3, 10);
        const RenderedDocument doc = ReportLayouter::layout(deliveryNoteTemplate(), data);
        QVERIFY2(doc.diagnostics.isEmpty(), qPrintable(doc.diagnostics.value(0).message));
        QCOMPARE(doc.pageCount(), 1);
        // The first column holds the header, the three line numbers, then the seven blank rows.
        QStringList firstColumn;
        for (const RenderedItem &item : doc.pages.first().items)
            if (item.kind == RenderedItem::Kind::Text && qAbs(item.rect.left() - 10.0) < 0.01 &&
                qAbs(item.rect.width() - 15.0) < 0.01)
                firstColumn.append(item.text);
        QCOMPARE(firstColumn, QStringList({"序号", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        // Blank rows are drawn as empty framed cells below the lines: 10 rows of 7 frames' bottoms.
        const RenderedItem *lastLine = findText(doc.pages.first(), QStringLiteral("不锈钢螺丝3号"));
        const RenderedItem *total = findText(doc.pages.first(), QStringLiteral("合计金额"));
        QVERIFY(lastLine && total);
        QCOMPARE(total->rect.top() - lastLine->rect.bottom(), 7 * 7.0);

        QCOMPARE(reportBlankRows(12, 10).rowCount(), 0);
        QCOMPARE(reportBlankRows(12, 12).rowCount(), 0);
        QCOMPARE(reportBlankRows(12, 13).rows, QList<QVariantList>({{13}}));
    }

    void longListBreaksIntoPages()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 120, 10);
        const RenderedDocument doc = ReportLayouter::layout(listTemplate(), data);
        QVERIFY(doc.diagnostics.isEmpty());
        // Body per page: 297 - 2 × 10 margins - 10 page footer = 267 mm.
        // Page 1: title 20 + header 10 + columns 8 leave 229 mm = 38 lines; later pages 249 mm = 41 lines.
        // 120 lines: 38 + 41 + 41 = 120, then the 8 mm totals no longer fit on page 3 (246 + 8 > 249).
        const int expectedPages = 4;
        QCOMPARE(doc.pageCount(), expectedPages);
        int lines = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const RenderedPage &page = doc.pages.at(p);
            const QStringList texts = pageTexts(page);
            QCOMPARE(page.size, QSizeF(210, 297));
            QCOMPARE(countOf(texts, QStringLiteral("商品名称")), 1); // column header on every page
            QCOMPARE(texts.first(), p == 0 ? QStringLiteral("佩洛玛商贸送货清单")
                                           : QStringLiteral("客户：华南五金贸易有限公司"));
            QCOMPARE(countOf(texts, QStringLiteral("合计：1500")),
                     p == expectedPages - 1 ? 1 : 0); // totals once, at the end
            const RenderedItem *number = findText(page, QStringLiteral("第"));
            QVERIFY(number);
            QCOMPARE(number->text, QStringLiteral("第%1页/共%2页").arg(p + 1).arg(expectedPages));
            QCOMPARE(number->rect.bottom(), 287.0); // at the bottom of the page
            QVERIFY(number->alignment & Qt::AlignRight);
            for (const QString &t : texts)
                if (t.startsWith(QStringLiteral("不锈钢螺丝")))
                    ++lines;
            const int expectedLines[] = {38, 41, 41, 0};
            QCOMPARE(int(std::count_if(
                         texts.begin(), texts.end(),
                         [](const QString &t) { return t.startsWith(QStringLiteral("不锈钢螺丝")); })),
                     expectedLines[p]);
        }
        QCOMPARE(lines, 120);
    }

    void columnHeaderMovesWithItsFirstRow()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 3, 1);
        ReportTemplate t = listTemplate();
        t.bands[0].height =
            2470; // leaves 267 - 247 - 10 = 10 mm: room for the 8 mm header, not for a 6 mm row too
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(countOf(pageTexts(doc.pages.at(0)), QStringLiteral("商品名称")), 0);
        const QStringList second = pageTexts(doc.pages.at(1));
        QCOMPARE(second.mid(0, 4), QStringList({"客户：华南五金贸易有限公司", "序号", "商品名称", "1"}));
    }

    void growingTextPushesFollowingBandsDown()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 2, 1);
        ReportTemplate t;
        ReportBand master = band(ReportBandType::MasterData, 100, "主表");
        ReportObject remark =
            text("备注", {0, 0, 400, 60}, "[主表.备注]，另外：" + QString(60, QChar(u'货')));
        remark.canGrow = true;
        master.objects.append(remark);
        master.objects.append(text("下方", {0, 70, 400, 30}, "在备注下方"));
        ReportBand summary = band(ReportBandType::ReportSummary, 50);
        summary.objects.append(text("总结", {0, 0, 400, 50}, "总结"));
        t.bands = {master, summary};
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        const RenderedItem *grown = findText(doc.pages.first(), QStringLiteral("请于"));
        const RenderedItem *below = findText(doc.pages.first(), QStringLiteral("在备注下方"));
        const RenderedItem *next = findText(doc.pages.first(), QStringLiteral("总结"));
        QVERIFY(grown && below && next);
        QVERIFY2(grown->rect.height() > 12.0, qPrintable(QString::number(grown->rect.height())));
        const double growth = grown->rect.height() - 6.0;
        QCOMPARE(below->rect.top(), 10.0 + 7.0 + growth); // moved with the text's bottom
        QCOMPARE(next->rect.top(), 10.0 + 10.0 + growth); // the next band starts lower by the same
    }

    void newPagePerMasterRowWithLinkedDetails()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 0, 0);
        DataPacket headers = noteHeader(QStringLiteral("A001"));
        headers.rows.append(noteHeader(QStringLiteral("A002")).rows.first());
        DataPacket lines;
        lines.fields = {{QStringLiteral("DJBH"), FieldType::Text, 20, 0},
                        {QStringLiteral("SPMC"), FieldType::Text, 20, 0}};
        lines.rows = {{"A001", "甲"}, {"A002", "乙"}, {"A001", "丙"}};
        data.addDataset(QStringLiteral("主表"), headers);
        data.addDataset(QStringLiteral("从表"), lines);
        ReportTemplate t;
        ReportBand master = band(ReportBandType::MasterData, 100, "主表");
        master.startNewPage = true;
        master.objects.append(text("单号", {0, 0, 400, 100}, "[主表.单据编号]"));
        ReportBand detail = band(ReportBandType::DetailData, 60, "从表");
        detail.linkField = QStringLiteral("DJBH");
        detail.masterField = QStringLiteral("DJBH");
        detail.objects.append(text("品名", {0, 0, 400, 60}, "[从表.SPMC]"));
        ReportBand footer = band(ReportBandType::DataFooter, 60);
        footer.objects.append(text("行数", {0, 0, 400, 60}, "[COUNT(从表)]行"));
        t.bands = {master, detail, footer};
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(pageTexts(doc.pages.at(0)), QStringList({"A001", "甲", "丙", "2行"}));
        QCOMPARE(pageTexts(doc.pages.at(1)), QStringList({"A002", "乙", "1行"}));
    }

    void groupsPrintHeadersAndSubtotals()
    {
        ReportDataSources data;
        DataPacket lines;
        lines.fields = {{QStringLiteral("KH"), FieldType::Text, 20, 0},
                        {QStringLiteral("JE"), FieldType::Decimal, 0, 2}};
        lines.rows = {{"甲", QVariant::fromValue(Decimal(150, 2))},
                      {"甲", QVariant::fromValue(Decimal(250, 2))},
                      {"乙", QVariant::fromValue(Decimal(1000, 2))}};
        data.addDataset(QStringLiteral("主表"), lines);
        ReportTemplate t;
        ReportBand gh = band(ReportBandType::GroupHeader, 50);
        gh.condition = QStringLiteral("主表.KH");
        gh.objects.append(text("组", {0, 0, 400, 50}, "客户[主表.KH]"));
        ReportBand rows = band(ReportBandType::MasterData, 50, "主表");
        rows.objects.append(text("行", {0, 0, 400, 50}, "[LINE]:[主表.JE]"));
        ReportBand gf = band(ReportBandType::GroupFooter, 50);
        gf.objects.append(text("小计", {0, 0, 400, 50}, "小计[SUM(主表.JE)]"));
        ReportBand footer = band(ReportBandType::DataFooter, 50);
        footer.objects.append(text("总计", {0, 0, 400, 50}, "总计[SUM(主表.JE)]"));
        t.bands = {gh, rows, gf, footer};
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        QCOMPARE(pageTexts(doc.pages.first()),
                 QStringList({"客户甲", "1:1.5", "2:2.5", "小计4", "客户乙", "3:10", "小计10", "总计14"}));
    }

    void keepTogetherMovesARowWithItsDetails()
    {
        ReportDataSources data;
        fillDeliveryNote(data, 30, 0);
        ReportTemplate t;
        ReportBand filler = band(ReportBandType::ReportTitle, 2000);
        ReportBand master = band(ReportBandType::MasterData, 100, "主表");
        master.keepTogether = true;
        master.objects.append(text("单号", {0, 0, 400, 100}, "[主表.单据编号]"));
        ReportBand detail = band(ReportBandType::DetailData, 60, "从表");
        detail.objects.append(text("品名", {0, 0, 400, 60}, "[从表.序号]"));
        t.bands = {filler, master, detail};
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        QCOMPARE(doc.pageCount(), 2);
        QVERIFY(pageTexts(doc.pages.at(0)).isEmpty());
        QCOMPARE(pageTexts(doc.pages.at(1)).first(), QStringLiteral("SH20240305001"));
        QCOMPARE(pageTexts(doc.pages.at(1)).size(), 31);
    }

    void picturesLinesAndRotatedTexts()
    {
        ReportDataSources data;
        ReportTemplate t;
        ReportBand b = band(ReportBandType::ReportTitle, 400);
        ReportObject logo;
        logo.kind = ReportObjectKind::Picture;
        logo.geometry = QRect(0, 0, 400, 100);        // 40 × 10 mm box
        QImage image(200, 100, QImage::Format_RGB32); // 2:1 picture
        image.fill(Qt::blue);
        QBuffer buffer(&logo.picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ReportObject broken = logo;
        broken.name = QStringLiteral("坏图");
        broken.picture = "not an image";
        ReportObject line;
        line.kind = ReportObjectKind::Line;
        line.geometry = QRect(0, 200, 1000, 0);
        line.frame.width = 5;
        line.frame.style = Qt::DashLine;
        ReportObject vertical = text("竖排", {500, 0, 100, 300}, "竖排文字");
        vertical.rotation = 90;
        b.objects = {logo, broken, line, vertical};
        t.bands = {b};
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        const QList<RenderedItem> &items = doc.pages.first().items;
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).kind, RenderedItem::Kind::Image);
        QCOMPARE(items.at(0).rect, QRectF(20, 10, 20, 10)); // 2:1, centred in the 40 × 10 mm box at x 10..50
        QCOMPARE(items.at(1).kind, RenderedItem::Kind::Line);
        QCOMPARE(items.at(1).line, QLineF(10, 30, 110, 30));
        QCOMPARE(items.at(1).penWidth, 0.5);
        QCOMPARE(items.at(1).penStyle, Qt::DashLine);
        QCOMPARE(items.at(2).rotation, 90);
        QCOMPARE(doc.diagnostics.size(), 1);
        QCOMPARE(doc.diagnostics.first().object, QStringLiteral("坏图"));
    }

    void missingDatasetIsReportedNotBlank()
    {
        ReportDataSources data;
        ReportTemplate t;
        ReportBand rows = band(ReportBandType::MasterData, 50, "没有");
        rows.objects.append(text("行", {0, 0, 400, 50}, "[没有.X]"));
        t.bands = {rows};
        const RenderedDocument doc = ReportLayouter::layout(t, data);
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(pageTexts(doc.pages.first()), QStringList({"#错误：未知的数据集“没有”"}));
        QVERIFY(!doc.diagnostics.isEmpty());
    }
};

QTEST_MAIN(ReportLayoutTest)
#include "ReportLayoutTest.moc"
