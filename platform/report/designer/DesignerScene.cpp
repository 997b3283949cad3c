#include "platform/report/designer/DesignerScene.h"

#include "platform/report/designer/DesignerItems.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

DesignerScene::DesignerScene(DesignerDocument *document, QObject *parent)
    : QGraphicsScene(parent), m_document(document)
{
    setBackgroundBrush(QColor(0x8a, 0x94, 0xa3));
    connect(m_document, &DesignerDocument::changed, this, &DesignerScene::rebuild);
    connect(m_document, &DesignerDocument::selectionChanged, this, &DesignerScene::syncSelectionFromDocument);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignerScene::syncSelectionToDocument);
    rebuild();
}

DesignerScene::~DesignerScene()
{
    // Items deleted while selected report a selection change: not to the document any more.
    m_syncing = true;
    disconnect(m_document, nullptr, this, nullptr);
    m_bands.clear();
    clear();
}

void DesignerScene::setGridVisible(bool visible)
{
    m_gridVisible = visible;
    update();
}

void DesignerScene::rebuild()
{
    m_syncing = true;
    clear();
    m_bands.clear();
    const ReportTemplate &report = m_document->report();
    const QSize sheet = report.page.sheetSize();
    const int width = qMax(10, sheet.width() - report.page.marginLeft - report.page.marginRight);
    int y = report.page.marginTop;
    for (int b = 0; b < report.bands.size(); ++b) {
        const ReportBand &band = report.bands.at(b);
        auto *bandItem = new DesignerBandItem(this, b, band, width);
        bandItem->setPos(report.page.marginLeft, y + captionHeight);
        bandItem->m_current = b == m_document->currentBand();
        addItem(bandItem);
        m_bands.append(bandItem);
        for (int o = 0; o < band.objects.size(); ++o)
            new DesignerObjectItem(this, {b, o}, band.objects.at(o), bandItem);
        y += captionHeight + band.height;
    }
    // The sheet grows in the designer when the bands need more room than one page.
    const int height = qMax(sheet.height(), y + report.page.marginBottom);
    m_pageRect = QRectF(0, 0, sheet.width(), height);
    m_printRect = QRectF(report.page.marginLeft, report.page.marginTop, width,
                         sheet.height() - report.page.marginTop - report.page.marginBottom);
    setSceneRect(m_pageRect.adjusted(-150, -150, 150, 150));
    m_syncing = false;
    syncSelectionFromDocument();
    update();
}

void DesignerScene::syncSelectionFromDocument()
{
    m_syncing = true;
    const QList<DesignerObjectRef> &selection = m_document->selection();
    for (DesignerBandItem *band : std::as_const(m_bands)) {
        const bool current = band->band() == m_document->currentBand();
        if (band->m_current != current) {
            band->m_current = current;
            band->update();
        }
        for (QGraphicsItem *child : band->childItems())
            if (auto *item = dynamic_cast<DesignerObjectItem *>(child))
                item->setSelected(selection.contains(item->ref()));
    }
    m_syncing = false;
}

void DesignerScene::syncSelectionToDocument()
{
    if (m_syncing)
        return;
    // Keep the order of the document's selection (its first object anchors alignment).
    QList<DesignerObjectRef> selected;
    for (QGraphicsItem *item : selectedItems())
        if (auto *object = dynamic_cast<DesignerObjectItem *>(item))
            selected.append(object->ref());
    QList<DesignerObjectRef> ordered;
    for (const DesignerObjectRef &ref : m_document->selection())
        if (selected.contains(ref))
            ordered.append(ref);
    std::sort(selected.begin(), selected.end());
    for (const DesignerObjectRef &ref : std::as_const(selected))
        if (!ordered.contains(ref))
            ordered.append(ref);
    m_syncing = true;
    m_document->setSelection(ordered);
    m_syncing = false;
}

QRectF DesignerScene::bandRect(int band) const
{
    if (band < 0 || band >= m_bands.size())
        return {};
    const DesignerBandItem *item = m_bands.at(band);
    return QRectF(item->pos(), QSizeF(item->m_width, item->m_height));
}

int DesignerScene::bandAt(QPointF scenePos) const
{
    for (const DesignerBandItem *item : m_bands) {
        const QRectF area(item->pos().x() - m_printRect.left(), item->pos().y() - captionHeight,
                          m_pageRect.width(), item->m_height + captionHeight);
        if (area.contains(scenePos))
            return item->band();
    }
    return -1;
}

QPoint DesignerScene::bandPoint(int band, QPointF scenePos) const
{
    if (band < 0 || band >= m_bands.size())
        return {};
    return (scenePos - m_bands.at(band)->pos()).toPoint();
}

DesignerObjectItem *DesignerScene::objectItem(const DesignerObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_bands.size())
        return nullptr;
    for (QGraphicsItem *child : m_bands.at(ref.band)->childItems())
        if (auto *item = dynamic_cast<DesignerObjectItem *>(child); item && item->ref() == ref)
            return item;
    return nullptr;
}

void DesignerScene::commitItemGeometry()
{
    QList<DesignerDocument::Placement> placements;
    for (const DesignerBandItem *band : std::as_const(m_bands)) {
        for (QGraphicsItem *child : band->childItems()) {
            auto *item = dynamic_cast<DesignerObjectItem *>(child);
            if (!item)
                continue;
            QRect shown = item->shownGeometry();
            int target = band->band();
            // An object dragged onto another band moves there.
            const int under = bandAt(item->mapToScene(QPointF(0, 0)));
            if (under >= 0 && under != target && item->isSelected()) {
                target = under;
                shown.moveTopLeft(bandPoint(under, item->mapToScene(QPointF(0, 0))));
            }
            if (shown != item->object().geometry || target != band->band())
                placements.append({item->ref(), target, shown});
        }
    }
    if (placements.isEmpty())
        return;
    const bool sized = std::any_of(placements.cbegin(), placements.cend(), [this](const auto &p) {
        return p.geometry.size() != m_document->object(p.ref)->geometry.size();
    });
    m_document->place(placements, sized ? QStringLiteral("改变大小") : QStringLiteral("移动"));
}

void DesignerScene::commitBandHeight(int band, int height)
{
    m_document->setBandHeight(band, height);
}

void DesignerScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    painter->fillRect(m_pageRect.translated(12, 12), QColor(0x5a, 0x62, 0x70));
    painter->fillRect(m_pageRect, Qt::white);
    // The real sheet's lower edge when the designer shows more than one page of bands.
    const QSize sheet = m_document->report().page.sheetSize();
    if (m_pageRect.height() > sheet.height()) {
        painter->setPen(QPen(QColor(0xd0, 0x60, 0x60), 0, Qt::DashDotLine));
        painter->drawLine(QPointF(0, sheet.height()), QPointF(m_pageRect.width(), sheet.height()));
    }
    painter->setPen(QPen(QColor(0x9a, 0xa6, 0xb8), 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_printRect);
}

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int band = bandAt(event->scenePos());
    if (band >= 0)
        m_document->setCurrentBand(band);
    QGraphicsScene::mousePressEvent(event);
}
