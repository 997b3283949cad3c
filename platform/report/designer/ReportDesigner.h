#pragma once

#include <QString>

class QWidget;
class ReportDataSources;

// Opens the template designer on one template file and returns when the operator closes it.
// `sources` lists what the template may use (datasets with aliases, host functions) for the
// data tree; the designer never runs the report. Answers true when the file was saved.
bool DesignReportTemplate(const QString &templateFile, const ReportDataSources &sources,
                          QWidget *parent = nullptr);
