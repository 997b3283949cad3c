#include "server/app/ServerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap frame(int size, const QColor &base, bool running, bool bright)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF disc(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    QRadialGradient fill(disc.center() - QPointF(s * 0.15, s * 0.15), s * 0.6);
    fill.setColorAt(0, bright ? base.lighter(150) : base.lighter(120));
    fill.setColorAt(1, base.darker(bright ? 110 : 130));
    p.setPen(QPen(base.darker(170), s / 24.0));
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (running) {
        QPainterPath play;
        play.moveTo(s * 0.40, s * 0.30);
        play.lineTo(s * 0.72, s * 0.50);
        play.lineTo(s * 0.40, s * 0.70);
        play.closeSubpath();
        p.drawPath(play);
    } else {
        p.drawRoundedRect(QRectF(s * 0.34, s * 0.34, s * 0.32, s * 0.32), s * 0.04, s * 0.04);
    }
    return pixmap;
}

QList<QIcon> set(const QColor &base, bool running)
{
    QList<QIcon> icons;
    for (bool bright : {false, true}) {
        QIcon icon;
        for (int size : {16, 22, 32, 48, 64})
            icon.addPixmap(frame(size, base, running, bright));
        icons.append(icon);
    }
    return icons;
}

} // namespace

QList<QIcon> ServerIcons::Running()
{
    return set(QColor(0x2e, 0x9d, 0x48), true);
}

QList<QIcon> ServerIcons::Stopped()
{
    return set(QColor(0xc6, 0x3b, 0x32), false);
}
