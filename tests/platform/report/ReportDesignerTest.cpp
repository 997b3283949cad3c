#include "tests/platform/report/ReportTestData.h"

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerItems.h"
#include "platform/report/designer/DesignerPropertyPanel.h"
#include "platform/report/designer/DesignerScene.h"
#include "platform/report/designer/DesignerView.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/ui/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <unistd.h>

using namespace ReportTestData;

namespace {

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The line of the saved file that holds the template root (band -2), the page (band -1),
// a band, or an object of a band: the writer puts each element on a line of its own.
QString elementLine(const QByteArray &saved, int band, int object)
{
    const QStringList lines = QString::fromUtf8(saved).split(QLatin1Char('\n'));
    const QString start = band == -2   ? QStringLiteral("<PellomarReport")
                          : band == -1 ? QStringLiteral("<Page")
                                       : QStringLiteral("<Band ");
    int seen = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).trimmed().startsWith(start))
            continue;
        if (band < 0)
            return lines.at(i);
        if (++seen == band)
            return object < 0 ? lines.at(i) : lines.value(i + 1 + object);
    }
    return {};
}

ReportTemplate loadFile(const QString &fileName)
{
    ReportTemplate t;
    QString error;
    if (!ReportTemplateXml::load(fileName, &t, &error))
        qWarning() << "template does not load:" << error;
    return t;
}

int bandNamed(const ReportTemplate &t, const QString &name)
{
    return t.bandIndex(name);
}

DesignerObjectRef objectNamed(const ReportTemplate &t, const QString &band, const QString &name)
{
    const int b = t.bandIndex(band);
    for (int i = 0; b >= 0 && i < t.bands.at(b).objects.size(); ++i)
        if (t.bands.at(b).objects.at(i).name == name)
            return {b, i};
    return {};
}

// Answers the next message box that opens with the button of this text; records its text.
void answerNextBox(const QString &button, QString *seenText)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, seenText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (seenText)
            *seenText = box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == button)
                b->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

} // namespace

class ReportDesignerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ReportDataSources m_sources;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scoped;

    // A fresh copy of the delivery-note template to edit.
    QString freshCopy(const QString &name = QStringLiteral("note.pmrt"))
    {
        const QString target = m_dir.filePath(name);
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(REPORT_TEST_DATA_DIR "/delivery-note.pmrt"), target))
            qWarning() << "cannot copy the template";
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fillDeliveryNote(m_sources, 3, 5);
        m_scoped = std::make_unique<ScopedPrompter>(m_prompter);
    }

    void init() { m_prompter.clear(); }

    // ---- the document model ----

    void scriptedEditingLandsInTheSavedFile()
    {
        const QString file = freshCopy();
        DesignerDocument doc;
        QString error;
        QVERIFY2(doc.load(file, &error), qPrintable(error));
        const int master = bandNamed(doc.report(), QStringLiteral("单据头"));
        QVERIFY(master >= 0);
        const int before = doc.report().bands.at(master).objects.size();

        const DesignerObjectRef ref =
            doc.insertField(master, QPoint(1200, 75), QStringLiteral("主表"), QStringLiteral("客户名称"));
        QVERIFY(ref.isValid());
        QCOMPARE(doc.selection(), QList<DesignerObjectRef>{ref});
        QVERIFY(doc.nudge(Qt::Key_Right, Qt::NoModifier)); // 1 mm right
        QVERIFY(doc.nudge(Qt::Key_Down, Qt::NoModifier));  // 1 mm down
        QCOMPARE(doc.object(ref)->geometry.topLeft(), QPoint(1210, 85));
        doc.undoStack()->undo();
        doc.undoStack()->undo();
        doc.undoStack()->redo();
        QCOMPARE(doc.object(ref)->geometry.topLeft(), QPoint(1210, 75));
        QVERIFY(doc.isModified());
        QVERIFY2(doc.save(&error), qPrintable(error));
        QVERIFY(!doc.isModified());
        QVERIFY(doc.wasSaved());

        const ReportTemplate saved = loadFile(file);
        QCOMPARE(saved.bands.at(master).objects.size(), before + 1);
        const ReportObject &added = saved.bands.at(master).objects.last();
        QCOMPARE(added.text, QStringLiteral("[主表.客户名称]"));
        QCOMPARE(added.geometry, QRect(1210, 75, 300, 60));
        // The engine prints the customer there: 10 mm margin + 121 mm, 8 mm margin + caption band 12 mm + 7.5
        // mm.
        const RenderedDocument rendered = ReportLayouter::layout(saved, m_sources);
        QVERIFY(!rendered.pages.isEmpty());
        bool found = false;
        for (const RenderedItem &item : rendered.pages.first().items)
            if (item.kind == RenderedItem::Kind::Text &&
                item.text == QStringLiteral("华南五金贸易有限公司")) {
                QCOMPARE(item.rect.topLeft(), QPointF(131.0, 27.5));
                found = true;
            }
        QVERIFY(found);
    }

    void arrowKeysMoveAndResize_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRect>("expected");
        const QRect start(100, 10, 300, 60);
        QTest::newRow("右 1 mm") << int(Qt::Key_Right) << 0 << start.translated(10, 0);
        QTest::newRow("左 0.1 mm") << int(Qt::Key_Left) << int(Qt::ControlModifier)
                                   << start.translated(-1, 0);
        QTest::newRow("上 1 mm") << int(Qt::Key_Up) << 0 << start.translated(0, -10);
        QTest::newRow("加宽 1 mm") << int(Qt::Key_Right) << int(Qt::ShiftModifier)
                                   << start.adjusted(0, 0, 10, 0);
        QTest::newRow("减高 0.1 mm") << int(Qt::Key_Up) << int(Qt::ShiftModifier | Qt::ControlModifier)
                                     << start.adjusted(0, 0, 0, -1);
    }

    void arrowKeysMoveAndResize()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QRect, expected);
        ReportTemplate t;
        t.bands.append(ReportBand());
        ReportObject o;
        o.geometry = QRect(100, 10, 300, 60);
        t.bands[0].objects.append(o);
        DesignerDocument doc;
        doc.setReport(t);
        doc.setSelection({{0, 0}});
        QVERIFY(doc.nudge(key, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(doc.report().bands[0].objects[0].geometry, expected);
        QCOMPARE(doc.undoStack()->count(), 1);
        doc.undoStack()->undo();
        QCOMPARE(doc.report(), t);
    }

    void unchangedTemplateKeepsItsBytes()
    {
        const QString file = freshCopy();
        const QByteArray original = fileBytes(file);
        DesignerDocument doc;
        QString error;
        QVERIFY(doc.load(file, &error));
        // Saved without a change, and after a change that was undone: not one byte differs.
        QVERIFY(doc.save(&error));
        QCOMPARE(fileBytes(file), original);
        doc.setSelection({{1, 0}});
        doc.moveSelection(50, 0);
        doc.undoStack()->undo();
        QVERIFY(doc.save(&error));
        QCOMPARE(fileBytes(file), original);
        QVERIFY(!doc.wasSaved());

        // Once rewritten, saving again writes the same bytes, and they read back equal.
        doc.moveSelection(50, 0);
        QVERIFY(doc.save(&error));
        const QByteArray written = fileBytes(file);
        QVERIFY(written != original);
        QVERIFY(doc.save(&error));
        QCOMPARE(fileBytes(file), written);
        const ReportTemplate reread = loadFile(file);
        QCOMPARE(reread, doc.report());
        QCOMPARE(ReportTemplateXml::write(reread), written);
    }

    void failedSaveKeepsTheOldFile()
    {
        const QString file = freshCopy();
        const QByteArray original = fileBytes(file);
        DesignerDocument doc;
        QString error;
        QVERIFY(doc.load(file, &error));
        doc.setSelection({{1, 0}});
        doc.moveSelection(50, 0);
        // A folder that cannot be written: the save fails, the file and the modified mark stay.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool saved = doc.save(&error);
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (::geteuid() == 0)
            QVERIFY(saved); // root writes anywhere; nothing to show then
        else {
            QVERIFY(!saved);
            QVERIFY(!error.isEmpty());
            QVERIFY(doc.isModified());
            QCOMPARE(fileBytes(file), original);
        }
    }

    void alignAndSizeFollowTheFirstSelected_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<QRect>>("expected");
        // The anchor (first selected) is at (100, 20) 200×60; the other at (400, 45) 100×30.
        QTest::newRow("左") << int(DesignerAlignment::Left)
                            << QList<QRect>{{100, 20, 200, 60}, {100, 45, 100, 30}};
        QTest::newRow("右") << int(DesignerAlignment::Right)
                            << QList<QRect>{{100, 20, 200, 60}, {200, 45, 100, 30}};
        QTest::newRow("顶") << int(DesignerAlignment::Top)
                            << QList<QRect>{{100, 20, 200, 60}, {400, 20, 100, 30}};
        QTest::newRow("底") << int(DesignerAlignment::Bottom)
                            << QList<QRect>{{100, 20, 200, 60}, {400, 50, 100, 30}};
        QTest::newRow("水平居中") << int(DesignerAlignment::HCenter)
                                  << QList<QRect>{{100, 20, 200, 60}, {150, 45, 100, 30}};
        QTest::newRow("垂直居中") << int(DesignerAlignment::VCenter)
                                  << QList<QRect>{{100, 20, 200, 60}, {400, 35, 100, 30}};
        QTest::newRow("同宽") << int(DesignerAlignment::SameWidth)
                              << QList<QRect>{{100, 20, 200, 60}, {400, 45, 200, 30}};
        QTest::newRow("同高") << int(DesignerAlignment::SameHeight)
                              << QList<QRect>{{100, 20, 200, 60}, {400, 45, 100, 60}};
    }

    void alignAndSizeFollowTheFirstSelected()
    {
        QFETCH(int, alignment);
        QFETCH(QList<QRect>, expected);
        ReportTemplate t;
        t.bands.append(ReportBand());
        ReportObject a, b;
        a.geometry = QRect(400, 45, 100, 30);
        b.geometry = QRect(100, 20, 200, 60);
        t.bands[0].objects = {a, b};
        DesignerDocument doc;
        doc.setReport(t);
        doc.setSelection({{0, 1}, {0, 0}}); // b first: b is the anchor
        doc.align(DesignerAlignment(alignment));
        QCOMPARE(doc.report().bands[0].objects[1].geometry, expected[0]);
        QCOMPARE(doc.report().bands[0].objects[0].geometry, expected[1]);
        QCOMPARE(doc.undoStack()->count(), 1);
    }

    void objectOperationsAreUndoable()
    {
        const QString file = freshCopy();
        DesignerDocument doc;
        QString error;
        QVERIFY(doc.load(file, &error));
        const ReportTemplate original = doc.report();
        const int header = bandNamed(original, QStringLiteral("列头"));
        const int footer = bandNamed(original, QStringLiteral("页脚"));
        const int headerCount = original.bands.at(header).objects.size();

        // Copy two header cells, paste them into the page footer and into their own band.
        doc.setSelection({{header, 0}, {header, 1}});
        const QByteArray copied = doc.copiedSelection();
        QVERIFY(doc.paste(copied, footer));
        QCOMPARE(doc.selection().size(), 2);
        const ReportBand &pastedInto = doc.report().bands.at(footer);
        QCOMPARE(pastedInto.objects.last().text, QStringLiteral("商品名称"));
        QCOMPARE(pastedInto.objects.last().geometry, original.bands.at(header).objects.at(1).geometry);
        QVERIFY(doc.paste(copied, header));
        // On top of the originals the copies are shifted 2 mm, and get names of their own.
        const QList<ReportObject> &cells = doc.report().bands.at(header).objects;
        QCOMPARE(cells.size(), headerCount + 2);
        QCOMPARE(cells.last().geometry, cells.at(1).geometry.translated(20, 20));
        QVERIFY(cells.last().name != cells.at(1).name);

        // Front and back change the drawing order only.
        doc.setSelection({{header, 0}});
        doc.bringToFront();
        QCOMPARE(doc.report().bands.at(header).objects.last().name, QStringLiteral("cXH"));
        QCOMPARE(doc.selection(), (QList<DesignerObjectRef>{{header, headerCount + 1}}));
        doc.sendToBack();
        QCOMPARE(doc.report().bands.at(header).objects.first().name, QStringLiteral("cXH"));

        // Cut and delete.
        doc.setSelection({{header, 2}, {header, 3}});
        doc.cut();
        QCOMPARE(doc.report().bands.at(header).objects.size(), headerCount);
        QVERIFY(doc.selection().isEmpty());
        doc.setSelection({{header, 0}});
        doc.deleteSelection();
        QCOMPARE(doc.report().bands.at(header).objects.size(), headerCount - 1);
        // Pasting the cut objects puts them back where they were.
        QVERIFY(doc.paste(header));
        QCOMPARE(doc.report().bands.at(header).objects.size(), headerCount + 1);

        // Moving an object to another band by placing it there.
        const DesignerObjectRef cell{header, 0};
        doc.setSelection({cell});
        doc.place({{cell, footer, QRect(10, 5, 150, 50)}}, QStringLiteral("移动"));
        QCOMPARE(doc.report().bands.at(footer).objects.last().geometry, QRect(10, 5, 150, 50));
        QCOMPARE(doc.selection(),
                 (QList<DesignerObjectRef>{{footer, int(doc.report().bands.at(footer).objects.size()) - 1}}));

        while (doc.undoStack()->canUndo())
            doc.undoStack()->undo();
        QCOMPARE(doc.report(), original);
        QVERIFY(!doc.isModified());
    }

    void bandsKeepTheirOrder()
    {
        const QString file = freshCopy();
        DesignerDocument doc;
        QString error;
        QVERIFY(doc.load(file, &error));
        const ReportTemplate original = doc.report();
        auto types = [&doc] {
            QStringList names;
            for (const ReportBand &b : doc.report().bands)
                names.append(reportBandTypeName(b.type));
            return names;
        };
        // One title and one page footer: a second cannot be added.
        QVERIFY(!doc.canAddBand(ReportBandType::ReportTitle));
        QVERIFY(!doc.canAddBand(ReportBandType::PageFooter));
        QCOMPARE(doc.addBand(ReportBandType::PageFooter), -1);
        // A page header goes under the title, a summary above the page footer, a group
        // header after the current band.
        QCOMPARE(doc.addBand(ReportBandType::PageHeader), 1);
        const int summary = doc.addBand(ReportBandType::ReportSummary);
        QCOMPARE(summary, int(doc.report().bands.size()) - 2);
        doc.setCurrentBand(bandNamed(doc.report(), QStringLiteral("单据头")));
        const int group = doc.addBand(ReportBandType::GroupHeader);
        QCOMPARE(group, bandNamed(doc.report(), QStringLiteral("单据头")) + 1);
        QCOMPARE(types(),
                 (QStringList{"ReportTitle", "PageHeader", "MasterData", "GroupHeader", "ColumnHeader",
                              "DetailData", "DetailData", "DataFooter", "ReportSummary", "PageFooter"}));
        // Fixed bands stay where they are; others move among themselves.
        QVERIFY(!doc.canMoveBand(0, 1));
        QVERIFY(!doc.canMoveBand(2, -1)); // would pass the page header
        QVERIFY(!doc.canMoveBand(int(doc.report().bands.size()) - 1, -1));
        QVERIFY(doc.moveBand(group, 1));
        QCOMPARE(doc.report().bands.at(group + 1).type, ReportBandType::GroupHeader);
        // Removing a band takes its objects with it; undo brings them back.
        const int master = bandNamed(doc.report(), QStringLiteral("单据头"));
        doc.removeBand(master);
        QCOMPARE(bandNamed(doc.report(), QStringLiteral("单据头")), -1);
        doc.setBandHeight(0, 333);
        QCOMPARE(doc.report().bands.at(0).height, 333);
        while (doc.undoStack()->canUndo())
            doc.undoStack()->undo();
        QCOMPARE(doc.report(), original);
    }

    void pageSettingsTheEngineRefusesAreNotTaken()
    {
        DesignerDocument doc;
        doc.setReport(ReportTemplate());
        QSignalSpy notices(&doc, &DesignerDocument::notice);
        QVERIFY(
            !doc.changeReport(QStringLiteral("左边距"), [](ReportTemplate &t) { t.page.marginLeft = 2000; }));
        QVERIFY(!doc.changeReport(QStringLiteral("纸宽"), [](ReportTemplate &t) { t.page.width = 50; }));
        QCOMPARE(notices.count(), 2);
        QCOMPARE(doc.undoStack()->count(), 0);
        QVERIFY(doc.changeReport(QStringLiteral("横向"), [](ReportTemplate &t) { t.page.landscape = true; }));
        QCOMPARE(doc.report().page.sheetSize(), QSize(2970, 2100));
    }

    // ---- the window ----

    void fieldDroppedOnBandsCreatesBoundTexts()
    {
        const QString file = freshCopy();
        DesignerWindow window(m_sources);
        QString error;
        QVERIFY(window.open(file, &error));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesignerView *view = window.view();
        DesignerScene *scene = window.scene();
        DesignerDocument *doc = window.document();

        // The tree lists datasets with aliases and functions by category.
        QTreeWidget *tree = window.dataTree()->tree();
        auto findItem = [tree](const QString &dataset, const QString &name) -> QTreeWidgetItem * {
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->data(0, DesignerDataTree::NameRole).toString() == name &&
                    (*it)->data(0, DesignerDataTree::DatasetRole).toString() == dataset)
                    return *it;
            return nullptr;
        };
        QTreeWidgetItem *customer = findItem(QStringLiteral("主表"), QStringLiteral("客户名称"));
        QTreeWidgetItem *price = findItem(QStringLiteral("从表"), QStringLiteral("单价"));
        QTreeWidgetItem *money = findItem(QString(), QStringLiteral("f数字转大写金额"));
        QVERIFY(customer && price && money);
        QCOMPARE(money->parent()->text(0), QStringLiteral("Vantoric函数"));
        QVERIFY(money->toolTip(0).contains(QStringLiteral("function f数字转大写金额")));

        auto drop = [&](QTreeWidgetItem *item, int band, QPoint at) {
            view->ensureVisible(scene->bandRect(band));
            QCoreApplication::processEvents();
            const QPoint pos = view->mapFromScene(scene->bandRect(band).topLeft() + QPointF(at));
            QMimeData mime;
            mime.setData(DesignerView::fieldMimeType(), DesignerDataTree::dragData(item));
            QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &enter);
            QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &move);
            QDropEvent dropped(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &dropped);
            return dropped.isAccepted();
        };

        view->setZoom(2.0);
        const int master = bandNamed(doc->report(), QStringLiteral("单据头"));
        const int masterCount = doc->report().bands.at(master).objects.size();
        QVERIFY(drop(customer, master, QPoint(600, 40)));
        const ReportObject &bound = doc->report().bands.at(master).objects.last();
        QCOMPARE(doc->report().bands.at(master).objects.size(), masterCount + 1);
        QCOMPARE(bound.text, QStringLiteral("[主表.客户名称]"));
        QVERIFY2(qAbs(bound.geometry.x() - 600) <= 13 && qAbs(bound.geometry.y() - 50) <= 13,
                 qPrintable(QStringLiteral("%1,%2").arg(bound.geometry.x()).arg(bound.geometry.y())));

        const int header = bandNamed(doc->report(), QStringLiteral("列头"));
        const int lines = bandNamed(doc->report(), QStringLiteral("明细"));
        const int headerCount = doc->report().bands.at(header).objects.size();
        const int lineCount = doc->report().bands.at(lines).objects.size();
        QVERIFY(drop(price, header, QPoint(500, 10)));
        QCOMPARE(doc->report().bands.at(header).objects.size(), headerCount + 1);
        QCOMPARE(doc->report().bands.at(lines).objects.size(), lineCount + 1);
        const ReportObject &caption = doc->report().bands.at(header).objects.last();
        const ReportObject &value = doc->report().bands.at(lines).objects.last();
        QCOMPARE(caption.text, QStringLiteral("单价"));
        QCOMPARE(value.text, QStringLiteral("[从表.单价]"));
        QCOMPARE(value.geometry.x(), caption.geometry.x());
        QCOMPARE(value.geometry.y(), 0);
        QCOMPARE(doc->selection().size(), 2);
        // One drop, one undo step.
        doc->undoStack()->undo();
        QCOMPARE(doc->report().bands.at(header).objects.size(), headerCount);
        QCOMPARE(doc->report().bands.at(lines).objects.size(), lineCount);

        // A function dropped on the summary area calls it.
        const int totals = bandNamed(doc->report(), QStringLiteral("合计"));
        QVERIFY(drop(money, totals, QPoint(100, 100)));
        QCOMPARE(doc->report().bands.at(totals).objects.last().text, QStringLiteral("[f数字转大写金额()]"));
        // Outside every band nothing is dropped.
        QMimeData mime;
        mime.setData(DesignerView::fieldMimeType(), DesignerDataTree::dragData(customer));
        const QPoint outside = view->mapFromScene(QPointF(-100, -100));
        QDropEvent dropped(outside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &dropped);
        QVERIFY(!dropped.isAccepted());
    }

    void panelEditsReachTheFile_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("object"); // empty: band or page editor
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("attribute"); // expected in the saved element

        auto row = [](const char *tag, const char *band, const char *object, const char *editor,
                      QVariant value, const char *attribute) {
            QTest::newRow(tag) << QString::fromUtf8(band) << QString::fromUtf8(object)
                               << QString::fromLatin1(editor) << value << QString::fromUtf8(attribute);
        };
        row("name", "单据头", "客户", "objName", QStringLiteral("客户栏"), "name=\"客户栏\"");
        row("text", "单据头", "客户", "objText", QStringLiteral("客户：[主表.客户名称]"),
            ">客户：[主表.客户名称]<");
        row("x", "单据头", "客户", "objX", 12.5, "x=\"125\"");
        row("y", "单据头", "客户", "objY", 3.0, "y=\"30\"");
        row("width", "单据头", "客户", "objWidth", 80.0, "width=\"800\"");
        row("height", "单据头", "客户", "objHeight", 9.5, "height=\"95\"");
        row("font", "单据头", "客户", "objFont", QStringLiteral("楷体"), "font=\"楷体\"");
        row("font size", "单据头", "客户", "objFontSize", 14.0, "fontSize=\"14\"");
        row("bold", "单据头", "客户", "objBold", true, "bold=\"true\"");
        row("italic", "单据头", "客户", "objItalic", true, "italic=\"true\"");
        row("underline", "单据头", "客户", "objUnderline", true, "underline=\"true\"");
        row("color", "单据头", "客户", "objColor", QColor(0x12, 0x34, 0x56), "color=\"#123456\"");
        row("align", "单据头", "客户", "objAlign", int(Qt::AlignRight), "align=\"right\"");
        row("valign", "单据头", "客户", "objVAlign", int(Qt::AlignBottom), "valign=\"bottom\"");
        row("format", "单据头", "客户", "objFormat", QStringLiteral("#,##0.00"), "format=\"#,##0.00\"");
        row("word wrap", "单据头", "客户", "objWordWrap", false, "wordWrap=\"false\"");
        row("can grow", "单据头", "客户", "objCanGrow", true, "canGrow=\"true\"");
        row("can shrink", "单据头", "客户", "objCanShrink", true, "canShrink=\"true\"");
        row("stretch", "单据头", "客户", "objStretch", true, "stretch=\"true\"");
        row("rotation", "单据头", "客户", "objRotation", 90, "rotation=\"90\"");
        row("frame left", "单据头", "客户", "objFrameLeft", true, "frame=\"l\"");
        row("frame top", "单据头", "客户", "objFrameTop", true, "frame=\"t\"");
        row("frame right", "单据头", "客户", "objFrameRight", true, "frame=\"r\"");
        row("frame bottom", "单据头", "客户", "objFrameBottom", true, "frame=\"b\"");
        row("line width", "单据头", "客户", "objLineWidth", 0.5, "lineWidth=\"5\"");
        row("line style", "单据头", "客户", "objLineStyle", int(Qt::DashLine), "lineStyle=\"dash\"");
        row("line colour", "单据头", "客户", "objLineColor", QColor(Qt::red), "lineColor=\"#ff0000\"");
        row("fill", "单据头", "客户", "objFill", QColor(0xee, 0xee, 0xee), "fill=\"#eeeeee\"");
        row("system kind", "页脚", "页码", "objSystemKind", int(ReportSystemKind::Date), "kind=\"date\"");
        row("system format", "页脚", "页码", "objSystemFormat", QStringLiteral("yyyy年M月d日"),
            "format=\"yyyy年M月d日\"");
        row("band name", "单据头", "", "bandName", QStringLiteral("表头"), "name=\"表头\"");
        row("band height", "单据头", "", "bandHeight", 20.0, "height=\"200\"");
        row("band dataset", "单据头", "", "bandDataset", QStringLiteral("从表"), "dataset=\"从表\"");
        row("band can grow", "单据头", "", "bandCanGrow", true, "canGrow=\"true\"");
        row("band can shrink", "单据头", "", "bandCanShrink", true, "canShrink=\"true\"");
        row("band keep together", "单据头", "", "bandKeepTogether", true, "keepTogether=\"true\"");
        row("band new page", "单据头", "", "bandStartNewPage", true, "startNewPage=\"true\"");
        row("link field", "明细", "", "bandLinkField", QStringLiteral("DJBH"), "linkField=\"DJBH\"");
        row("master field", "明细", "", "bandMasterField", QStringLiteral("DJBH"), "masterField=\"DJBH\"");
        row("first page", "页脚", "", "bandPrintOnFirstPage", false, "printOnFirstPage=\"false\"");
        row("last page", "页脚", "", "bandPrintOnLastPage", false, "printOnLastPage=\"false\"");
        row("template name", "", "", "pageName", QStringLiteral("送货单（窄）"), "name=\"送货单（窄）\"");
        row("paper", "", "", "pagePaper", int(ReportPaper::A5), "paper=\"A5\"");
        row("paper width", "", "", "pageWidth", 200.0, "width=\"2000\"");
        row("paper height", "", "", "pageHeight", 150.0, "height=\"1500\"");
        row("orientation", "", "", "pageOrientation", true, "orientation=\"landscape\"");
        row("margin left", "", "", "pageMarginLeft", 15.0, "marginLeft=\"150\"");
        row("margin top", "", "", "pageMarginTop", 5.0, "marginTop=\"50\"");
        row("margin right", "", "", "pageMarginRight", 12.0, "marginRight=\"120\"");
        row("margin bottom", "", "", "pageMarginBottom", 6.0, "marginBottom=\"60\"");
        row("page font", "", "", "pageFont", QStringLiteral("黑体"), "font=\"黑体\"");
        row("page font size", "", "", "pageFontSize", 11.0, "fontSize=\"11\"");
    }

    void panelEditsReachTheFile()
    {
        QFETCH(QString, band);
        QFETCH(QString, object);
        QFETCH(QString, editor);
        QFETCH(QVariant, value);
        QFETCH(QString, attribute);

        const QString file = freshCopy();
        DesignerWindow window(m_sources);
        QString error;
        QVERIFY(window.open(file, &error));
        DesignerDocument *doc = window.document();
        if (!object.isEmpty()) {
            const DesignerObjectRef ref = objectNamed(doc->report(), band, object);
            QVERIFY(ref.isValid());
            doc->setSelection({ref});
        } else if (!band.isEmpty()) {
            doc->setCurrentBand(bandNamed(doc->report(), band));
        }
        QWidget *widget = window.propertyPanel()->findChild<QWidget *>(editor);
        QVERIFY2(widget, qPrintable(editor));
        QVERIFY2(widget->isVisibleTo(window.propertyPanel()), qPrintable(editor + QStringLiteral(" hidden")));

        // As the operator would: type and leave the field, tick, pick.
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            line->setText(value.toString());
            emit line->editingFinished();
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget)) {
            spin->setValue(value.toDouble());
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            QCOMPARE(check->isChecked(), !value.toBool());
            check->click();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (combo->isEditable()) {
                combo->lineEdit()->setText(value.toString());
                emit combo->lineEdit()->editingFinished();
            } else {
                const int index = combo->findData(value);
                QVERIFY(index >= 0);
                combo->setCurrentIndex(index);
            }
        } else if (auto *color = qobject_cast<DesignerColorButton *>(widget)) {
            color->choose(value.value<QColor>());
        } else {
            QFAIL("unknown editor");
        }
        QCOMPARE(doc->undoStack()->count(), 1);
        QVERIFY(window.isWindowModified());
        QVERIFY(window.save());
        const QByteArray saved = fileBytes(file);
        int bandIndex = -1, objectIndex = -1;
        if (editor == QLatin1String("pageName"))
            bandIndex = -2;
        else if (!band.isEmpty())
            bandIndex = object.isEmpty() ? doc->currentBand() : doc->selection().first().band;
        if (!object.isEmpty())
            objectIndex = doc->selection().first().object;
        const QString line = elementLine(saved, bandIndex, objectIndex);
        QVERIFY2(line.contains(attribute), qPrintable(line));
        ReportTemplate reread;
        QVERIFY2(ReportTemplateXml::read(saved, &reread, &error), qPrintable(error));
        QCOMPARE(reread, doc->report());
    }

    void closingAsksAboutChanges_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("fileChanges");
        QTest::newRow("否") << QStringLiteral("否") << true << false;
        QTest::newRow("取消") << QStringLiteral("取消") << false << false;
        QTest::newRow("是") << QStringLiteral("是") << true << true;
    }

    void closingAsksAboutChanges()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QFETCH(bool, fileChanges);
        const QString file = freshCopy();
        const QByteArray original = fileBytes(file);
        DesignerWindow window(m_sources);
        QString error;
        QVERIFY(window.open(file, &error));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isWindowModified());
        QVERIFY(window.windowTitle().contains(QStringLiteral("送货单")));
        window.document()->setSelection({{1, 0}});
        window.document()->moveSelection(10, 0);
        QVERIFY(window.isWindowModified());

        QString asked;
        answerNextBox(answer, &asked);
        QSignalSpy closed(&window, &DesignerWindow::closed);
        QCOMPARE(window.close(), closes);
        QCOMPARE(asked, QStringLiteral("模板已修改，是否保存？"));
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(fileBytes(file) != original, fileChanges);
        if (!closes) {
            // Still open with the change; undoing it makes closing quiet.
            QVERIFY(window.isVisible());
            window.document()->undoStack()->undo();
            QVERIFY(window.close());
        }
    }

    void designerEntryPointReportsWhetherItSaved()
    {
        const QString file = freshCopy();
        const QByteArray original = fileBytes(file);
        // Opened and closed: nothing written, false.
        QTimer::singleShot(100, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *designer = qobject_cast<DesignerWindow *>(w))
                    designer->close();
        });
        QVERIFY(!DesignReportTemplate(file, m_sources));
        QCOMPARE(fileBytes(file), original);

        // Edited and saved with Ctrl+S: true, and the file holds the edit.
        QTimer::singleShot(100, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *designer = qobject_cast<DesignerWindow *>(w)) {
                    designer->document()->setSelection({{0, 0}});
                    designer->document()->moveSelection(0, 10);
                    designer->action(QStringLiteral("actSave"))->trigger();
                    designer->close();
                }
        });
        QVERIFY(DesignReportTemplate(file, m_sources));
        QCOMPARE(loadFile(file).bands.at(0).objects.at(0).geometry.y(), 10);

        // A file that is not a template: told, and false.
        QFile broken(m_dir.filePath(QStringLiteral("broken.pmrt")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<html/>");
        broken.close();
        QVERIFY(!DesignReportTemplate(broken.fileName(), m_sources));
        QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::Error), 1);
        QVERIFY(m_prompter.texts(ScriptedPrompter::Kind::Error)
                    .first()
                    .startsWith(QStringLiteral("载入模板文件失败")));
    }

    void viewKeysAndInPlaceEditing()
    {
        const QString file = freshCopy();
        DesignerWindow window(m_sources);
        QString error;
        QVERIFY(window.open(file, &error));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        DesignerDocument *doc = window.document();
        DesignerView *view = window.view();
        const DesignerObjectRef ref =
            objectNamed(doc->report(), QStringLiteral("单据头"), QStringLiteral("客户"));
        doc->setSelection({ref});
        view->setFocus();
        const QPoint start = doc->object(ref)->geometry.topLeft();
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(doc->object(ref)->geometry.topLeft(), start + QPoint(10, 1));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc->object(ref)->geometry.topLeft(), start + QPoint(10, 0));
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(doc->object(ref)->geometry.topLeft(), start + QPoint(10, 1));

        // Double-click edits the text in place; Enter keeps it, as one undo step.
        DesignerObjectItem *item = window.scene()->objectItem(ref);
        QVERIFY(item);
        view->ensureVisible(item);
        const QPoint centre = view->mapFromScene(item->mapToScene(item->boundingRect().center()));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(view->textEditor());
        QCOMPARE(view->textEditor()->text(), QStringLiteral("客户名称：[主表.客户名称]"));
        const int steps = doc->undoStack()->count();
        view->textEditor()->setText(QStringLiteral("客户：[主表.客户名称]"));
        QTest::keyClick(view->textEditor(), Qt::Key_Return);
        QCOMPARE(doc->object(ref)->text, QStringLiteral("客户：[主表.客户名称]"));
        QCOMPARE(doc->undoStack()->count(), steps + 1);

        // A text whose expression does not parse is marked, and the tooltip says why.
        const DesignerObjectRef broken = doc->insertObject(ref.band, ReportObjectKind::Text, QPoint(0, 0));
        doc->setText(broken, QStringLiteral("合计：[SUM(从表.金额)"));
        QVERIFY(window.scene()->objectItem(broken)->toolTip().contains(QStringLiteral("错误")));
        QVERIFY(!window.scene()->objectItem(ref)->toolTip().contains(QStringLiteral("错误")));
        doc->undoStack()->undo();
        doc->undoStack()->undo();

        // Delete removes the selection.
        const int count = doc->report().bands.at(ref.band).objects.size();
        doc->setSelection({ref});
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(doc->report().bands.at(ref.band).objects.size(), count - 1);
        // Escape lets go of the selection.
        doc->setSelection({{ref.band, 0}});
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(doc->selection().isEmpty());

        // Zoom stays within 25 % and 400 %.
        view->setZoom(10);
        QCOMPARE(view->zoom(), 4.0);
        view->setZoom(0.01);
        QCOMPARE(view->zoom(), 0.25);
    }

    void templateWithoutBandsStartsFromNothing()
    {
        const QString file = m_dir.filePath(QStringLiteral("empty.pmrt"));
        QString error;
        QVERIFY(ReportTemplateXml::save(ReportTemplate(), file, &error));
        DesignerWindow window(m_sources);
        QVERIFY(window.open(file, &error));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesignerDocument *doc = window.document();
        QCOMPARE(doc->currentBand(), -1);
        for (const char *name : {"actInsertText", "actInsertPicture", "actRemoveBand", "actPaste", "actCut",
                                 "actAlignLeft", "actBandUp"})
            QVERIFY2(!window.action(QString::fromLatin1(name))->isEnabled(), name);
        // Nothing to act on: the commands do nothing and nothing breaks.
        doc->deleteSelection();
        doc->align(DesignerAlignment::Left);
        QVERIFY(!doc->paste(QByteArray("<PellomarReport/>"), -1));
        QCOMPARE(doc->undoStack()->count(), 0);

        window.action(QStringLiteral("actAddBandMasterData"))->trigger();
        QCOMPARE(doc->report().bands.size(), 1);
        QVERIFY(window.action(QStringLiteral("actInsertText"))->isEnabled());
        window.action(QStringLiteral("actInsertText"))->trigger();
        QCOMPARE(doc->report().bands.at(0).objects.size(), 1);
        QCOMPARE(doc->report().bands.at(0).objects.at(0).name, QStringLiteral("文本1"));
        QVERIFY(window.save());
        QCOMPARE(loadFile(file).bands.at(0).objects.size(), 1);
    }

    void removingABandWithObjectsAsks()
    {
        const QString file = freshCopy();
        DesignerWindow window(m_sources);
        QString error;
        QVERIFY(window.open(file, &error));
        DesignerDocument *doc = window.document();
        const int master = bandNamed(doc->report(), QStringLiteral("单据头"));
        doc->setCurrentBand(master);
        m_prompter.answerNo();
        window.action(QStringLiteral("actRemoveBand"))->trigger();
        QCOMPARE(bandNamed(doc->report(), QStringLiteral("单据头")), master);
        QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::YesNo),
                 QStringList{QStringLiteral("删除区域“主数据：单据头（主表）”及其中的 4 个对象吗？")});
        m_prompter.answerYes();
        window.action(QStringLiteral("actRemoveBand"))->trigger();
        QCOMPARE(bandNamed(doc->report(), QStringLiteral("单据头")), -1);
        // An empty band goes without a question.
        const int added = doc->addBand(ReportBandType::Child);
        const int count = doc->report().bands.size();
        doc->setCurrentBand(added);
        window.action(QStringLiteral("actRemoveBand"))->trigger();
        QCOMPARE(doc->report().bands.size(), count - 1);
        QCOMPARE(m_prompter.count(ScriptedPrompter::Kind::YesNo), 2);
        QVERIFY(m_prompter.unexpected().isEmpty());
    }

    void mouseMovesAndResizesObjects()
    {
        const QString file = freshCopy();
        DesignerWindow window(m_sources);
        QString error;
        QVERIFY(window.open(file, &error));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesignerDocument *doc = window.document();
        DesignerView *view = window.view();
        DesignerScene *scene = window.scene();
        view->setZoom(1.0);
        // A band of its own, so no other object lies on top.
        const int band = doc->addBand(ReportBandType::ReportSummary);
        doc->setBandHeight(band, 300);
        const DesignerObjectRef ref = doc->insertObject(band, ReportObjectKind::Text, QPoint(200, 50));
        doc->undoStack()->clear();
        DesignerObjectItem *item = scene->objectItem(ref);
        QVERIFY(item && item->isSelected());
        view->ensureVisible(item);
        const QRect before = doc->object(ref)->geometry;
        // Drag by 10 mm right, 2.5 mm down (snapped to the 2.5 mm grid).
        const QPointF grab = item->mapToScene(QPointF(150, 30));
        const QPoint from = view->mapFromScene(grab);
        const QPoint to = view->mapFromScene(grab + QPointF(100, 25));
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view->viewport(), from + QPoint(5, 5));
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QTRY_COMPARE(doc->object(ref)->geometry, before.translated(100, 25));
        QCOMPARE(doc->undoStack()->count(), 1);

        // The lower-right handle resizes.
        item = scene->objectItem(ref);
        QVERIFY(item && item->isSelected());
        const QRect moved = doc->object(ref)->geometry;
        const QPointF corner = item->mapToScene(QPointF(moved.width(), moved.height()));
        const QPoint cornerAt = view->mapFromScene(corner);
        // Edges snap to the grid: the corner lands on (650, 175) in the band.
        const QPoint cornerTo = view->mapFromScene(corner + QPointF(50, 40));
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, cornerAt);
        QTest::mouseMove(view->viewport(), cornerTo);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, cornerTo);
        QTRY_COMPARE(doc->object(ref)->geometry.size(), moved.size() + QSize(50, 40));
        QCOMPARE(doc->object(ref)->geometry.topLeft(), moved.topLeft());

        // Dragging the band's lower edge makes it taller (to the grid).
        const QRectF area = scene->bandRect(band);
        const QPoint edge = view->mapFromScene(QPointF(area.left() + 1500, area.bottom()));
        const QPoint lower = view->mapFromScene(QPointF(area.left() + 1500, area.bottom() + 100));
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
        QTest::mouseMove(view->viewport(), lower);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, lower);
        QTRY_COMPARE(doc->report().bands.at(band).height, 400);
    }
};

QTEST_MAIN(ReportDesignerTest)
#include "ReportDesignerTest.moc"
