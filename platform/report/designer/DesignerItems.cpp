#include "platform/report/designer/DesignerItems.h"

#include "platform/report/ReportExpression.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/designer/DesignerScene.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

constexpr double edgeGrip = 12; // 1.2 mm around a band's lower edge

// What a system text shows in the designer.
QString systemTextShown(const ReportObject &o)
{
    switch (o.systemKind) {
    case ReportSystemKind::Page:
        return QStringLiteral("[PAGE]");
    case ReportSystemKind::TotalPages:
        return QStringLiteral("[TOTALPAGES]");
    case ReportSystemKind::PageOfTotal:
        return o.systemFormat.isEmpty() ? QStringLiteral("第[PAGE]页/共[TOTALPAGES]页") : o.systemFormat;
    case ReportSystemKind::Date:
        return QStringLiteral("[DATE]");
    case ReportSystemKind::Time:
        return QStringLiteral("[TIME]");
    case ReportSystemKind::DateTime:
        return QStringLiteral("[NOW]");
    }
    return {};
}

// The object as drawing items in mm from its own top-left, the way the engine draws it,
// with the text shown unevaluated.
RenderedPage renderedObject(const ReportObject &o)
{
    RenderedPage page;
    const QRectF rect(0, 0, o.geometry.width() / 10.0, o.geometry.height() / 10.0);
    auto frameLine = [&](QPointF a, QPointF b) {
        RenderedItem line;
        line.kind = RenderedItem::Kind::Line;
        line.line = QLineF(a, b);
        line.penWidth = o.frame.width / 10.0;
        line.penStyle = o.frame.style;
        line.penColor = o.frame.color;
        page.items.append(line);
    };
    auto frame = [&] {
        if (o.frame.top)
            frameLine(rect.topLeft(), rect.topRight());
        if (o.frame.bottom)
            frameLine(rect.bottomLeft(), rect.bottomRight());
        if (o.frame.left)
            frameLine(rect.topLeft(), rect.bottomLeft());
        if (o.frame.right)
            frameLine(rect.topRight(), rect.bottomRight());
    };
    switch (o.kind) {
    case ReportObjectKind::Text:
    case ReportObjectKind::SystemText: {
        if (o.fill.isValid()) {
            RenderedItem fill;
            fill.kind = RenderedItem::Kind::Rect;
            fill.rect = rect;
            fill.penWidth = 0;
            fill.fill = o.fill;
            page.items.append(fill);
        }
        RenderedItem text;
        text.kind = RenderedItem::Kind::Text;
        text.rect = rect;
        text.text = o.kind == ReportObjectKind::Text ? o.text : systemTextShown(o);
        text.font = o.font;
        text.color = o.color;
        text.alignment = o.alignment;
        text.wordWrap = o.wordWrap;
        text.rotation = o.rotation;
        page.items.append(text);
        frame();
        break;
    }
    case ReportObjectKind::Line:
        frameLine(rect.topLeft(), rect.bottomRight());
        break;
    case ReportObjectKind::Rect: {
        RenderedItem item;
        item.kind = RenderedItem::Kind::Rect;
        item.rect = rect;
        item.penWidth = o.frame.width / 10.0;
        item.penStyle = o.frame.style;
        item.penColor = o.frame.color;
        item.fill = o.fill;
        page.items.append(item);
        break;
    }
    case ReportObjectKind::Picture: {
        const QImage image = QImage::fromData(o.picture);
        if (!image.isNull()) {
            RenderedItem item;
            item.kind = RenderedItem::Kind::Image;
            item.rect = rect;
            if (o.keepAspect) {
                const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                item.rect = QRectF(QPointF(), size);
                item.rect.moveCenter(rect.center());
            }
            item.image = image;
            page.items.append(item);
        }
        frame();
        break;
    }
    }
    return page;
}

double viewScale(const QGraphicsScene *scene)
{
    if (!scene || scene->views().isEmpty())
        return 1.0;
    return qMax(0.01, scene->views().first()->transform().m11());
}

} // namespace

// ---- band ----

DesignerBandItem::DesignerBandItem(DesignerScene *scene, int band, const ReportBand &data, int width)
    : m_scene(scene), m_band(band), m_caption(DesignerDocument::bandCaption(data)), m_width(width),
      m_height(data.height)
{
    setAcceptHoverEvents(true);
    setFlag(ItemUsesExtendedStyleOption);
}

QRectF DesignerBandItem::boundingRect() const
{
    return QRectF(0, -DesignerScene::captionHeight, m_width,
                  m_height + DesignerScene::captionHeight + edgeGrip);
}

void DesignerBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF caption(0, -DesignerScene::captionHeight, m_width, DesignerScene::captionHeight);
    painter->fillRect(caption, m_current ? QColor(0xb9, 0xd1, 0xf0) : QColor(0xe2, 0xe9, 0xf3));
    QFont font;
    font.setPixelSize(26);
    painter->setFont(font);
    painter->setPen(QColor(0x30, 0x40, 0x60));
    painter->drawText(caption.adjusted(15, 0, -15, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);

    const QRectF area(0, 0, m_width, m_height);
    if (m_scene->gridVisible()) {
        const int grid = m_scene->document()->gridSize();
        // Only dots at least 5 pixels apart, so a zoomed-out grid does not turn grey.
        int step = grid;
        while (step * viewScale(scene()) < 5)
            step += grid;
        painter->setPen(QPen(QColor(0xb0, 0xb8, 0xc4), 0));
        QList<QPointF> dots;
        for (int y = 0; y <= m_height; y += step)
            for (int x = 0; x <= m_width; x += step)
                dots.append(QPointF(x, y));
        painter->drawPoints(dots.constData(), int(dots.size()));
    }
    QPen edge(QColor(0x90, 0xa0, 0xb8), 0, Qt::DashLine);
    painter->setPen(edge);
    painter->drawLine(area.bottomLeft(), area.bottomRight());
}

bool DesignerBandItem::onLowerEdge(QPointF pos) const
{
    const double grip = qMax(edgeGrip / 2, 4 / viewScale(scene()));
    return pos.x() >= 0 && pos.x() <= m_width && qAbs(pos.y() - m_height) <= grip;
}

void DesignerBandItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(onLowerEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void DesignerBandItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onLowerEdge(event->pos())) {
        m_resizing = true;
        event->accept();
        return;
    }
    event->ignore(); // rubber band selection in the view
}

void DesignerBandItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_resizing)
        return;
    prepareGeometryChange();
    m_height = qMax(0, m_scene->document()->snapped(qRound(event->pos().y())));
    update();
}

void DesignerBandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (!m_resizing)
        return;
    m_resizing = false;
    const int band = m_band, height = m_height;
    // The scene rebuilds on the change, deleting this item: after the event.
    QMetaObject::invokeMethod(
        m_scene, [scene = m_scene, band, height] { scene->commitBandHeight(band, height); },
        Qt::QueuedConnection);
}

// ---- object ----

DesignerObjectItem::DesignerObjectItem(DesignerScene *scene, const DesignerObjectRef &ref,
                                       const ReportObject &object, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_scene(scene), m_ref(ref), m_object(object), m_size(object.geometry.size())
{
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setPos(object.geometry.topLeft());
    if (object.kind == ReportObjectKind::Text) {
        const ReportText parsed = ReportText::parse(object.text);
        if (!parsed.error().isEmpty())
            m_problem = QStringLiteral("第%1个字符：%2").arg(parsed.errorPosition() + 1).arg(parsed.error());
    }
    QString tip = object.name;
    if (object.kind == ReportObjectKind::Text && !object.text.isEmpty())
        tip += QLatin1Char('\n') + object.text;
    if (!m_problem.isEmpty())
        tip += QStringLiteral("\n错误：") + m_problem;
    setToolTip(tip);
}

QRect DesignerObjectItem::shownGeometry() const
{
    return QRect(pos().toPoint(), m_size);
}

double DesignerObjectItem::handleSize() const
{
    return 7 / viewScale(scene());
}

QRectF DesignerObjectItem::boundingRect() const
{
    const double margin = handleSize();
    return QRectF(QPointF(), QSizeF(m_size)).adjusted(-margin, -margin, margin, margin);
}

QPainterPath DesignerObjectItem::shape() const
{
    // Lines and thin objects stay easy to hit.
    const double grip = qMax(3 / viewScale(scene()), 5.0);
    QPainterPath path;
    path.addRect(QRectF(QPointF(), QSizeF(m_size)).adjusted(-grip, -grip, grip, grip));
    return path;
}

int DesignerObjectItem::handleAt(QPointF pos) const
{
    if (!isSelected())
        return -1;
    const double w = m_size.width(), h = m_size.height(), s = handleSize();
    const QPointF points[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (int i = 0; i < 8; ++i)
        if (qAbs(pos.x() - points[i].x()) <= s && qAbs(pos.y() - points[i].y()) <= s)
            return i;
    return -1;
}

void DesignerObjectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    ReportObject shown = m_object;
    shown.geometry.setSize(m_size);
    // Ten scene units per millimetre: the engine's own painter draws the object.
    ReportPainter::paintPage(*painter, renderedObject(shown), 10.0);

    const QRectF box{QPointF(), QSizeF(m_size)};
    const double pixel = 1 / viewScale(scene());
    if (!m_problem.isEmpty()) {
        painter->setPen(QPen(Qt::red, 2 * pixel, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
    } else if (m_object.kind != ReportObjectKind::Line && !m_object.frame.any() &&
               m_object.kind != ReportObjectKind::Rect) {
        // Unframed objects get a faint outline so they can be found.
        painter->setPen(QPen(QColor(0xa8, 0xb4, 0xc8), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
    }
    if (!isSelected())
        return;
    painter->setPen(QPen(QColor(0x1e, 0x64, 0xc8), 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    const double s = handleSize() * 0.75;
    const double w = m_size.width(), h = m_size.height();
    const QPointF points[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    painter->setPen(QPen(QColor(0x1e, 0x64, 0xc8), 0));
    painter->setBrush(Qt::white);
    for (const QPointF &p : points)
        painter->drawRect(QRectF(p.x() - s / 2, p.y() - s / 2, s, s));
}

QVariant DesignerObjectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange && m_handle < 0 && m_scene->document()->snapToGrid()) {
        // The whole move is snapped, so objects keep their distances to each other.
        const QPointF wanted = value.toPointF();
        const QPoint origin = m_object.geometry.topLeft();
        const DesignerDocument *doc = m_scene->document();
        return QPointF(origin.x() + doc->snapped(qRound(wanted.x()) - origin.x()),
                       origin.y() + doc->snapped(qRound(wanted.y()) - origin.y()));
    }
    if (change == ItemSelectedHasChanged)
        update();
    return QGraphicsItem::itemChange(change, value);
}

void DesignerObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int handle = handleAt(event->pos());
    setCursor(handle >= 0 ? shapes[handle] : Qt::SizeAllCursor);
}

void DesignerObjectItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressPos = pos();
    // A right click acts on what is under the mouse.
    if (event->button() == Qt::RightButton) {
        if (!isSelected()) {
            scene()->clearSelection();
            setSelected(true);
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        m_handle = handleAt(event->pos());
        if (m_handle >= 0) {
            m_resizeStart = shownGeometry();
            event->accept();
            return;
        }
    }
    // Shift adds to the selection like Ctrl.
    if (event->modifiers() & Qt::ShiftModifier)
        event->setModifiers(event->modifiers() | Qt::ControlModifier);
    QGraphicsItem::mousePressEvent(event);
}

void DesignerObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_handle < 0) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    const DesignerDocument *doc = m_scene->document();
    const QPointF at = mapToParent(event->pos());
    const int x = doc->snapped(qRound(at.x())), y = doc->snapped(qRound(at.y()));
    int left = m_resizeStart.x(), top = m_resizeStart.y();
    int right = left + m_resizeStart.width(), bottom = top + m_resizeStart.height();
    if (m_handle == 0 || m_handle == 6 || m_handle == 7)
        left = qMin(x, right);
    if (m_handle == 2 || m_handle == 3 || m_handle == 4)
        right = qMax(x, left);
    if (m_handle == 0 || m_handle == 1 || m_handle == 2)
        top = qMin(y, bottom);
    if (m_handle == 4 || m_handle == 5 || m_handle == 6)
        bottom = qMax(y, top);
    prepareGeometryChange();
    m_size = QSize(right - left, bottom - top);
    setPos(left, top);
    update();
}

void DesignerObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const bool resized = m_handle >= 0;
    m_handle = -1;
    if (!resized)
        QGraphicsItem::mouseReleaseEvent(event);
    if (resized || pos() != m_pressPos)
        QMetaObject::invokeMethod(m_scene, &DesignerScene::commitItemGeometry, Qt::QueuedConnection);
}

void DesignerObjectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_object.kind == ReportObjectKind::Text) {
        emit m_scene->editTextRequested(m_ref);
        event->accept();
        return;
    }
    QGraphicsItem::mouseDoubleClickEvent(event);
}
