#pragma once

#include "platform/report/RenderedDocument.h"

#include <QAbstractScrollArea>
#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

// Scrollable view of the pages of a rendered document, one under another, drawn as
// vectors at the current zoom (so text stays sharp at every size).
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Fixed, FitWidth, FitPage };

    explicit ReportPageView(QWidget *parent = nullptr);

    void setDocument(const RenderedDocument &doc);
    const RenderedDocument &document() const { return m_doc; }

    // 1.0 = true size on screen; limited to 0.1 .. 5.0.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);

    int currentPage() const { return m_current; } // 0-based; -1 without pages
    void setCurrentPage(int page);
    int pageCount() const { return m_doc.pages.size(); }

signals:
    void zoomChanged(double zoom);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double dotsPerMm() const;
    QRectF pageRect(int page) const; // in content coordinates
    QSizeF contentSize() const;
    void updateLayout();
    void updateCurrentFromScroll();
    void applyZoom(double zoom, bool keepPage);

    RenderedDocument m_doc;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::Fixed;
    int m_current = -1;
    QList<double> m_pageTops; // content coordinates in pixels
};

// The preview: a navigation bar (first, previous, page number, next, last, zoom list
// 10 % … 500 %, fit width, whole page) over a ReportPageView.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);

    void setDocument(const RenderedDocument &doc);
    const RenderedDocument &document() const { return m_view->document(); }
    ReportPageView *view() const { return m_view; }

    void setZoom(double zoom) { m_view->setZoom(zoom); }
    double zoom() const { return m_view->zoom(); }
    void setZoomMode(ReportPageView::ZoomMode mode) { m_view->setZoomMode(mode); }
    int currentPage() const { return m_view->currentPage(); }
    void setCurrentPage(int page) { m_view->setCurrentPage(page); }
    int pageCount() const { return m_view->pageCount(); }

    // Hosts with their own zoom control (a print window's tool bar) may hide the bar's zoom list.
    void setZoomListVisible(bool visible);

    // Zoom texts offered: "10%", "25%", "50%", "75%", "100%", "150%", "200%", "250%", "500%".
    static QStringList zoomTexts();

private:
    void syncBar();

    ReportPageView *m_view;
    QToolButton *m_first, *m_previous, *m_next, *m_last;
    QSpinBox *m_page;
    QLabel *m_pages;
    QComboBox *m_zoom;
};
