#include "platform/report/ReportPainter.h"

#include "platform/report/ReportFonts.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace ReportPainter {

namespace {

QPen penFor(const RenderedItem &item, double dotsPerMm)
{
    // Never thinner than one device pixel, so hairlines stay visible when zoomed out.
    QPen pen(item.penColor, qMax(1.0, item.penWidth * dotsPerMm), item.penStyle, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

QRectF scaled(const QRectF &r, double k, QPointF origin)
{
    return QRectF(origin.x() + r.x() * k, origin.y() + r.y() * k, r.width() * k, r.height() * k);
}

void drawText(QPainter &painter, const RenderedItem &item, double k, QPointF origin, int logicalDpi)
{
    const QRectF outer = scaled(item.rect, k, origin);
    painter.setFont(ReportFonts::font(item.font, k, logicalDpi));
    painter.setPen(item.color);
    const int flags = ReportFonts::textFlags(item.alignment, item.wordWrap);
    const double px = ReportFonts::paddingX * k, py = ReportFonts::paddingY * k;
    if (item.rotation == 0) {
        painter.drawText(outer.adjusted(px, py, -px, -py), flags, item.text);
        return;
    }
    painter.save();
    painter.translate(outer.center());
    painter.rotate(-item.rotation);
    const bool sideways = item.rotation == 90 || item.rotation == 270;
    const QSizeF size = sideways ? outer.size().transposed() : outer.size();
    QRectF inner(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    painter.drawText(inner.adjusted(px, py, -px, -py), flags, item.text);
    painter.restore();
}

// On screens, thin horizontal and vertical lines are put on whole pixels so a table's
// frames stay sharp at every zoom instead of smearing over two pixel rows.
void drawLine(QPainter &painter, const RenderedItem &item, double k, QPointF origin)
{
    QPointF a = origin + item.line.p1() * k, b = origin + item.line.p2() * k;
    QPen pen = penFor(item, k);
    const bool screen = k < 8.0; // below about 200 dpi
    const bool straight = qAbs(a.x() - b.x()) < 0.01 || qAbs(a.y() - b.y()) < 0.01;
    if (screen && straight && pen.widthF() <= 2.5) {
        const int width = qMax(1, qRound(pen.widthF()));
        const double centre = width % 2 ? 0.5 : 0.0;
        pen.setWidth(width);
        auto snap = [centre](double v) { return std::floor(v) + centre; };
        if (qAbs(a.y() - b.y()) < 0.01) {
            a = QPointF(std::round(a.x()), snap(a.y()));
            b = QPointF(std::round(b.x()), a.y());
        } else {
            a = QPointF(snap(a.x()), std::round(a.y()));
            b = QPointF(a.x(), std::round(b.y()));
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        painter.drawLine(a, b);
        painter.restore();
        return;
    }
    painter.setPen(pen);
    painter.drawLine(QLineF(a, b));
}

} // namespace

void paintPage(QPainter &painter, const RenderedPage &page, double k, QPointF origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int logicalDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    for (const RenderedItem &item : page.items) {
        switch (item.kind) {
        case RenderedItem::Kind::Text:
            drawText(painter, item, k, origin, logicalDpi);
            break;
        case RenderedItem::Kind::Line:
            drawLine(painter, item, k, origin);
            break;
        case RenderedItem::Kind::Rect: {
            const QRectF r = scaled(item.rect, k, origin);
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            if (item.penWidth > 0) {
                painter.setPen(penFor(item, k));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case RenderedItem::Kind::Image:
            painter.drawImage(scaled(item.rect, k, origin), item.image);
            break;
        }
    }
    painter.restore();
}

} // namespace ReportPainter
