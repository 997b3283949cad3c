#include "platform/report/ReportPrinter.h"

#include "platform/report/ReportPainter.h"

#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace ReportPrinter {

namespace {

// The page's sheet as the printer's paper: exact size, orientation from its shape.
void setPaper(QPrinter &printer, const RenderedPage &page)
{
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool samePaper(const RenderedPage &a, const RenderedPage &b)
{
    return qAbs(a.size.width() - b.size.width()) < 0.01 && qAbs(a.size.height() - b.size.height()) < 0.01;
}

} // namespace

bool hasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

ReportPrintResult printOn(QPrinter &printer, const RenderedDocument &doc)
{
    ReportPrintResult result;
    if (doc.pages.isEmpty()) {
        result.error = QStringLiteral("报表没有页面，无可打印的内容");
        return result;
    }
    QList<int> pages;
    const QPageRanges ranges = printer.pageRanges();
    for (int i = 0; i < doc.pages.size(); ++i)
        if (printer.printRange() != QPrinter::PageRange || ranges.isEmpty() || ranges.contains(i + 1))
            pages.append(i);
    if (pages.isEmpty()) {
        result.error = QStringLiteral("所选页码范围内没有页面");
        return result;
    }
    if (printer.docName().isEmpty())
        printer.setDocName(doc.title.isEmpty() ? QStringLiteral("报表") : doc.title);
    printer.setFullPage(true);
    setPaper(printer, doc.pages.at(pages.first()));
    const bool nativePrinter = printer.outputFormat() == QPrinter::NativeFormat;

    QPainter painter;
    if (!painter.begin(&printer)) {
        result.error = QStringLiteral("无法开始打印到“%1”").arg(printer.printerName());
        return result;
    }
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int n = 0; n < pages.size(); ++n) {
        const RenderedPage &page = doc.pages.at(pages.at(n));
        if (n > 0) {
            if (!samePaper(page, doc.pages.at(pages.at(n - 1))))
                setPaper(printer, page);
            printer.newPage();
        }
        // Full-page mode puts the origin at the sheet's corner; draw in device pixels.
        ReportPainter::paintPage(painter, page, dotsPerMm);
    }
    if (!painter.end()) {
        result.error = QStringLiteral("打印作业未能完成");
        return result;
    }
    if (nativePrinter) {
        // Qt hands the job to CUPS inside end(); CUPS keeps the outcome per thread.
        if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
            result.error =
                QStringLiteral("打印系统没有接受作业：%1").arg(QString::fromLocal8Bit(cupsLastErrorString()));
            return result;
        }
    }
    result.accepted = true;
    return result;
}

ReportPrintResult print(const RenderedDocument &doc, const QString &printerName, const Options &options)
{
    ReportPrintResult result;
    const QString name = printerName.isEmpty() ? defaultPrinterName() : printerName;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull()) {
        result.error = name.isEmpty() ? QStringLiteral("您电脑中没有安装打印机！")
                                      : QStringLiteral("找不到打印机“%1”").arg(name);
        return result;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(qMax(1, options.copies));
    if (!options.jobName.isEmpty())
        printer.setDocName(options.jobName);
    if (!options.pageRanges.isEmpty()) {
        QPageRanges ranges;
        for (const auto &range : options.pageRanges)
            ranges.addRange(range.first, range.second);
        printer.setPageRanges(ranges);
        printer.setPrintRange(QPrinter::PageRange);
    }
    return printOn(printer, doc);
}

ReportPrintResult printWithDialog(const RenderedDocument &doc, QWidget *parent, const QString &printerName)
{
    ReportPrintResult result;
    const QString name = printerName.isEmpty() ? defaultPrinterName() : printerName;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        result.error = QStringLiteral("您电脑中没有安装打印机！");
        return result;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    if (!doc.pages.isEmpty())
        setPaper(printer, doc.pages.first());
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, qMax(1, int(doc.pages.size())));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted) {
        result.cancelled = true;
        return result;
    }
    return printOn(printer, doc);
}

} // namespace ReportPrinter
