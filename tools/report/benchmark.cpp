// pellomar-report-benchmark: lays out and exports a 5 000-line report and prints the
// time of each step beside the time QPdfWriter alone needs for the same drawing.
#include "platform/dataset/Decimal.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportLayouter.h"
#include "tools/report/ReportHostFunctions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

ReportObject cell(int x, int width, const QString &text, Qt::Alignment h, const QString &format = {})
{
    ReportObject o;
    o.geometry = QRect(x, 0, width, 60);
    o.text = text;
    o.format = format;
    o.alignment = h | Qt::AlignVCenter;
    o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
    o.frame.width = 1;
    return o;
}

ReportTemplate benchmarkTemplate()
{
    ReportTemplate t;
    struct Column {
        const char *title;
        const char *field;
        int width;
        Qt::Alignment align;
        const char *format;
    };
    const Column columns[] = {
        {"序号", "序号", 150, Qt::AlignHCenter, ""},       {"商品名称", "商品名称", 550, Qt::AlignLeft, ""},
        {"型号规格", "型号规格", 350, Qt::AlignLeft, ""},  {"单位", "单位", 150, Qt::AlignHCenter, ""},
        {"单价", "单价", 230, Qt::AlignRight, "#,##0.00"}, {"数量", "数量", 200, Qt::AlignRight, "#,##0.##"},
        {"金额", "金额", 270, Qt::AlignRight, "#,##0.00"}};
    ReportBand title;
    title.type = ReportBandType::ReportTitle;
    title.height = 150;
    ReportObject heading = cell(0, 1900, QStringLiteral("[系统设置.公司名称]销售明细"), Qt::AlignHCenter);
    heading.geometry.setHeight(150);
    heading.font = {QStringLiteral("黑体"), 16, true, false, false};
    heading.frame = ReportFrame();
    title.objects.append(heading);
    ReportBand header, lines, footer, pageFooter;
    header.type = ReportBandType::ColumnHeader;
    header.height = 60;
    lines.type = ReportBandType::MasterData;
    lines.dataset = QStringLiteral("从表");
    lines.height = 60;
    int x = 0;
    for (const Column &c : columns) {
        ReportObject h = cell(x, c.width, QString::fromUtf8(c.title), Qt::AlignHCenter);
        h.font.bold = true;
        header.objects.append(h);
        lines.objects.append(cell(x, c.width, QStringLiteral("[从表.%1]").arg(QString::fromUtf8(c.field)),
                                  c.align, QString::fromUtf8(c.format)));
        x += c.width;
    }
    footer.type = ReportBandType::DataFooter;
    footer.height = 60;
    footer.objects.append(
        cell(0, 1900, QStringLiteral("合计：[SUM(从表.金额)]　大写：[f数字转大写金额(SUM(从表.金额))]"),
             Qt::AlignRight, QStringLiteral("#,##0.00")));
    pageFooter.type = ReportBandType::PageFooter;
    pageFooter.height = 60;
    ReportObject page;
    page.kind = ReportObjectKind::SystemText;
    page.systemKind = ReportSystemKind::PageOfTotal;
    page.geometry = QRect(0, 0, 1900, 60);
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
    pageFooter.objects.append(page);
    t.bands = {title, header, lines, footer, pageFooter};
    return t;
}

DataPacket benchmarkLines(int count)
{
    DataPacket p;
    p.fields = {
        {QStringLiteral("XH"), FieldType::Integer, 0, 0}, {QStringLiteral("SPMC"), FieldType::Text, 50, 0},
        {QStringLiteral("XHGG"), FieldType::Text, 30, 0}, {QStringLiteral("DW"), FieldType::Text, 10, 0},
        {QStringLiteral("DJ"), FieldType::Decimal, 0, 4}, {QStringLiteral("SL"), FieldType::Decimal, 0, 4},
        {QStringLiteral("JE"), FieldType::Decimal, 0, 4}};
    for (int i = 1; i <= count; ++i) {
        const qint64 price = 10000 + (i % 97) * 125, quantity = (i % 13 + 1) * 10000;
        p.rows.append({i, QStringLiteral("不锈钢六角螺栓%1号").arg(i % 50),
                       QStringLiteral("M%1×%2").arg(i % 9 + 4).arg(i % 7 * 10 + 20), QStringLiteral("盒"),
                       QVariant::fromValue(Decimal(price, 4)), QVariant::fromValue(Decimal(quantity, 4)),
                       QVariant::fromValue(Decimal(price, 4) * Decimal(quantity, 4))});
    }
    return p;
}

// The rendered items drawn straight onto a QPdfWriter, fonts made once.
void drawWithQPdfWriterAlone(const RenderedDocument &doc, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(doc.pages.first().size, QPageSize::Millimeter));
    QPainter painter(&writer);
    const double k = writer.resolution() / 25.4;
    QHash<QString, QFont> fonts;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const RenderedItem &item : doc.pages.at(i).items) {
            if (item.kind == RenderedItem::Kind::Text) {
                const QString key =
                    item.font.family + QString::number(item.font.size) + QString::number(item.font.bold);
                auto it = fonts.find(key);
                if (it == fonts.end())
                    it = fonts.insert(key, ReportFonts::font(item.font, k, writer.logicalDpiY()));
                painter.setFont(*it);
                painter.setPen(item.color);
                const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k,
                               item.rect.height() * k);
                painter.drawText(r, int(item.alignment), item.text);
            } else if (item.kind == RenderedItem::Kind::Line) {
                painter.setPen(QPen(item.penColor, item.penWidth * k));
                painter.drawLine(QLineF(item.line.p1() * k, item.line.p2() * k));
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lineCount = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    QTextStream out(stdout);

    ReportDataSources data;
    data.addDataset(QStringLiteral("从表"), benchmarkLines(lineCount));
    data.setAliases(QStringLiteral("从表"),
                    QStringList{QStringLiteral("XH=序号"), QStringLiteral("SPMC=商品名称"),
                                QStringLiteral("XHGG=型号规格"), QStringLiteral("DW=单位"),
                                QStringLiteral("DJ=单价"), QStringLiteral("SL=数量"),
                                QStringLiteral("JE=金额")});
    DataPacket settings;
    settings.fields = {{QStringLiteral("gsm"), FieldType::Text, 50, 0}};
    settings.rows = {{QStringLiteral("佩洛玛商贸")}};
    data.addDataset(QStringLiteral("系统设置"), settings);
    data.setAliases(QStringLiteral("系统设置"), QStringList{QStringLiteral("gsm=公司名称")});
    registerMoneyFunctions(data);
    const ReportTemplate report = benchmarkTemplate();

    // Warm up fonts and caches once so the figures measure the steady state.
    {
        ReportDataSources small = data;
        small.addDataset(QStringLiteral("从表"), benchmarkLines(50));
        QTemporaryDir dir;
        ReportExport::write(ReportLayouter::layout(report, small), ReportExportFormat::Pdf,
                            dir.filePath(QStringLiteral("w.pdf")));
    }

    QElapsedTimer timer;
    timer.start();
    const RenderedDocument doc = ReportLayouter::layout(report, data);
    const qint64 layoutMs = timer.elapsed();
    int items = 0;
    for (const RenderedPage &page : doc.pages)
        items += page.items.size();

    QTemporaryDir dir;
    timer.restart();
    const ReportExportResult pdf =
        ReportExport::write(doc, ReportExportFormat::Pdf, dir.filePath(QStringLiteral("report.pdf")));
    const qint64 pdfMs = timer.elapsed();
    if (!pdf.ok) {
        out << "PDF export failed: " << pdf.error << Qt::endl;
        return 1;
    }
    timer.restart();
    drawWithQPdfWriterAlone(doc, dir.filePath(QStringLiteral("alone.pdf")));
    const qint64 aloneMs = timer.elapsed();

    out << "lines                 " << lineCount << Qt::endl;
    out << "pages                 " << doc.pageCount()
        << "  (two layout passes: the footer shows the page count)" << Qt::endl;
    out << "drawing items         " << items << Qt::endl;
    out << "layout                " << layoutMs << " ms" << Qt::endl;
    out << "PDF export            " << pdfMs << " ms" << Qt::endl;
    out << "QPdfWriter alone      " << aloneMs << " ms  (same items, fonts made once)" << Qt::endl;
    out << "PDF / QPdfWriter      " << QString::number(double(pdfMs) / qMax<qint64>(1, aloneMs), 'f', 2)
        << Qt::endl;
    out << "layout + PDF          " << layoutMs + pdfMs << " ms" << Qt::endl;
    return 0;
}
