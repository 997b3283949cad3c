#include "platform/report/designer/DesignerDocument.h"

#include "platform/report/ReportTemplateXml.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QMimeData>
#include <QRegularExpression>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace {

// Bands that keep their place at the top or bottom of the template.
bool isFixedBand(ReportBandType type)
{
    return type == ReportBandType::ReportTitle || type == ReportBandType::PageHeader ||
           type == ReportBandType::ReportSummary || type == ReportBandType::PageFooter;
}

bool isSingleBand(ReportBandType type)
{
    return isFixedBand(type);
}

bool isDataBand(ReportBandType type)
{
    return type == ReportBandType::MasterData || type == ReportBandType::DetailData;
}

// Field names that need no quotes in an expression.
QString fieldReference(const QString &dataset, const QString &field)
{
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    const QString quotedField =
        plain.match(field).hasMatch() ? field : QLatin1Char('"') + field + QLatin1Char('"');
    return dataset + QLatin1Char('.') + quotedField;
}

} // namespace

// One step of the undo history: the template and selection before and after.
class DesignerDocument::Command : public QUndoCommand {
public:
    Command(DesignerDocument *document, const QString &text, ReportTemplate before,
            QList<DesignerObjectRef> selectionBefore, int bandBefore, ReportTemplate after,
            QList<DesignerObjectRef> selectionAfter, int bandAfter)
        : QUndoCommand(text), m_document(document), m_before(std::move(before)),
          m_selectionBefore(std::move(selectionBefore)), m_bandBefore(bandBefore), m_after(std::move(after)),
          m_selectionAfter(std::move(selectionAfter)), m_bandAfter(bandAfter)
    {
    }
    void redo() override { m_document->restore(m_after, m_selectionAfter, m_bandAfter); }
    void undo() override { m_document->restore(m_before, m_selectionBefore, m_bandBefore); }

private:
    DesignerDocument *m_document;
    ReportTemplate m_before;
    QList<DesignerObjectRef> m_selectionBefore;
    int m_bandBefore;
    ReportTemplate m_after;
    QList<DesignerObjectRef> m_selectionAfter;
    int m_bandAfter;
};

DesignerDocument::DesignerDocument(QObject *parent) : QObject(parent), m_undo(new QUndoStack(this))
{
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

DesignerDocument::~DesignerDocument()
{
    // The commands call back into this object; drop them before the members go, quietly.
    blockSignals(true);
    m_undo->blockSignals(true);
    m_undo->clear();
}

bool DesignerDocument::load(const QString &fileName, QString *error)
{
    ReportTemplate report;
    if (!ReportTemplateXml::load(fileName, &report, error))
        return false;
    setReport(report, fileName);
    return true;
}

void DesignerDocument::setReport(const ReportTemplate &report, const QString &fileName)
{
    m_undo->clear();
    m_report = report;
    m_onDisk = report;
    m_fileName = fileName;
    m_saved = false;
    m_selection.clear();
    m_currentBand = m_report.bands.isEmpty() ? -1 : 0;
    emit changed();
    emit selectionChanged();
    emit modifiedChanged(false);
}

bool DesignerDocument::save(QString *error)
{
    if (m_fileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有模板文件名");
        return false;
    }
    // An unchanged template keeps the file's bytes: the print window compares digests.
    if (m_report != m_onDisk) {
        if (!ReportTemplateXml::save(m_report, m_fileName, error))
            return false;
        m_onDisk = m_report;
        m_saved = true;
    }
    m_undo->setClean();
    return true;
}

bool DesignerDocument::isModified() const
{
    return !m_undo->isClean();
}

// ---- selection ----

QList<DesignerObjectRef> DesignerDocument::validSelection(const ReportTemplate &report,
                                                          QList<DesignerObjectRef> selection) const
{
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [&report](const DesignerObjectRef &ref) {
                                       return ref.band < 0 || ref.band >= report.bands.size() ||
                                              ref.object < 0 ||
                                              ref.object >= report.bands.at(ref.band).objects.size();
                                   }),
                    selection.end());
    QList<DesignerObjectRef> unique;
    for (const DesignerObjectRef &ref : selection)
        if (!unique.contains(ref))
            unique.append(ref);
    return unique;
}

void DesignerDocument::setSelection(const QList<DesignerObjectRef> &selection)
{
    const QList<DesignerObjectRef> valid = validSelection(m_report, selection);
    if (valid == m_selection)
        return;
    m_selection = valid;
    if (!m_selection.isEmpty())
        m_currentBand = m_selection.first().band;
    emit selectionChanged();
}

void DesignerDocument::selectAll()
{
    QList<DesignerObjectRef> all;
    for (int b = 0; b < m_report.bands.size(); ++b)
        for (int o = 0; o < m_report.bands.at(b).objects.size(); ++o)
            all.append({b, o});
    setSelection(all);
}

void DesignerDocument::setCurrentBand(int band)
{
    if (band < -1 || band >= m_report.bands.size() || band == m_currentBand)
        return;
    m_currentBand = band;
    emit selectionChanged();
}

const ReportObject *DesignerDocument::object(const DesignerObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_report.bands.size())
        return nullptr;
    const ReportBand &band = m_report.bands.at(ref.band);
    if (ref.object < 0 || ref.object >= band.objects.size())
        return nullptr;
    return &band.objects.at(ref.object);
}

// ---- grid ----

void DesignerDocument::setGridSize(int size)
{
    m_gridSize = qBound(1, size, 200);
}

int DesignerDocument::snapped(int value) const
{
    if (!m_snap || m_gridSize <= 1)
        return value;
    return qRound(double(value) / m_gridSize) * m_gridSize;
}

// ---- changes ----

void DesignerDocument::apply(const ReportTemplate &after, const QList<DesignerObjectRef> &selectionAfter,
                             int bandAfter, const QString &undoText)
{
    const QList<DesignerObjectRef> selection = validSelection(after, selectionAfter);
    if (after == m_report) {
        setSelection(selection);
        return;
    }
    m_undo->push(
        new Command(this, undoText, m_report, m_selection, m_currentBand, after, selection, bandAfter));
}

void DesignerDocument::restore(const ReportTemplate &report, const QList<DesignerObjectRef> &selection,
                               int band)
{
    m_report = report;
    m_selection = validSelection(m_report, selection);
    m_currentBand = m_report.bands.isEmpty() ? -1 : qBound(0, band, int(m_report.bands.size()) - 1);
    emit changed();
    emit selectionChanged();
}

QString DesignerDocument::uniqueName(const ReportTemplate &report, const QString &stem) const
{
    QSet<QString> used;
    for (const ReportBand &band : report.bands)
        for (const ReportObject &object : band.objects)
            used.insert(object.name);
    // Kind names are always numbered ("文本1"); other names stay as they are while free.
    static const QStringList kindStems{QStringLiteral("文本"), QStringLiteral("系统文本"),
                                       QStringLiteral("直线"), QStringLiteral("矩形"),
                                       QStringLiteral("图片"), QStringLiteral("对象")};
    if (!kindStems.contains(stem) && !used.contains(stem))
        return stem;
    // "文本3" taken: the next free "文本N", not "文本31".
    QString base = stem;
    while (base.size() > 1 && base.back().isDigit())
        base.chop(1);
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!used.contains(name))
            return name;
    }
}

ReportObject DesignerDocument::defaultObject(ReportObjectKind kind) const
{
    ReportObject o;
    o.kind = kind;
    o.font = m_report.page.font;
    switch (kind) {
    case ReportObjectKind::Text:
        o.geometry = QRect(0, 0, 300, 60);
        o.name = QStringLiteral("文本");
        break;
    case ReportObjectKind::SystemText:
        o.geometry = QRect(0, 0, 400, 60);
        o.systemKind = ReportSystemKind::PageOfTotal;
        o.name = QStringLiteral("系统文本");
        break;
    case ReportObjectKind::Line:
        o.geometry = QRect(0, 0, 500, 0);
        o.name = QStringLiteral("直线");
        break;
    case ReportObjectKind::Rect:
        o.geometry = QRect(0, 0, 300, 150);
        o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
        o.name = QStringLiteral("矩形");
        break;
    case ReportObjectKind::Picture:
        o.geometry = QRect(0, 0, 300, 300);
        o.name = QStringLiteral("图片");
        break;
    }
    return o;
}

DesignerObjectRef DesignerDocument::insertObject(int band, ReportObjectKind kind, QPoint position)
{
    ReportObject o = defaultObject(kind);
    o.geometry.moveTopLeft(QPoint(snapped(position.x()), snapped(position.y())));
    static const char *texts[] = {"插入文本", "插入系统文本", "插入直线", "插入矩形", "插入图片"};
    return insertObject(band, o, QString::fromUtf8(texts[int(kind)]));
}

DesignerObjectRef DesignerDocument::insertObject(int band, const ReportObject &object,
                                                 const QString &undoText)
{
    if (band < 0 || band >= m_report.bands.size())
        return {};
    ReportTemplate after = m_report;
    ReportObject o = object;
    o.name = uniqueName(after, o.name.isEmpty() ? QStringLiteral("对象") : o.name);
    after.bands[band].objects.append(o);
    const DesignerObjectRef ref{band, int(after.bands.at(band).objects.size()) - 1};
    apply(after, {ref}, band, undoText);
    return ref;
}

QByteArray DesignerDocument::storablePicture(const QByteArray &imageBytes, QSize *pixels, QString *error)
{
    const QImage image = QImage::fromData(imageBytes);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("不是可识别的图片文件");
        return {};
    }
    if (pixels)
        *pixels = image.size();
    // The engine reads PNG and JPEG; anything else is stored as PNG.
    if (imageBytes.startsWith("\x89PNG") || imageBytes.startsWith("\xFF\xD8"))
        return imageBytes;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

DesignerObjectRef DesignerDocument::insertPicture(int band, const QByteArray &imageBytes, QPoint position,
                                                  QString *error)
{
    QSize pixels;
    ReportObject o = defaultObject(ReportObjectKind::Picture);
    o.picture = storablePicture(imageBytes, &pixels, error);
    if (o.picture.isEmpty())
        return {};
    // At most 40 mm on the longer side, proportions kept.
    QSizeF size = pixels;
    size.scale(400, 400, Qt::KeepAspectRatio);
    o.geometry = QRect(QPoint(snapped(position.x()), snapped(position.y())),
                       QSize(qMax(10, qRound(size.width())), qMax(10, qRound(size.height()))));
    return insertObject(band, o, QStringLiteral("插入图片"));
}

DesignerObjectRef DesignerDocument::insertField(int band, QPoint position, const QString &dataset,
                                                const QString &field)
{
    if (band < 0 || band >= m_report.bands.size() || field.isEmpty())
        return {};
    ReportTemplate after = m_report;
    const QPoint at(snapped(position.x()), snapped(position.y()));
    ReportObject bound = defaultObject(ReportObjectKind::Text);
    bound.text = QLatin1Char('[') + fieldReference(dataset, field) + QLatin1Char(']');
    bound.name = uniqueName(after, field);

    QList<DesignerObjectRef> selection;
    int target = band;
    if (m_report.bands.at(band).type == ReportBandType::ColumnHeader) {
        ReportObject caption = defaultObject(ReportObjectKind::Text);
        caption.text = field;
        caption.font.bold = true;
        caption.name = uniqueName(after, QStringLiteral("标题") + field);
        caption.geometry =
            QRect(at, QSize(bound.geometry.width(), qMin(60, qMax(10, after.bands[band].height - at.y()))));
        after.bands[band].objects.append(caption);
        selection.append({band, int(after.bands.at(band).objects.size()) - 1});
        // The value goes under its caption, into the data band the header belongs to.
        for (int i = band + 1; i < after.bands.size(); ++i) {
            const ReportBandType type = after.bands.at(i).type;
            if (isDataBand(type)) {
                target = i;
                break;
            }
            if (type != ReportBandType::GroupHeader)
                break;
        }
    }
    if (target == band) {
        bound.geometry.moveTopLeft(at);
        if (!selection.isEmpty()) // no data band: the value goes below its caption
            bound.geometry.moveTop(at.y() + after.bands.at(band).objects.last().geometry.height());
    } else {
        bound.geometry.moveTopLeft(QPoint(at.x(), 0));
        bound.geometry.setHeight(qMin(60, qMax(10, after.bands.at(target).height)));
    }
    after.bands[target].objects.append(bound);
    const DesignerObjectRef ref{target, int(after.bands.at(target).objects.size()) - 1};
    selection.append(ref);
    apply(after, selection, target, QStringLiteral("插入字段 %1").arg(field));
    return ref;
}

DesignerObjectRef DesignerDocument::insertFunction(int band, QPoint position, const QString &name)
{
    ReportObject o = defaultObject(ReportObjectKind::Text);
    o.text = QLatin1Char('[') + name + QStringLiteral("()]");
    o.geometry.moveTopLeft(QPoint(snapped(position.x()), snapped(position.y())));
    return insertObject(band, o, QStringLiteral("插入函数 %1").arg(name));
}

void DesignerDocument::changeSelectedObjects(const QString &undoText,
                                             const std::function<void(ReportObject &)> &change)
{
    if (m_selection.isEmpty())
        return;
    ReportTemplate after = m_report;
    for (const DesignerObjectRef &ref : m_selection)
        change(after.bands[ref.band].objects[ref.object]);
    apply(after, m_selection, m_currentBand, undoText);
}

void DesignerDocument::moveSelection(int dx, int dy)
{
    changeSelectedObjects(QStringLiteral("移动"),
                          [dx, dy](ReportObject &o) { o.geometry.translate(dx, dy); });
}

void DesignerDocument::resizeSelection(int dw, int dh)
{
    changeSelectedObjects(QStringLiteral("改变大小"), [dw, dh](ReportObject &o) {
        o.geometry.setWidth(qMax(0, o.geometry.width() + dw));
        o.geometry.setHeight(qMax(0, o.geometry.height() + dh));
    });
}

bool DesignerDocument::nudge(int key, Qt::KeyboardModifiers modifiers)
{
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return false;
    }
    if (m_selection.isEmpty())
        return false;
    const int step = modifiers & Qt::ControlModifier ? 1 : 10;
    if (modifiers & Qt::ShiftModifier)
        resizeSelection(dx * step, dy * step);
    else
        moveSelection(dx * step, dy * step);
    return true;
}

void DesignerDocument::place(const QList<Placement> &placements, const QString &undoText)
{
    ReportTemplate after = m_report;
    QList<DesignerObjectRef> moving; // objects that change band
    for (const Placement &p : placements) {
        if (!object(p.ref))
            continue;
        after.bands[p.ref.band].objects[p.ref.object].geometry = p.geometry;
        if (p.band >= 0 && p.band < after.bands.size() && p.band != p.ref.band)
            moving.append(p.ref);
    }
    // Objects that change band: taken out (last first, so indices hold) and appended.
    QList<DesignerObjectRef> removed = moving;
    std::sort(removed.begin(), removed.end(), std::greater<>());
    QMap<DesignerObjectRef, int> targetOf;
    for (const Placement &p : placements)
        targetOf.insert(p.ref, p.band);
    QList<QPair<int, ReportObject>> appended;
    for (const DesignerObjectRef &ref : removed)
        appended.prepend({targetOf.value(ref), after.bands[ref.band].objects.takeAt(ref.object)});
    auto shifted = [&removed](const DesignerObjectRef &ref) {
        DesignerObjectRef result = ref;
        for (const DesignerObjectRef &gone : removed)
            if (gone.band == ref.band && gone.object < ref.object)
                --result.object;
        return result;
    };
    QList<DesignerObjectRef> selection;
    for (const DesignerObjectRef &ref : m_selection)
        if (!moving.contains(ref))
            selection.append(shifted(ref));
    for (const auto &[band, o] : appended) {
        after.bands[band].objects.append(o);
        selection.append({band, int(after.bands.at(band).objects.size()) - 1});
    }
    apply(after, selection, selection.isEmpty() ? m_currentBand : selection.first().band, undoText);
}

void DesignerDocument::align(DesignerAlignment alignment)
{
    if (m_selection.size() < 2)
        return;
    const QRect anchor = object(m_selection.first())->geometry;
    static const char *texts[] = {"左对齐",   "右对齐",   "顶端对齐", "底端对齐",
                                  "水平居中", "垂直居中", "同宽",     "同高"};
    changeSelectedObjects(QString::fromUtf8(texts[int(alignment)]), [&](ReportObject &o) {
        QRect &g = o.geometry;
        switch (alignment) {
        case DesignerAlignment::Left:
            g.moveLeft(anchor.left());
            break;
        case DesignerAlignment::Right:
            g.moveLeft(anchor.x() + anchor.width() - g.width());
            break;
        case DesignerAlignment::Top:
            g.moveTop(anchor.top());
            break;
        case DesignerAlignment::Bottom:
            g.moveTop(anchor.y() + anchor.height() - g.height());
            break;
        case DesignerAlignment::HCenter:
            g.moveLeft(anchor.x() + (anchor.width() - g.width()) / 2);
            break;
        case DesignerAlignment::VCenter:
            g.moveTop(anchor.y() + (anchor.height() - g.height()) / 2);
            break;
        case DesignerAlignment::SameWidth:
            g.setWidth(anchor.width());
            break;
        case DesignerAlignment::SameHeight:
            g.setHeight(anchor.height());
            break;
        }
    });
}

namespace {
// Moves the selected objects of each band to its end (front) or start (back), order kept.
QList<DesignerObjectRef> restack(ReportTemplate &report, const QList<DesignerObjectRef> &selection,
                                 bool toFront)
{
    QList<DesignerObjectRef> result;
    for (int b = 0; b < report.bands.size(); ++b) {
        QList<ReportObject> &objects = report.bands[b].objects;
        QList<ReportObject> picked, rest;
        for (int i = 0; i < objects.size(); ++i)
            (selection.contains(DesignerObjectRef{b, i}) ? picked : rest).append(objects.at(i));
        if (picked.isEmpty())
            continue;
        objects = toFront ? rest + picked : picked + rest;
        const int first = toFront ? int(rest.size()) : 0;
        for (int i = 0; i < picked.size(); ++i)
            result.append({b, first + i});
    }
    return result;
}
} // namespace

void DesignerDocument::bringToFront()
{
    ReportTemplate after = m_report;
    const QList<DesignerObjectRef> selection = restack(after, m_selection, true);
    apply(after, selection, m_currentBand, QStringLiteral("置于顶层"));
}

void DesignerDocument::sendToBack()
{
    ReportTemplate after = m_report;
    const QList<DesignerObjectRef> selection = restack(after, m_selection, false);
    apply(after, selection, m_currentBand, QStringLiteral("置于底层"));
}

void DesignerDocument::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    ReportTemplate after = m_report;
    QList<DesignerObjectRef> removed = m_selection;
    std::sort(removed.begin(), removed.end(), std::greater<>());
    for (const DesignerObjectRef &ref : removed)
        after.bands[ref.band].objects.removeAt(ref.object);
    apply(after, {}, m_currentBand, QStringLiteral("删除"));
}

void DesignerDocument::setText(const DesignerObjectRef &ref, const QString &text)
{
    if (!object(ref))
        return;
    ReportTemplate after = m_report;
    after.bands[ref.band].objects[ref.object].text = text;
    apply(after, {ref}, ref.band, QStringLiteral("修改文本"));
}

// ---- clipboard ----

QByteArray DesignerDocument::copiedSelection() const
{
    if (m_selection.isEmpty())
        return {};
    // The copy is a template of its own with one band, so it pastes into any designer.
    ReportTemplate copy;
    copy.page = m_report.page;
    ReportBand band;
    for (const DesignerObjectRef &ref : m_selection)
        band.objects.append(*object(ref));
    copy.bands.append(band);
    return ReportTemplateXml::write(copy);
}

void DesignerDocument::copy() const
{
    const QByteArray copied = copiedSelection();
    if (copied.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(objectsMimeType(), copied);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void DesignerDocument::cut()
{
    if (m_selection.isEmpty())
        return;
    copy();
    ReportTemplate after = m_report;
    QList<DesignerObjectRef> removed = m_selection;
    std::sort(removed.begin(), removed.end(), std::greater<>());
    for (const DesignerObjectRef &ref : removed)
        after.bands[ref.band].objects.removeAt(ref.object);
    apply(after, {}, m_currentBand, QStringLiteral("剪切"));
}

bool DesignerDocument::canPaste() const
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(objectsMimeType()) && m_currentBand >= 0;
}

bool DesignerDocument::paste(int band)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(objectsMimeType()))
        return false;
    return paste(mime->data(objectsMimeType()), band);
}

bool DesignerDocument::paste(const QByteArray &copied, int band)
{
    if (band < 0)
        band = m_currentBand;
    if (band < 0 || band >= m_report.bands.size())
        return false;
    ReportTemplate copy;
    if (!ReportTemplateXml::read(copied, &copy, nullptr) || copy.bands.isEmpty() ||
        copy.bands.first().objects.isEmpty())
        return false;
    QList<ReportObject> objects = copy.bands.first().objects;
    ReportTemplate after = m_report;
    QList<ReportObject> &target = after.bands[band].objects;
    // Pasted onto the originals: shifted by 2 mm so both can be seen.
    auto covers = [&target](const ReportObject &o) {
        return std::any_of(target.cbegin(), target.cend(), [&o](const ReportObject &t) {
            return t.kind == o.kind && t.geometry == o.geometry;
        });
    };
    for (int tries = 0; tries < 50 && std::any_of(objects.cbegin(), objects.cend(), covers); ++tries)
        for (ReportObject &o : objects)
            o.geometry.translate(20, 20);
    QList<DesignerObjectRef> selection;
    for (ReportObject o : objects) {
        o.name = uniqueName(after, o.name.isEmpty() ? QStringLiteral("对象") : o.name);
        target.append(o);
        selection.append({band, int(target.size()) - 1});
    }
    apply(after, selection, band, QStringLiteral("粘贴"));
    return true;
}

// ---- bands ----

QString DesignerDocument::bandKindText(ReportBandType type)
{
    switch (type) {
    case ReportBandType::ReportTitle:
        return QStringLiteral("报表标题");
    case ReportBandType::PageHeader:
        return QStringLiteral("页眉");
    case ReportBandType::ColumnHeader:
        return QStringLiteral("列头");
    case ReportBandType::GroupHeader:
        return QStringLiteral("分组头");
    case ReportBandType::MasterData:
        return QStringLiteral("主数据");
    case ReportBandType::DetailData:
        return QStringLiteral("明细数据");
    case ReportBandType::GroupFooter:
        return QStringLiteral("分组尾");
    case ReportBandType::DataFooter:
        return QStringLiteral("数据尾");
    case ReportBandType::ReportSummary:
        return QStringLiteral("报表合计");
    case ReportBandType::PageFooter:
        return QStringLiteral("页脚");
    case ReportBandType::Child:
        return QStringLiteral("子区域");
    }
    return {};
}

QString DesignerDocument::bandCaption(const ReportBand &band)
{
    QString caption = bandKindText(band.type);
    if (!band.name.isEmpty())
        caption += QStringLiteral("：") + band.name;
    if (!band.dataset.isEmpty())
        caption += QStringLiteral("（%1）").arg(band.dataset);
    else if (!band.condition.isEmpty())
        caption += QStringLiteral("（%1）").arg(band.condition);
    return caption;
}

bool DesignerDocument::canAddBand(ReportBandType type) const
{
    if (!isSingleBand(type))
        return true;
    return std::none_of(m_report.bands.cbegin(), m_report.bands.cend(),
                        [type](const ReportBand &b) { return b.type == type; });
}

int DesignerDocument::addBand(ReportBandType type)
{
    if (!canAddBand(type))
        return -1;
    const QList<ReportBand> &bands = m_report.bands;
    int top = 0; // first index after the title and page header
    while (top < bands.size() && (bands.at(top).type == ReportBandType::ReportTitle ||
                                  bands.at(top).type == ReportBandType::PageHeader))
        ++top;
    int bottom = int(bands.size()); // index of the summary or page footer at the end
    while (bottom > top && (bands.at(bottom - 1).type == ReportBandType::ReportSummary ||
                            bands.at(bottom - 1).type == ReportBandType::PageFooter))
        --bottom;
    int at = 0;
    switch (type) {
    case ReportBandType::ReportTitle:
        at = 0;
        break;
    case ReportBandType::PageHeader:
        at = !bands.isEmpty() && bands.first().type == ReportBandType::ReportTitle ? 1 : 0;
        break;
    case ReportBandType::PageFooter:
        at = int(bands.size());
        break;
    case ReportBandType::ReportSummary:
        at = !bands.isEmpty() && bands.last().type == ReportBandType::PageFooter ? int(bands.size()) - 1
                                                                                 : int(bands.size());
        break;
    default:
        at = m_currentBand >= 0 ? qBound(top, m_currentBand + 1, bottom) : bottom;
        break;
    }
    ReportBand band;
    band.type = type;
    band.height = type == ReportBandType::ColumnHeader ? 70 : 100;
    QSet<QString> names;
    for (const ReportBand &b : bands)
        names.insert(b.name);
    for (int i = 1;; ++i) {
        band.name = bandKindText(type) + QString::number(i);
        if (!names.contains(band.name))
            break;
    }
    ReportTemplate after = m_report;
    after.bands.insert(at, band);
    // Selected objects of later bands move down one index.
    QList<DesignerObjectRef> selection;
    for (DesignerObjectRef ref : m_selection) {
        if (ref.band >= at)
            ++ref.band;
        selection.append(ref);
    }
    apply(after, selection, at, QStringLiteral("添加%1").arg(bandKindText(type)));
    m_currentBand = at;
    emit selectionChanged();
    return at;
}

void DesignerDocument::removeBand(int band)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    ReportTemplate after = m_report;
    after.bands.removeAt(band);
    apply(after, {}, qMin(band, int(after.bands.size()) - 1),
          QStringLiteral("删除%1").arg(bandKindText(m_report.bands.at(band).type)));
}

bool DesignerDocument::canMoveBand(int band, int direction) const
{
    const int other = band + direction;
    if (band < 0 || band >= m_report.bands.size() || other < 0 || other >= m_report.bands.size())
        return false;
    return !isFixedBand(m_report.bands.at(band).type) && !isFixedBand(m_report.bands.at(other).type);
}

bool DesignerDocument::moveBand(int band, int direction)
{
    if (!canMoveBand(band, direction))
        return false;
    const int other = band + direction;
    ReportTemplate after = m_report;
    after.bands.swapItemsAt(band, other);
    QList<DesignerObjectRef> selection;
    for (DesignerObjectRef ref : m_selection) {
        if (ref.band == band)
            ref.band = other;
        else if (ref.band == other)
            ref.band = band;
        selection.append(ref);
    }
    apply(after, selection, other, direction < 0 ? QStringLiteral("上移区域") : QStringLiteral("下移区域"));
    return true;
}

void DesignerDocument::setBandHeight(int band, int height)
{
    changeBand(band, QStringLiteral("改变区域高度"),
               [height](ReportBand &b) { b.height = qBound(0, height, 20000); });
}

void DesignerDocument::changeBand(int band, const QString &undoText,
                                  const std::function<void(ReportBand &)> &change)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    ReportTemplate after = m_report;
    change(after.bands[band]);
    apply(after, m_selection, band, undoText);
}

QString DesignerDocument::pageProblem(const ReportPage &page)
{
    if (page.width < 100 || page.height < 100 || page.width > 20000 || page.height > 20000)
        return QStringLiteral("纸张尺寸应在 10 mm 到 2000 mm 之间");
    const QSize sheet = page.sheetSize();
    if (page.marginLeft < 0 || page.marginRight < 0 || page.marginTop < 0 || page.marginBottom < 0 ||
        page.marginLeft + page.marginRight >= sheet.width() ||
        page.marginTop + page.marginBottom >= sheet.height())
        return QStringLiteral("页边距超出了纸张");
    if (!(page.font.size > 0) || page.font.size > 1000)
        return QStringLiteral("字号无效");
    return {};
}

bool DesignerDocument::changeReport(const QString &undoText,
                                    const std::function<void(ReportTemplate &)> &change)
{
    ReportTemplate after = m_report;
    change(after);
    const QString problem = pageProblem(after.page);
    if (!problem.isEmpty()) {
        emit notice(problem);
        emit changed(); // editors show the old values again
        return false;
    }
    apply(after, m_selection, m_currentBand, undoText);
    return true;
}
