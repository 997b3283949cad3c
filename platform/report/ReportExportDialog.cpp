#include "platform/report/ReportExportDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace ReportExportDialog {

ReportExportResult run(QWidget *parent, const RenderedDocument &doc, ReportExportFormat format,
                       const QString &suggestedName, const Hooks &hooks)
{
    ReportExportResult result;
    const QString suffix = ReportExport::extension(format);
    QString suggested =
        suggestedName.isEmpty() ? (doc.title.isEmpty() ? QStringLiteral("报表") : doc.title) : suggestedName;
    if (QFileInfo(suggested).suffix().isEmpty())
        suggested += QLatin1Char('.') + suffix;
    if (QFileInfo(suggested).isRelative())
        suggested = QDir::home().filePath(suggested);
    const QString caption = ReportExport::caption(format);
    QString fileName =
        hooks.askFileName
            ? hooks.askFileName(parent, caption, suggested, ReportExport::fileFilter(format))
            : QFileDialog::getSaveFileName(parent, caption, suggested, ReportExport::fileFilter(format),
                                           nullptr, QFileDialog::DontConfirmOverwrite);
    if (fileName.isEmpty()) {
        result.cancelled = true;
        return result;
    }
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + suffix;

    QStringList existing;
    for (const QString &file : ReportExport::targetFiles(doc, format, fileName))
        if (QFileInfo::exists(file))
            existing.append(file);
    if (!existing.isEmpty()) {
        const bool replace =
            hooks.confirmOverwrite
                ? hooks.confirmOverwrite(parent, existing)
                : QMessageBox::question(
                      parent, QStringLiteral("友情提示："),
                      QStringLiteral("以下文件已存在，是否覆盖？\n%1").arg(existing.join(QLatin1Char('\n'))),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        if (!replace) {
            result.cancelled = true;
            return result;
        }
    }

    ReportExportOptions options;
    if (format == ReportExportFormat::Jpeg) {
        bool ok = true;
        options.jpegDpi =
            hooks.askResolution
                ? hooks.askResolution(parent)
                : QInputDialog::getInt(parent, caption, QStringLiteral("图像分辨率（每英寸点数）："),
                                       options.jpegDpi, 72, 600, 1, &ok);
        if (!ok || options.jpegDpi <= 0) {
            result.cancelled = true;
            return result;
        }
    }

    QProgressDialog progress(QStringLiteral("正在导出……"), QStringLiteral("取消"), 0,
                             qMax(1, int(doc.pages.size())), parent);
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    result = ReportExport::write(doc, format, fileName, options, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    return result;
}

} // namespace ReportExportDialog
