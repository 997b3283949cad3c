#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int gap = 12; // pixels between pages and around them
constexpr double minZoom = 0.1;
constexpr double maxZoom = 5.0;
} // namespace

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void ReportPageView::setDocument(const RenderedDocument &doc)
{
    m_doc = doc;
    m_current = doc.pages.isEmpty() ? -1 : 0;
    updateLayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(m_current);
}

double ReportPageView::dotsPerMm() const
{
    return logicalDpiX() / 25.4 * m_zoom;
}

void ReportPageView::setZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    applyZoom(zoom, true);
}

void ReportPageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    updateLayout();
}

void ReportPageView::applyZoom(double zoom, bool keepPage)
{
    zoom = qBound(minZoom, zoom, maxZoom);
    if (qFuzzyCompare(zoom, m_zoom) && !m_pageTops.isEmpty())
        return;
    const int page = m_current;
    m_zoom = zoom;
    updateLayout();
    if (keepPage && page >= 0)
        setCurrentPage(page);
    viewport()->update();
    emit zoomChanged(m_zoom);
}

QRectF ReportPageView::pageRect(int page) const
{
    const QSizeF size = m_doc.pages.at(page).size * dotsPerMm();
    const double width = contentSize().width();
    return QRectF((width - size.width()) / 2, m_pageTops.value(page), size.width(), size.height());
}

QSizeF ReportPageView::contentSize() const
{
    double width = 0, height = gap;
    for (const RenderedPage &page : m_doc.pages) {
        width = qMax(width, page.size.width() * dotsPerMm());
        height += page.size.height() * dotsPerMm() + gap;
    }
    return QSizeF(qMax<double>(width + 2 * gap, viewport()->width()), height);
}

void ReportPageView::updateLayout()
{
    if (m_mode != ZoomMode::Fixed && !m_doc.pages.isEmpty()) {
        const QSizeF page = m_doc.pages.at(qMax(0, m_current)).size;
        const double perMm = logicalDpiX() / 25.4;
        const double fitWidth = (viewport()->width() - 2.0 * gap) / (page.width() * perMm);
        const double fitHeight = (viewport()->height() - 2.0 * gap) / (page.height() * perMm);
        const double zoom =
            qBound(minZoom, m_mode == ZoomMode::FitWidth ? fitWidth : qMin(fitWidth, fitHeight), maxZoom);
        if (!qFuzzyCompare(zoom, m_zoom)) {
            m_zoom = zoom;
            emit zoomChanged(m_zoom);
        }
    }
    m_pageTops.clear();
    double top = gap;
    for (const RenderedPage &page : m_doc.pages) {
        m_pageTops.append(top);
        top += page.size.height() * dotsPerMm() + gap;
    }
    const QSizeF content = contentSize();
    horizontalScrollBar()->setRange(0, qMax(0, qCeil(content.width()) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, qMax(0, qCeil(content.height()) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    if (m_mode == ZoomMode::FitPage && m_current >= 0)
        verticalScrollBar()->setValue(qRound(m_pageTops.value(m_current) - gap));
    viewport()->update();
}

void ReportPageView::setCurrentPage(int page)
{
    if (m_doc.pages.isEmpty())
        return;
    page = qBound(0, page, int(m_doc.pages.size()) - 1);
    verticalScrollBar()->setValue(qRound(m_pageTops.value(page) - gap));
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(m_current);
    }
}

void ReportPageView::scrollContentsBy(int, int)
{
    updateCurrentFromScroll();
    viewport()->update();
}

void ReportPageView::updateCurrentFromScroll()
{
    if (m_pageTops.isEmpty())
        return;
    // The current page is the one holding the upper third of the view.
    const double probe = verticalScrollBar()->value() + viewport()->height() / 3.0;
    int page = 0;
    for (int i = 0; i < m_pageTops.size(); ++i)
        if (m_pageTops.at(i) <= probe)
            page = i;
    if (verticalScrollBar()->value() >= verticalScrollBar()->maximum() &&
        verticalScrollBar()->maximum() > 0 && m_current == m_pageTops.size() - 1)
        page = m_current;
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(m_current);
    }
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF visible(scroll, QSizeF(viewport()->size()));
    for (int i = 0; i < m_doc.pages.size(); ++i) {
        const QRectF r = pageRect(i);
        if (!r.intersects(visible))
            continue;
        const QRectF onScreen = r.translated(-scroll);
        painter.fillRect(onScreen.translated(3, 3), QColor(0x50, 0x50, 0x50));
        painter.fillRect(onScreen, Qt::white);
        painter.save();
        painter.setClipRect(onScreen);
        ReportPainter::paintPage(painter, m_doc.pages.at(i), dotsPerMm(), onScreen.topLeft());
        painter.restore();
    }
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
}

void ReportPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            setZoom(m_zoom * std::pow(1.25, steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentPage(m_current - 1);
        break;
    case Qt::Key_Home:
        setCurrentPage(0);
        break;
    case Qt::Key_End:
        setCurrentPage(int(m_doc.pages.size()) - 1);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(m_zoom * 1.25);
        break;
    case Qt::Key_Minus:
        setZoom(m_zoom / 1.25);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- ReportPreview ----

QStringList ReportPreview::zoomTexts()
{
    return {QStringLiteral("10%"),  QStringLiteral("25%"),  QStringLiteral("50%"),
            QStringLiteral("75%"),  QStringLiteral("100%"), QStringLiteral("150%"),
            QStringLiteral("200%"), QStringLiteral("250%"), QStringLiteral("500%")};
}

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent), m_view(new ReportPageView(this))
{
    auto button = [this](QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    m_first = button(QStyle::SP_MediaSkipBackward, QStringLiteral("第一页"));
    m_previous = button(QStyle::SP_MediaSeekBackward, QStringLiteral("上一页"));
    m_next = button(QStyle::SP_MediaSeekForward, QStringLiteral("下一页"));
    m_last = button(QStyle::SP_MediaSkipForward, QStringLiteral("最后一页"));
    m_page = new QSpinBox(this);
    m_page->setMinimum(1);
    m_page->setAccessibleName(QStringLiteral("页码"));
    m_pages = new QLabel(this);
    m_zoom = new QComboBox(this);
    m_zoom->addItems(zoomTexts());
    m_zoom->addItem(QStringLiteral("适合宽度"));
    m_zoom->addItem(QStringLiteral("整页"));
    m_zoom->setCurrentIndex(4);
    m_zoom->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(new QLabel(QStringLiteral("第"), this));
    bar->addWidget(m_page);
    bar->addWidget(m_pages);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(m_zoom);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { m_view->setCurrentPage(0); });
    connect(m_previous, &QToolButton::clicked, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { m_view->setCurrentPage(m_view->pageCount() - 1); });
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != m_view->currentPage())
            m_view->setCurrentPage(page - 1);
    });
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        if (index < zoomTexts().size())
            m_view->setZoom(zoomTexts().at(index).chopped(1).toDouble() / 100.0);
        else
            m_view->setZoomMode(index == zoomTexts().size() ? ReportPageView::ZoomMode::FitWidth
                                                            : ReportPageView::ZoomMode::FitPage);
    });
    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreview::syncBar);
    connect(m_view, &ReportPageView::zoomChanged, this, &ReportPreview::syncBar);
    syncBar();
}

void ReportPreview::setDocument(const RenderedDocument &doc)
{
    m_view->setDocument(doc);
    syncBar();
}

void ReportPreview::setZoomListVisible(bool visible)
{
    m_zoom->setVisible(visible);
}

void ReportPreview::syncBar()
{
    const int count = m_view->pageCount();
    const int current = m_view->currentPage();
    {
        const QSignalBlocker block(m_page);
        m_page->setMaximum(qMax(1, count));
        m_page->setValue(current + 1);
    }
    m_page->setEnabled(count > 1);
    m_pages->setText(QStringLiteral("页 / 共 %1 页").arg(count));
    m_first->setEnabled(current > 0);
    m_previous->setEnabled(current > 0);
    m_next->setEnabled(current >= 0 && current < count - 1);
    m_last->setEnabled(current >= 0 && current < count - 1);
    if (m_view->zoomMode() == ReportPageView::ZoomMode::Fixed) {
        const QString text = QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100));
        const int index = zoomTexts().indexOf(text);
        const QSignalBlocker block(m_zoom);
        // A zoom between the listed steps (Ctrl+wheel) shows as the list's placeholder.
        m_zoom->setPlaceholderText(text);
        m_zoom->setCurrentIndex(index);
    }
}
