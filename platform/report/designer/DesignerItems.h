#pragma once

#include "platform/report/designer/DesignerDocument.h"

#include <QGraphicsItem>

class DesignerScene;

// A band: caption strip above, printable area below (item origin = area's top-left).
// Dragging the lower edge changes the band's height.
class DesignerBandItem : public QGraphicsItem {
public:
    DesignerBandItem(DesignerScene *scene, int band, const ReportBand &data, int width);

    int band() const { return m_band; }
    int height() const { return m_height; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool onLowerEdge(QPointF pos) const;

    DesignerScene *m_scene;
    int m_band;
    QString m_caption;
    int m_width;
    int m_height;
    bool m_resizing = false;
    bool m_current = false;
    friend class DesignerScene;
};

// One template object. Position and size follow the mouse while dragging; the document
// is changed once, when the mouse lets go.
class DesignerObjectItem : public QGraphicsItem {
public:
    DesignerObjectItem(DesignerScene *scene, const DesignerObjectRef &ref, const ReportObject &object,
                       QGraphicsItem *parent);

    const DesignerObjectRef &ref() const { return m_ref; }
    const ReportObject &object() const { return m_object; }
    // Geometry as shown now, relative to the band the item was built on.
    QRect shownGeometry() const;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Grab handles: 0..7 clockwise from the top-left corner, -1 none.
    int handleAt(QPointF pos) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    double handleSize() const;

    DesignerScene *m_scene;
    DesignerObjectRef m_ref;
    ReportObject m_object;
    QSize m_size;
    int m_handle = -1;
    QRect m_resizeStart;
    QPointF m_pressPos;
    QString m_problem;
};
