#pragma once

#include "platform/report/designer/DesignerDocument.h"

#include <QGraphicsScene>

class DesignerBandItem;
class DesignerObjectItem;

// The page drawn to scale with its margins, the bands as labelled strips and the objects
// on them. Scene units are the template's 0.1 mm. The scene is rebuilt from the document
// after every change; mouse moves and resizes become one document change on release.
class DesignerScene : public QGraphicsScene {
    Q_OBJECT

public:
    // Height of the caption strip above each band, 0.1 mm.
    static constexpr int captionHeight = 45;

    explicit DesignerScene(DesignerDocument *document, QObject *parent = nullptr);
    ~DesignerScene() override;

    DesignerDocument *document() const { return m_document; }
    bool gridVisible() const { return m_gridVisible; }
    void setGridVisible(bool visible);

    // Scene rectangle of a band's printable area.
    QRectF bandRect(int band) const;
    // Band whose area (or caption) holds the scene point, -1 if none.
    int bandAt(QPointF scenePos) const;
    // Point relative to a band's top-left, 0.1 mm.
    QPoint bandPoint(int band, QPointF scenePos) const;
    QRectF pageRect() const { return m_pageRect; }
    DesignerObjectItem *objectItem(const DesignerObjectRef &ref) const;

    // Called by items when the mouse lets go after moving or resizing objects.
    void commitItemGeometry();
    // Called by a band item after its lower edge was dragged.
    void commitBandHeight(int band, int height);

signals:
    // Double-click on a text object: edit its text in place.
    void editTextRequested(const DesignerObjectRef &ref);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void rebuild();
    void syncSelectionFromDocument();
    void syncSelectionToDocument();

    DesignerDocument *m_document;
    QList<DesignerBandItem *> m_bands;
    QRectF m_pageRect;
    QRectF m_printRect;
    bool m_gridVisible = true;
    bool m_syncing = false;
};
