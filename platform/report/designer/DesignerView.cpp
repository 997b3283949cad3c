#include "platform/report/designer/DesignerView.h"

#include "platform/report/designer/DesignerItems.h"
#include "platform/report/designer/DesignerScene.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

// ---- ruler ----

DesignerRuler::DesignerRuler(Qt::Orientation orientation, QGraphicsView *view)
    : QWidget(view), m_orientation(orientation), m_view(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DesignerRuler::setMark(double sceneValue)
{
    m_mark = sceneValue;
    update();
}

void DesignerRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xf2, 0xf3, 0xf5));
    const bool horizontal = m_orientation == Qt::Horizontal;
    // Viewport position of a scene value (0.1 mm) along this ruler, in ruler pixels.
    auto at = [&](double value) {
        const QPoint p = m_view->mapFromScene(horizontal ? QPointF(value, 0) : QPointF(0, value));
        return horizontal ? p.x() + (m_view->viewport()->x() - x()) : p.y() + (m_view->viewport()->y() - y());
    };
    const double pixelsPerMm = at(10) - at(0);
    if (pixelsPerMm <= 0)
        return;
    int tick = 1; // mm between ticks
    while (tick * pixelsPerMm < 4)
        tick *= tick == 1 ? 5 : 2;
    int label = 10;
    while (label * pixelsPerMm < 36)
        label *= label % 100 == 0 ? 2 : 5;
    const int length = horizontal ? width() : height();
    const int first = int(std::floor((0 - at(0)) / pixelsPerMm)) - 1;
    const int last = int(std::ceil((length - at(0)) / pixelsPerMm)) + 1;
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0x55, 0x5d, 0x6a));
    for (int mm = first - first % tick; mm <= last; mm += tick) {
        const int pos = at(mm * 10.0);
        const int size = mm % label == 0 ? thickness - 4 : (mm % 5 == 0 ? 8 : 4);
        if (horizontal)
            painter.drawLine(pos, thickness - size, pos, thickness);
        else
            painter.drawLine(thickness - size, pos, thickness, pos);
        if (mm % label == 0) {
            const QString text = QString::number(mm);
            if (horizontal) {
                painter.drawText(pos + 2, 10, text);
            } else {
                painter.save();
                painter.translate(10, pos - 2);
                painter.rotate(-90);
                painter.drawText(0, 0, text);
                painter.restore();
            }
        }
    }
    if (m_mark >= 0) {
        painter.setPen(QColor(0xd0, 0x30, 0x30));
        const int pos = at(m_mark);
        if (horizontal)
            painter.drawLine(pos, 0, pos, thickness);
        else
            painter.drawLine(0, pos, thickness, pos);
    }
    painter.setPen(QColor(0xb0, 0xb6, 0xc0));
    if (horizontal)
        painter.drawLine(0, thickness - 1, width(), thickness - 1);
    else
        painter.drawLine(thickness - 1, 0, thickness - 1, height());
}

// ---- view ----

DesignerView::DesignerView(DesignerScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent), m_scene(scene), m_horizontal(new DesignerRuler(Qt::Horizontal, this)),
      m_vertical(new DesignerRuler(Qt::Vertical, this)), m_corner(new QWidget(this))
{
    m_corner->setAutoFillBackground(true);
    setViewportMargins(DesignerRuler::thickness, DesignerRuler::thickness, 0, 0);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(scene, &DesignerScene::editTextRequested, this, &DesignerView::editText);
    setZoom(1.0);
}

void DesignerView::setZoom(double zoom)
{
    zoom = qBound(minimumZoom, zoom, maximumZoom);
    m_zoom = zoom;
    // Scene units are 0.1 mm; 100 % is the sheet's true size on this screen.
    const double k = zoom * logicalDpiX() / 254.0;
    setTransform(QTransform::fromScale(k, k));
    m_horizontal->update();
    m_vertical->update();
    emit zoomChanged(m_zoom);
}

void DesignerView::zoomToWidth()
{
    const QRectF page = m_scene->pageRect().adjusted(-60, 0, 60, 0);
    setZoom(viewport()->width() / (page.width() * logicalDpiX() / 254.0));
}

void DesignerView::zoomToPage()
{
    const QRectF page = m_scene->pageRect().adjusted(-60, -60, 60, 60);
    const double k = logicalDpiX() / 254.0;
    setZoom(qMin(viewport()->width() / (page.width() * k), viewport()->height() / (page.height() * k)));
}

int DesignerView::insertBand() const
{
    const int band = m_scene->bandAt(m_lastClick);
    return band >= 0 ? band : m_scene->document()->currentBand();
}

QPoint DesignerView::insertPoint() const
{
    const int band = m_scene->bandAt(m_lastClick);
    if (band < 0 || band != m_scene->document()->currentBand())
        return {};
    const QPoint p = m_scene->bandPoint(band, m_lastClick);
    return QPoint(qMax(0, p.x()), qMax(0, p.y()));
}

void DesignerView::placeRulers()
{
    const QRect area = viewport()->geometry();
    m_horizontal->setGeometry(area.left(), area.top() - DesignerRuler::thickness, area.width(),
                              DesignerRuler::thickness);
    m_vertical->setGeometry(area.left() - DesignerRuler::thickness, area.top(), DesignerRuler::thickness,
                            area.height());
    m_corner->setGeometry(area.left() - DesignerRuler::thickness, area.top() - DesignerRuler::thickness,
                          DesignerRuler::thickness, DesignerRuler::thickness);
}

void DesignerView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    placeRulers();
}

void DesignerView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    m_horizontal->update();
    m_vertical->update();
}

void DesignerView::keyPressEvent(QKeyEvent *event)
{
    if (!m_editor && m_scene->document()->nudge(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (!m_editor && event->key() == Qt::Key_Escape && !m_scene->document()->selection().isEmpty()) {
        m_scene->document()->setSelection({});
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignerView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void DesignerView::mousePressEvent(QMouseEvent *event)
{
    if (m_editor)
        finishEditing(true);
    m_lastClick = mapToScene(event->position().toPoint());
    QGraphicsView::mousePressEvent(event);
}

void DesignerView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = mapToScene(event->position().toPoint());
    m_horizontal->setMark(at.x());
    m_vertical->setMark(at.y());
    emit cursorMoved(at / 10.0);
    QGraphicsView::mouseMoveEvent(event);
}

void DesignerView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(fieldMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerView::dragMoveEvent(QDragMoveEvent *event)
{
    const bool onBand = m_scene->bandAt(mapToScene(event->position().toPoint())) >= 0;
    if (event->mimeData()->hasFormat(fieldMimeType()) && onBand)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerView::dropEvent(QDropEvent *event)
{
    const QPointF at = mapToScene(event->position().toPoint());
    const int band = m_scene->bandAt(at);
    if (band < 0 || !event->mimeData()->hasFormat(fieldMimeType())) {
        event->ignore();
        return;
    }
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(fieldMimeType())).split(QLatin1Char('\n'));
    if (parts.size() != 2) {
        event->ignore();
        return;
    }
    const QPoint p = m_scene->bandPoint(band, at);
    const QPoint position(qMax(0, p.x()), qMax(0, p.y()));
    if (parts.first().isEmpty())
        m_scene->document()->insertFunction(band, position, parts.last());
    else
        m_scene->document()->insertField(band, position, parts.first(), parts.last());
    event->acceptProposedAction();
    setFocus();
}

void DesignerView::editText(const DesignerObjectRef &ref)
{
    const ReportObject *object = m_scene->document()->object(ref);
    DesignerObjectItem *item = m_scene->objectItem(ref);
    if (!object || !item || object->kind != ReportObjectKind::Text)
        return;
    if (m_editor)
        finishEditing(true);
    m_scene->document()->setSelection({ref});
    m_editing = ref;
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(QStringLiteral("inPlaceEditor"));
    m_editor->setText(object->text);
    m_editor->selectAll();
    const QRect area =
        mapFromScene(item->mapToScene(QRectF(QPointF(), QSizeF(object->geometry.size())))).boundingRect();
    m_editor->setGeometry(area.left(), area.top(), qMax(area.width(), 160),
                          qMax(area.height(), m_editor->sizeHint().height()));
    m_editor->show();
    m_editor->setFocus();
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { finishEditing(true); });
    connect(m_editor, &QLineEdit::editingFinished, this, [this] { finishEditing(true); });
    // Escape leaves the text as it was.
    auto *escape = new QAction(m_editor);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WidgetShortcut);
    m_editor->addAction(escape);
    connect(escape, &QAction::triggered, this, [this] { finishEditing(false); });
}

void DesignerView::finishEditing(bool accept)
{
    if (!m_editor)
        return;
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    editor->hide();
    editor->deleteLater();
    if (accept)
        m_scene->document()->setText(m_editing, editor->text());
    setFocus();
}
