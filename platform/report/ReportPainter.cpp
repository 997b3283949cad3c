#include "ReportPainter.h"

#include "ReportFonts.h"

#include <QPaintDevice>
#include <QPainter>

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

}  // namespace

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
            painter.setPen(penFor(item, k));
            painter.drawLine(QLineF(origin + item.line.p1() * k, origin + item.line.p2() * k));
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

}  // namespace ReportPainter
