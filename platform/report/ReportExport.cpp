#include "platform/report/ReportExport.h"

#include <QFileInfo>

namespace ReportExport {

ReportExportResult write(const RenderedDocument &doc, ReportExportFormat format, const QString &fileName,
                         const ReportExportOptions &options, const ReportProgress &progress)
{
    if (doc.pages.isEmpty())
        return {false, false, QStringLiteral("报表没有页面，无可导出的内容"), {}};
    switch (format) {
    case ReportExportFormat::Pdf:
        return writePdf(doc, fileName, progress);
    case ReportExportFormat::Jpeg:
        return writeJpeg(doc, fileName, options, progress);
    case ReportExportFormat::Html:
        return writeHtml(doc, fileName, progress);
    case ReportExportFormat::Rtf:
        return writeRtf(doc, fileName, progress);
    case ReportExportFormat::ExcelXml:
        return writeExcelXml(doc, fileName, progress);
    case ReportExportFormat::Xlsx:
        return writeXlsx(doc, fileName, progress);
    }
    return {};
}

QStringList targetFiles(const RenderedDocument &doc, ReportExportFormat format, const QString &fileName)
{
    if (format != ReportExportFormat::Jpeg || doc.pages.size() <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QStringList files;
    for (int i = 1; i <= doc.pages.size(); ++i)
        files.append(QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(suffix));
    return files;
}

QString extension(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Pdf:
        return QStringLiteral("pdf");
    case ReportExportFormat::Jpeg:
        return QStringLiteral("jpg");
    case ReportExportFormat::Html:
        return QStringLiteral("html");
    case ReportExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ReportExportFormat::ExcelXml:
        return QStringLiteral("xml");
    case ReportExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    }
    return {};
}

QString fileFilter(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Pdf:
        return QStringLiteral("PDF 文件 (*.pdf)");
    case ReportExportFormat::Jpeg:
        return QStringLiteral("JPEG 图像 (*.jpg *.jpeg)");
    case ReportExportFormat::Html:
        return QStringLiteral("HTML 网页 (*.html *.htm)");
    case ReportExportFormat::Rtf:
        return QStringLiteral("RTF 富文本 (*.rtf)");
    case ReportExportFormat::ExcelXml:
        return QStringLiteral("Excel XML 电子表格 (*.xml)");
    case ReportExportFormat::Xlsx:
        return QStringLiteral("Excel 工作簿 (*.xlsx)");
    }
    return {};
}

QString caption(ReportExportFormat format)
{
    switch (format) {
    case ReportExportFormat::Xlsx:
        return QStringLiteral("保存Xlsx格式(直接生成，无需安装Excel)");
    case ReportExportFormat::ExcelXml:
        return QStringLiteral("保存XML格式(无需安装Excel)");
    case ReportExportFormat::Pdf:
        return QStringLiteral("保存PDF格式");
    case ReportExportFormat::Jpeg:
        return QStringLiteral("保存JPG图像格式");
    case ReportExportFormat::Html:
        return QStringLiteral("保存HTML网页格式");
    case ReportExportFormat::Rtf:
        return QStringLiteral("保存RTF富文本格式");
    }
    return {};
}

QList<ReportExportFormat> formats()
{
    return {ReportExportFormat::Xlsx, ReportExportFormat::ExcelXml, ReportExportFormat::Pdf,
            ReportExportFormat::Jpeg, ReportExportFormat::Html,     ReportExportFormat::Rtf};
}

} // namespace ReportExport
