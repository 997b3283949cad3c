#include "platform/report/designer/ReportDesigner.h"

#include "platform/report/ReportDataSources.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/Prompter.h"

#include <QEventLoop>

bool DesignReportTemplate(const QString &templateFile, const ReportDataSources &sources, QWidget *parent)
{
    DesignerWindow window(sources, parent);
    QString error;
    if (!window.open(templateFile, &error)) {
        Prompter::current().error(QStringLiteral("载入模板文件失败！") + error);
        return false;
    }
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&window, &DesignerWindow::closed, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
    return window.document()->wasSaved();
}
