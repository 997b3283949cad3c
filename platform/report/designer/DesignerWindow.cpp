#include "platform/report/designer/DesignerWindow.h"

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerPropertyPanel.h"
#include "platform/report/designer/DesignerScene.h"
#include "platform/report/designer/DesignerView.h"
#include "platform/ui/Prompter.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>

namespace {

constexpr ReportBandType allBandTypes[] = {
    ReportBandType::ReportTitle, ReportBandType::PageHeader, ReportBandType::ColumnHeader,
    ReportBandType::GroupHeader, ReportBandType::MasterData, ReportBandType::DetailData,
    ReportBandType::GroupFooter, ReportBandType::DataFooter, ReportBandType::ReportSummary,
    ReportBandType::PageFooter,  ReportBandType::Child,
};

const int zoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};

} // namespace

DesignerWindow::DesignerWindow(const ReportDataSources &sources, QWidget *parent)
    : QMainWindow(parent), m_document(new DesignerDocument(this)),
      m_scene(new DesignerScene(m_document, this)), m_view(new DesignerView(m_scene)),
      m_panel(new DesignerPropertyPanel(m_document, sources)), m_tree(new DesignerDataTree(sources)),
      m_zoomBox(new QComboBox), m_positionLabel(new QLabel)
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("reportDesigner"));
    setCentralWidget(m_view);

    auto *treeDock = new QDockWidget(QStringLiteral("数据"), this);
    treeDock->setObjectName(QStringLiteral("dataDock"));
    treeDock->setWidget(m_tree);
    treeDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);
    auto *panelDock = new QDockWidget(QStringLiteral("属性"), this);
    panelDock->setObjectName(QStringLiteral("propertyDock"));
    panelDock->setWidget(m_panel);
    panelDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, panelDock);
    resizeDocks({treeDock, panelDock}, {230, 300}, Qt::Horizontal);

    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setMinimumContentsLength(5);
    // A typed percentage ("120" or "120%") zooms to it.
    connect(m_zoomBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString text = m_zoomBox->currentText().trimmed();
        text.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = text.toDouble(&ok);
        if (ok && percent > 0)
            m_view->setZoom(percent / 100.0);
        else
            m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
    });
    for (int step : zoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(step), step / 100.0);
    m_zoomBox->addItem(QStringLiteral("页宽"), -1.0);
    m_zoomBox->addItem(QStringLiteral("整页"), -2.0);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const double zoom = m_zoomBox->itemData(index).toDouble();
        if (zoom == -1.0)
            m_view->zoomToWidth();
        else if (zoom == -2.0)
            m_view->zoomToPage();
        else
            m_view->setZoom(zoom);
        m_view->setFocus();
    });
    connect(m_view, &DesignerView::zoomChanged, this, [this](double zoom) {
        m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
        statusBar()->showMessage(QStringLiteral("显示比例 %1%").arg(qRound(zoom * 100)), 2000);
    });
    m_zoomBox->setCurrentIndex(3);

    statusBar()->addPermanentWidget(m_positionLabel);
    connect(m_view, &DesignerView::cursorMoved, this, [this](QPointF mm) {
        m_positionLabel->setText(
            QStringLiteral("X %1 mm  Y %2 mm").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });

    buildMenus();
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        for (const char *name : {"actEditText", "", "actCut", "actCopy", "actPaste", "actDelete", "",
                                 "actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom",
                                 "actSameWidth", "actSameHeight", "", "actFront", "actBack"}) {
            if (*name)
                menu.addAction(action(QString::fromLatin1(name)));
            else
                menu.addSeparator();
        }
        menu.exec(m_view->viewport()->mapToGlobal(at));
    });

    connect(m_tree, &DesignerDataTree::fieldActivated, this,
            [this](const QString &dataset, const QString &field) {
                m_document->insertField(m_view->insertBand(), m_view->insertPoint(), dataset, field);
            });
    connect(m_tree, &DesignerDataTree::functionActivated, this, [this](const QString &name) {
        m_document->insertFunction(m_view->insertBand(), m_view->insertPoint(), name);
    });
    connect(m_panel, &DesignerPropertyPanel::replacePictureRequested, this, &DesignerWindow::replacePicture);
    connect(m_document, &DesignerDocument::notice, this,
            [](const QString &text) { Prompter::current().hint(text); });
    connect(m_document, &DesignerDocument::changed, this, &DesignerWindow::updateActions);
    connect(m_document, &DesignerDocument::selectionChanged, this, &DesignerWindow::updateActions);
    connect(m_document, &DesignerDocument::modifiedChanged, this, &DesignerWindow::updateTitle);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &DesignerWindow::updateActions);

    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 800);
    resize(qMin(1400, screen.width() * 9 / 10), qMin(900, screen.height() * 9 / 10));
    updateActions();
    updateTitle();
}

DesignerWindow::~DesignerWindow()
{
    // The scene and panel listen to the document; they go first, and the document's
    // last signals no longer reach this half-destroyed window.
    disconnect(m_document, nullptr, this, nullptr);
    delete m_panel;
    delete m_view;
    delete m_scene;
}

bool DesignerWindow::open(const QString &fileName, QString *error)
{
    if (!m_document->load(fileName, error))
        return false;
    m_view->setZoom(1.0);
    m_view->centerOn(m_scene->pageRect().center().x(), 0);
    updateTitle();
    updateActions();
    return true;
}

bool DesignerWindow::save()
{
    QString error;
    if (!m_document->save(&error)) {
        Prompter::current().error(QStringLiteral("保存模板失败！") + error);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("模板已保存"), 3000);
    return true;
}

QAction *DesignerWindow::action(const QString &name) const
{
    return m_actions.value(name);
}

QAction *DesignerWindow::addAction(QMenu *menu, const QString &name, const QString &text,
                                   const QKeySequence &shortcut, const std::function<void()> &slot,
                                   const QString &tip)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (!tip.isEmpty())
        action->setStatusTip(tip);
    connect(action, &QAction::triggered, this, slot);
    menu->addAction(action);
    m_actions.insert(name, action);
    return action;
}

void DesignerWindow::buildMenus()
{
    DesignerDocument *doc = m_document;

    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    addAction(
        file, QStringLiteral("actSave"), QStringLiteral("保存(&S)"), QKeySequence::Save, [this] { save(); },
        QStringLiteral("保存模板；打印窗口随后显示修改后的结果"));
    file->addSeparator();
    addAction(file, QStringLiteral("actClose"), QStringLiteral("关闭(&C)"),
              QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    QAction *undo = doc->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = doc->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(undo);
    edit->addAction(redo);
    m_actions.insert(undo->objectName(), undo);
    m_actions.insert(redo->objectName(), redo);
    edit->addSeparator();
    addAction(edit, QStringLiteral("actCut"), QStringLiteral("剪切(&T)"), QKeySequence::Cut,
              [doc] { doc->cut(); });
    addAction(edit, QStringLiteral("actCopy"), QStringLiteral("复制(&C)"), QKeySequence::Copy,
              [doc] { doc->copy(); });
    addAction(
        edit, QStringLiteral("actPaste"), QStringLiteral("粘贴(&P)"), QKeySequence::Paste,
        [this, doc] { doc->paste(m_view->insertBand()); }, QStringLiteral("粘贴到当前区域"));
    addAction(edit, QStringLiteral("actDelete"), QStringLiteral("删除(&D)"), QKeySequence::Delete,
              [doc] { doc->deleteSelection(); });
    addAction(edit, QStringLiteral("actSelectAll"), QStringLiteral("全选(&A)"), QKeySequence::SelectAll,
              [doc] { doc->selectAll(); });
    edit->addSeparator();
    addAction(edit, QStringLiteral("actEditText"), QStringLiteral("编辑文本(&E)"), QKeySequence(Qt::Key_F2),
              [this, doc] {
                  if (doc->selection().size() == 1)
                      m_view->editText(doc->selection().first());
              });

    QMenu *insert = menuBar()->addMenu(QStringLiteral("插入(&I)"));
    addAction(
        insert, QStringLiteral("actInsertText"), QStringLiteral("文本(&T)"), {},
        [this] { insertObject(int(ReportObjectKind::Text)); }, QStringLiteral("在当前区域插入文本"));
    addAction(
        insert, QStringLiteral("actInsertSystemText"), QStringLiteral("系统文本(&S)"), {},
        [this] { insertObject(int(ReportObjectKind::SystemText)); },
        QStringLiteral("页码、总页数、日期或时间"));
    addAction(insert, QStringLiteral("actInsertLine"), QStringLiteral("直线(&L)"), {},
              [this] { insertObject(int(ReportObjectKind::Line)); });
    addAction(insert, QStringLiteral("actInsertRect"), QStringLiteral("矩形(&R)"), {},
              [this] { insertObject(int(ReportObjectKind::Rect)); });
    addAction(
        insert, QStringLiteral("actInsertPicture"), QStringLiteral("图片(&P)…"), {},
        [this] { insertPicture(); }, QStringLiteral("插入图片文件，图片保存在模板中"));

    QMenu *bands = menuBar()->addMenu(QStringLiteral("区域(&B)"));
    QMenu *addBand = bands->addMenu(QStringLiteral("添加区域"));
    for (ReportBandType type : allBandTypes) {
        QAction *a = addAction(addBand, QStringLiteral("actAddBand") + reportBandTypeName(type),
                               DesignerDocument::bandKindText(type), {}, [doc, type] { doc->addBand(type); });
        m_addBandActions.insert(int(type), a);
    }
    addAction(bands, QStringLiteral("actRemoveBand"), QStringLiteral("删除当前区域"), {},
              [this] { removeBand(); });
    addAction(bands, QStringLiteral("actBandUp"), QStringLiteral("上移当前区域"), {},
              [doc] { doc->moveBand(doc->currentBand(), -1); });
    addAction(bands, QStringLiteral("actBandDown"), QStringLiteral("下移当前区域"), {},
              [doc] { doc->moveBand(doc->currentBand(), 1); });

    QMenu *arrange = menuBar()->addMenu(QStringLiteral("排列(&A)"));
    const struct {
        const char *name;
        const char *text;
        DesignerAlignment alignment;
    } aligns[] = {{"actAlignLeft", "左对齐", DesignerAlignment::Left},
                  {"actAlignRight", "右对齐", DesignerAlignment::Right},
                  {"actAlignTop", "顶端对齐", DesignerAlignment::Top},
                  {"actAlignBottom", "底端对齐", DesignerAlignment::Bottom},
                  {"actAlignHCenter", "水平居中", DesignerAlignment::HCenter},
                  {"actAlignVCenter", "垂直居中", DesignerAlignment::VCenter},
                  {"actSameWidth", "同宽", DesignerAlignment::SameWidth},
                  {"actSameHeight", "同高", DesignerAlignment::SameHeight}};
    for (const auto &a : aligns) {
        const DesignerAlignment alignment = a.alignment;
        addAction(
            arrange, QString::fromLatin1(a.name), QString::fromUtf8(a.text), {},
            [doc, alignment] { doc->align(alignment); }, QStringLiteral("以第一个选中的对象为准"));
        if (alignment == DesignerAlignment::VCenter)
            arrange->addSeparator();
    }
    arrange->addSeparator();
    addAction(arrange, QStringLiteral("actFront"), QStringLiteral("置于顶层"), {},
              [doc] { doc->bringToFront(); });
    addAction(arrange, QStringLiteral("actBack"), QStringLiteral("置于底层"), {},
              [doc] { doc->sendToBack(); });

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    QAction *grid = addAction(viewMenu, QStringLiteral("actShowGrid"), QStringLiteral("显示网格"), {}, [] {});
    grid->setCheckable(true);
    grid->setChecked(m_scene->gridVisible());
    connect(grid, &QAction::toggled, m_scene, &DesignerScene::setGridVisible);
    QAction *snap = addAction(viewMenu, QStringLiteral("actSnap"), QStringLiteral("对齐到网格"), {}, [] {});
    snap->setCheckable(true);
    snap->setChecked(doc->snapToGrid());
    connect(snap, &QAction::toggled, this, [doc](bool on) { doc->setSnapToGrid(on); });
    addAction(viewMenu, QStringLiteral("actGridSize"), QStringLiteral("网格大小…"), {},
              [this] { askGridSize(); });
    viewMenu->addSeparator();
    addAction(viewMenu, QStringLiteral("actZoomIn"), QStringLiteral("放大"), QKeySequence::ZoomIn,
              [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    addAction(viewMenu, QStringLiteral("actZoomOut"), QStringLiteral("缩小"), QKeySequence::ZoomOut,
              [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    addAction(viewMenu, QStringLiteral("actZoomActual"), QStringLiteral("实际大小"),
              QKeySequence(Qt::CTRL | Qt::Key_0), [this] { m_view->setZoom(1.0); });
    addAction(viewMenu, QStringLiteral("actZoomWidth"), QStringLiteral("页宽"), {},
              [this] { m_view->zoomToWidth(); });
    addAction(viewMenu, QStringLiteral("actZoomPage"), QStringLiteral("整页"), {},
              [this] { m_view->zoomToPage(); });

    QToolBar *main = addToolBar(QStringLiteral("常用"));
    main->setObjectName(QStringLiteral("mainToolBar"));
    main->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name :
         {"actSave", "", "actUndo", "actRedo", "", "actCut", "actCopy", "actPaste", "actDelete", "",
          "actInsertText", "actInsertSystemText", "actInsertLine", "actInsertRect", "actInsertPicture", ""}) {
        if (!*name)
            main->addSeparator();
        else
            main->addAction(action(QString::fromLatin1(name)));
    }
    main->addWidget(new QLabel(QStringLiteral(" 显示比例 ")));
    main->addWidget(m_zoomBox);

    addToolBarBreak();
    QToolBar *layout = addToolBar(QStringLiteral("排列"));
    layout->setObjectName(QStringLiteral("arrangeToolBar"));
    layout->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name : {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom",
                             "actAlignHCenter", "actAlignVCenter", "", "actSameWidth", "actSameHeight", "",
                             "actFront", "actBack", "", "actShowGrid", "actSnap"}) {
        if (!*name)
            layout->addSeparator();
        else
            layout->addAction(action(QString::fromLatin1(name)));
    }
}

void DesignerWindow::updateActions()
{
    const DesignerDocument *doc = m_document;
    const bool selected = !doc->selection().isEmpty();
    const int band = doc->currentBand();
    for (const char *name : {"actCut", "actCopy", "actDelete", "actFront", "actBack"})
        action(QString::fromLatin1(name))->setEnabled(selected);
    for (const char *name : {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom",
                             "actAlignHCenter", "actAlignVCenter", "actSameWidth", "actSameHeight"})
        action(QString::fromLatin1(name))->setEnabled(doc->selection().size() > 1);
    action(QStringLiteral("actEditText"))
        ->setEnabled(doc->selection().size() == 1 &&
                     doc->object(doc->selection().first())->kind == ReportObjectKind::Text);
    action(QStringLiteral("actPaste"))->setEnabled(doc->canPaste());
    for (const char *name : {"actInsertText", "actInsertSystemText", "actInsertLine", "actInsertRect",
                             "actInsertPicture", "actRemoveBand"})
        action(QString::fromLatin1(name))->setEnabled(band >= 0);
    action(QStringLiteral("actBandUp"))->setEnabled(doc->canMoveBand(band, -1));
    action(QStringLiteral("actBandDown"))->setEnabled(doc->canMoveBand(band, 1));
    for (auto it = m_addBandActions.cbegin(); it != m_addBandActions.cend(); ++it)
        it.value()->setEnabled(doc->canAddBand(ReportBandType(it.key())));
}

void DesignerWindow::updateTitle()
{
    const QString file = QFileInfo(m_document->fileName()).fileName();
    const QString name = m_document->report().name;
    setWindowTitle(QStringLiteral("设计模板 - %1[*]")
                       .arg(name.isEmpty() ? file : QStringLiteral("%1（%2）").arg(name, file)));
    setWindowModified(m_document->isModified());
}

void DesignerWindow::insertObject(int kind)
{
    const int band = m_view->insertBand();
    if (band < 0)
        return;
    m_document->insertObject(band, ReportObjectKind(kind), m_view->insertPoint());
    m_view->setFocus();
}

bool DesignerWindow::readImageFile(QByteArray *bytes)
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择图片"), {}, QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompter::current().hint(QStringLiteral("无法打开图片文件：%1").arg(file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

void DesignerWindow::insertPicture()
{
    const int band = m_view->insertBand();
    QByteArray bytes;
    if (band < 0 || !readImageFile(&bytes))
        return;
    QString error;
    if (!m_document->insertPicture(band, bytes, m_view->insertPoint(), &error).isValid())
        Prompter::current().hint(error);
}

void DesignerWindow::replacePicture()
{
    QByteArray bytes;
    if (!readImageFile(&bytes))
        return;
    QString error;
    const QByteArray stored = DesignerDocument::storablePicture(bytes, nullptr, &error);
    if (stored.isEmpty()) {
        Prompter::current().hint(error);
        return;
    }
    m_document->changeSelectedObjects(QStringLiteral("更换图片"), [&stored](ReportObject &o) {
        if (o.kind == ReportObjectKind::Picture)
            o.picture = stored;
    });
}

void DesignerWindow::removeBand()
{
    const int band = m_document->currentBand();
    if (band < 0)
        return;
    const ReportBand &b = m_document->report().bands.at(band);
    if (!b.objects.isEmpty() &&
        !Prompter::current().yesNo(QStringLiteral("删除区域“%1”及其中的 %2 个对象吗？")
                                       .arg(DesignerDocument::bandCaption(b))
                                       .arg(b.objects.size())))
        return;
    m_document->removeBand(band);
}

void DesignerWindow::askGridSize()
{
    bool ok = false;
    const double size =
        QInputDialog::getDouble(this, QStringLiteral("网格大小"), QStringLiteral("网格间距 (mm)："),
                                m_document->gridSize() / 10.0, 0.5, 20, 1, &ok);
    if (!ok)
        return;
    m_document->setGridSize(qRound(size * 10));
    m_scene->update();
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    if (m_document->isModified()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("友情提示："),
                        QStringLiteral("模板已修改，是否保存？"), QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == cancel || !box.clickedButton()) {
            event->ignore();
            return;
        }
        if (box.clickedButton() == yes && !save()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed();
}
