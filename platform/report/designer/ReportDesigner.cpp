#include "platform/report/designer/ReportDesigner.h"

#include "platform/report/ReportDataSources.h"

// Placeholder until the designer window exists: nothing is edited, nothing saved.
bool DesignReportTemplate(const QString &, const ReportDataSources &, QWidget *)
{
    return false;
}
