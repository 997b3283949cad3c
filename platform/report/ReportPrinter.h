#pragma once

#include "platform/report/RenderedDocument.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

struct ReportPrintResult {
    bool accepted = false;  // the print system took the job
    bool cancelled = false; // the user closed the print dialog
    QString error;
};

// Printing through Qt Print Support (CUPS on Linux). Pages print at their true size:
// the printer is set to the page's paper in millimetres, full-page coordinates (no
// page-rect offset) and its own resolution, so 100 mm in the document is 100 mm on paper.
namespace ReportPrinter {

bool hasPrinters();
QStringList printerNames();
QString defaultPrinterName();

struct Options {
    int copies = 1;
    QList<QPair<int, int>> pageRanges; // 1-based, inclusive; empty = all pages
    QString jobName;                   // default: the document's title
};

// Prints to the named printer (empty = the default printer) without a dialog.
ReportPrintResult print(const RenderedDocument &doc, const QString &printerName, const Options &options = {});

// Shows the print dialog for the named printer (empty = default); prints what the user
// chose there (printer, copies, page range).
ReportPrintResult printWithDialog(const RenderedDocument &doc, QWidget *parent,
                                  const QString &printerName = {});

// Prints on a configured printer, honouring its page ranges and copy count.
ReportPrintResult printOn(QPrinter &printer, const RenderedDocument &doc);

} // namespace ReportPrinter
