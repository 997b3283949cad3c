#pragma once

#include "platform/report/designer/DesignerDocument.h"

#include <QGraphicsView>
#include <QPointer>

class DesignerScene;
#include <QLineEdit>

// A ruler in millimetres along one edge of the view, 0 at the sheet's corner.
class DesignerRuler : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 22;
    DesignerRuler(Qt::Orientation orientation, QGraphicsView *view);
    void setMark(double sceneValue);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QGraphicsView *m_view;
    double m_mark = -1;
};

// The drawing surface: zoom, rulers, arrow keys, drops from the data tree and in-place
// editing of texts.
class DesignerView : public QGraphicsView {
    Q_OBJECT

public:
    // MIME type of a dragged field ("数据集\n字段") or function ("\n函数名").
    static QString fieldMimeType() { return QStringLiteral("application/x-pellomar-report-field"); }
    static constexpr double minimumZoom = 0.25;
    static constexpr double maximumZoom = 4.0;

    explicit DesignerView(DesignerScene *scene, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomToWidth();
    void zoomToPage();
    // Where new objects go: the last click, in band coordinates.
    int insertBand() const;
    QPoint insertPoint() const;
    // Opens the in-place editor on a text object.
    void editText(const DesignerObjectRef &ref);
    QLineEdit *textEditor() const { return m_editor; }

signals:
    void zoomChanged(double zoom);
    // Mouse position over the sheet, mm.
    void cursorMoved(QPointF mm);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void placeRulers();
    void finishEditing(bool accept);

    DesignerScene *m_scene;
    DesignerRuler *m_horizontal;
    DesignerRuler *m_vertical;
    QWidget *m_corner;
    double m_zoom = 1.0;
    QPointF m_lastClick{-1, -1};
    QPointer<QLineEdit> m_editor;
    DesignerObjectRef m_editing;
};
