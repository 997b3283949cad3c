#pragma once

#include "platform/report/RenderedDocument.h"

#include <QString>
#include <QStringList>

#include <functional>

// Exports of a rendered document to files. Every export writes only what the
// document holds, so preview, print and files show the same pages.
enum class ReportExportFormat { Pdf, Jpeg, Html, Rtf, ExcelXml, Xlsx };

struct ReportExportOptions {
    int jpegDpi = 150; // resolution of JPEG pages
    int jpegQuality = 90;
};

// Called after each page; returning false cancels the export (files are not left behind).
using ReportProgress = std::function<bool(int done, int total)>;

struct ReportExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    QStringList files; // what was written
};

namespace ReportExport {

ReportExportResult write(const RenderedDocument &doc, ReportExportFormat format, const QString &fileName,
                         const ReportExportOptions &options = {}, const ReportProgress &progress = {});

// The files an export to `fileName` writes: one, or for JPEG with several pages
// name_1.jpg, name_2.jpg ... (so callers can ask before overwriting any of them).
QStringList targetFiles(const RenderedDocument &doc, ReportExportFormat format, const QString &fileName);

QString extension(ReportExportFormat format);  // without the dot
QString fileFilter(ReportExportFormat format); // for file dialogs
QString caption(ReportExportFormat format);    // menu text
QList<ReportExportFormat> formats();

// Single exporters (write() dispatches to these).
ReportExportResult writePdf(const RenderedDocument &doc, const QString &fileName,
                            const ReportProgress &progress);
ReportExportResult writeJpeg(const RenderedDocument &doc, const QString &fileName,
                             const ReportExportOptions &options, const ReportProgress &progress);
ReportExportResult writeHtml(const RenderedDocument &doc, const QString &fileName,
                             const ReportProgress &progress);
ReportExportResult writeRtf(const RenderedDocument &doc, const QString &fileName,
                            const ReportProgress &progress);
ReportExportResult writeExcelXml(const RenderedDocument &doc, const QString &fileName,
                                 const ReportProgress &progress);
ReportExportResult writeXlsx(const RenderedDocument &doc, const QString &fileName,
                             const ReportProgress &progress);

} // namespace ReportExport
