#include "platform/report/ReportExport.h"
#include "platform/report/ReportPainter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace ReportExport {

namespace {

QPageSize pageSizeOf(const RenderedPage &page)
{
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Qt rounds page sizes to whole points (241 mm becomes 683 pt, not 683.15). The media
// boxes are rewritten with the exact size in the same number of characters, so every
// offset in the file stays valid.
QByteArray numberOfLength(double value, int length)
{
    for (int decimals = 6; decimals >= 0; --decimals) {
        QByteArray text = QByteArray::number(value, 'f', decimals);
        if (text.size() <= length)
            return text + QByteArray(length - text.size(), ' ');
    }
    return {};
}

void exactMediaBoxes(QByteArray &pdf, const RenderedDocument &doc)
{
    static const QByteArray tag = "/MediaBox [0 0 ";
    qsizetype at = 0;
    for (const RenderedPage &page : doc.pages) {
        at = pdf.indexOf(tag, at);
        if (at < 0)
            return;
        const qsizetype start = at + tag.size();
        const qsizetype space = pdf.indexOf(' ', start);
        const qsizetype end = pdf.indexOf(']', start);
        if (space < 0 || end < 0 || space > end)
            return;
        const QByteArray width = numberOfLength(page.size.width() * 72.0 / 25.4, int(space - start));
        const QByteArray height = numberOfLength(page.size.height() * 72.0 / 25.4, int(end - space - 1));
        if (!width.isEmpty() && !height.isEmpty()) {
            pdf.replace(start, width.size(), width);
            pdf.replace(space + 1, height.size(), height);
        }
        at = end;
    }
}

ReportExportResult cancelled()
{
    ReportExportResult r;
    r.cancelled = true;
    r.error = QStringLiteral("导出已取消");
    return r;
}

} // namespace

ReportExportResult writePdf(const RenderedDocument &doc, const QString &fileName,
                            const ReportProgress &progress)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Pellomar"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(pageSizeOf(doc.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            return {false, false, QStringLiteral("无法生成 PDF"), {}};
        const double dotsPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageSize(pageSizeOf(doc.pages.at(i)));
                writer.newPage();
            }
            ReportPainter::paintPage(painter, doc.pages.at(i), dotsPerMm);
            if (progress && !progress(i + 1, doc.pages.size())) {
                painter.end();
                return cancelled();
            }
        }
        painter.end();
    }
    exactMediaBoxes(pdf, doc);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return {false, false, QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()), {}};
    return {true, false, {}, {fileName}};
}

ReportExportResult writeJpeg(const RenderedDocument &doc, const QString &fileName,
                             const ReportExportOptions &options, const ReportProgress &progress)
{
    const QStringList files = targetFiles(doc, ReportExportFormat::Jpeg, fileName);
    const int dpi = qBound(36, options.jpegDpi, 1200);
    const double dotsPerMm = dpi / 25.4;
    QStringList written;
    for (int i = 0; i < doc.pages.size(); ++i) {
        const RenderedPage &page = doc.pages.at(i);
        QImage image(qMax(1, qRound(page.size.width() * dotsPerMm)),
                     qMax(1, qRound(page.size.height() * dotsPerMm)), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            ReportPainter::paintPage(painter, page, dotsPerMm);
        }
        QSaveFile file(files.at(i));
        if (!file.open(QIODevice::WriteOnly) ||
            !image.save(&file, "JPEG", qBound(1, options.jpegQuality, 100)) || !file.commit()) {
            for (const QString &f : written)
                QFile::remove(f);
            return {
                false, false, QStringLiteral("无法写入文件 %1：%2").arg(files.at(i), file.errorString()), {}};
        }
        written.append(files.at(i));
        if (progress && !progress(i + 1, doc.pages.size())) {
            for (const QString &f : written)
                QFile::remove(f);
            return cancelled();
        }
    }
    return {true, false, {}, written};
}

} // namespace ReportExport
