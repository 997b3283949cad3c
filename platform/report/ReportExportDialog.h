#pragma once

#include "platform/report/ReportExport.h"

#include <functional>

class QWidget;

// The window side of an export: asks for the file name, asks before replacing any
// existing file (for JPEG every numbered page file), for JPEG asks the resolution, and shows
// progress with a cancel button.
namespace ReportExportDialog {

struct Hooks {
    // Returns the chosen file name, empty when cancelled. Default: a save-file dialog.
    std::function<QString(QWidget *parent, const QString &caption, const QString &suggested,
                          const QString &filter)>
        askFileName;
    // True when the listed existing files may be replaced. Default: a yes/no message box.
    std::function<bool(QWidget *parent, const QStringList &existing)> confirmOverwrite;
    // JPEG resolution in dpi, 0 when cancelled. Default: a number input, 150 suggested.
    std::function<int(QWidget *parent)> askResolution;
};

ReportExportResult run(QWidget *parent, const RenderedDocument &doc, ReportExportFormat format,
                       const QString &suggestedName = {}, const Hooks &hooks = {});

} // namespace ReportExportDialog
