// Pictures of the template designer on the delivery note, to look at by eye (not a test):
//   Xvfb :57 & DISPLAY=:57 designer_screenshot /tmp/shots
// designer.png: one text selected, properties and data tree; designer-multi.png: two texts
// selected out of line; designer-aligned.png: the same after "顶端对齐"; designer-band.png:
// band and page settings, a text being edited in place.

#include "tests/platform/report/ReportTestData.h"

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerView.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/ChineseUi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace ReportTestData;

namespace {

DesignerObjectRef objectNamed(const ReportTemplate &t, const QString &band, const QString &name)
{
    const int b = t.bandIndex(band);
    for (int i = 0; b >= 0 && i < t.bands.at(b).objects.size(); ++i)
        if (t.bands.at(b).objects.at(i).name == name)
            return {b, i};
    return {};
}

void shoot(QWidget *window, const QString &file)
{
    QTest::qWait(300);
    window->grab().save(file);
    qInfo("%s", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ChineseUi::Install(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("送货单.pmrt"));
    QFile::copy(QStringLiteral(REPORT_TEST_DATA_DIR "/delivery-note.pmrt"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    ReportDataSources sources;
    fillDeliveryNote(sources, 3, 5);
    DesignerWindow window(sources);
    QString error;
    if (!window.open(file, &error)) {
        qWarning("%s", qPrintable(error));
        return 1;
    }
    window.resize(1500, 950);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    DesignerDocument *doc = window.document();
    window.view()->zoomToWidth();

    // One text selected; a field chosen in the tree shows its description.
    doc->setSelection({objectNamed(doc->report(), QStringLiteral("单据头"), QStringLiteral("客户"))});
    QTreeWidget *tree = window.dataTree()->tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, DesignerDataTree::NameRole).toString() == QStringLiteral("客户名称"))
            tree->setCurrentItem(*it);
    shoot(&window, out + QStringLiteral("/designer.png"));

    // Two texts out of line, selected together, then aligned to the first one's top.
    const DesignerObjectRef customer =
        objectNamed(doc->report(), QStringLiteral("单据头"), QStringLiteral("客户"));
    const DesignerObjectRef number =
        objectNamed(doc->report(), QStringLiteral("单据头"), QStringLiteral("单号"));
    const DesignerObjectRef order =
        objectNamed(doc->report(), QStringLiteral("单据头"), QStringLiteral("订单"));
    doc->setSelection({number});
    doc->moveSelection(0, 30);
    doc->setSelection({order});
    doc->moveSelection(-150, 0);
    doc->setSelection({customer, number});
    window.view()->zoomToWidth();
    shoot(&window, out + QStringLiteral("/designer-multi.png"));
    window.action(QStringLiteral("actAlignTop"))->trigger();
    shoot(&window, out + QStringLiteral("/designer-aligned.png"));

    // Nothing selected, the column header current: band and page settings; a text edited in place.
    doc->setSelection({});
    doc->setCurrentBand(doc->report().bandIndex(QStringLiteral("列头")));
    window.view()->editText(objectNamed(doc->report(), QStringLiteral("合计"), QStringLiteral("备注")));
    shoot(&window, out + QStringLiteral("/designer-band.png"));
    return 0;
}
