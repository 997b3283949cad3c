#include "platform/report/ReportLayouter.h"

#include "platform/dataset/Decimal.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportValue.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace {

constexpr double tenth = 0.1; // template units to mm
constexpr double epsilon = 0.001;

struct Section {
    const ReportBand *header = nullptr;
    QList<const ReportBand *> groupHeaders;
    const ReportBand *data = nullptr;
    QList<Section> details;
    QList<const ReportBand *> groupFooters;
    const ReportBand *footer = nullptr;
};

struct Structure {
    const ReportBand *title = nullptr;
    const ReportBand *pageHeader = nullptr;
    const ReportBand *pageFooter = nullptr;
    const ReportBand *summary = nullptr;
    QList<Section> sections;
    QHash<const ReportBand *, QList<const ReportBand *>> children;
    QStringList problems;
};

Structure buildStructure(const ReportTemplate &report)
{
    Structure s;
    const ReportBand *lastBand = nullptr;
    const ReportBand *pendingHeader = nullptr;
    QList<const ReportBand *> pendingGroups;
    int master = -1; // index into s.sections
    int detail = -1; // index into its details, -1 while at master level
    auto current = [&]() -> Section * {
        if (master < 0)
            return nullptr;
        Section &m = s.sections[master];
        return detail >= 0 ? &m.details[detail] : &m;
    };
    auto setOnce = [&](const ReportBand *&slot, const ReportBand *band) {
        if (slot)
            s.problems.append(QStringLiteral("区域“%1”重复，只用第一个").arg(reportBandTypeName(band->type)));
        else
            slot = band;
    };
    for (const ReportBand &band : report.bands) {
        const ReportBand *b = &band;
        if (b->type == ReportBandType::Child) {
            if (lastBand)
                s.children[lastBand].append(b);
            else
                s.problems.append(QStringLiteral("子区域“%1”前面没有区域").arg(b->name));
            lastBand = b; // a child may have its own child
            continue;
        }
        lastBand = b;
        switch (b->type) {
        case ReportBandType::ReportTitle:
            setOnce(s.title, b);
            break;
        case ReportBandType::PageHeader:
            setOnce(s.pageHeader, b);
            break;
        case ReportBandType::PageFooter:
            setOnce(s.pageFooter, b);
            break;
        case ReportBandType::ReportSummary:
            setOnce(s.summary, b);
            break;
        case ReportBandType::ColumnHeader:
            pendingHeader = b;
            break;
        case ReportBandType::GroupHeader:
            pendingGroups.append(b);
            break;
        case ReportBandType::MasterData:
        case ReportBandType::DetailData: {
            Section section;
            section.header = pendingHeader;
            section.groupHeaders = pendingGroups;
            section.data = b;
            pendingHeader = nullptr;
            pendingGroups.clear();
            if (b->type == ReportBandType::DetailData && master >= 0) {
                s.sections[master].details.append(section);
                detail = s.sections[master].details.size() - 1;
            } else {
                s.sections.append(section);
                master = s.sections.size() - 1;
                detail = -1;
            }
            break;
        }
        case ReportBandType::GroupFooter: {
            Section *c = current();
            while (c && c->groupFooters.size() >= c->groupHeaders.size() && detail >= 0) {
                detail = -1;
                c = current();
            }
            if (c && c->groupFooters.size() < c->groupHeaders.size())
                c->groupFooters.append(b);
            else
                s.problems.append(QStringLiteral("分组尾“%1”没有对应的分组头").arg(b->name));
            break;
        }
        case ReportBandType::DataFooter: {
            Section *c = current();
            if (c && c->footer && detail >= 0) {
                detail = -1;
                c = current();
            }
            if (c && !c->footer)
                c->footer = b;
            else
                s.problems.append(QStringLiteral("数据尾“%1”没有对应的数据区域").arg(b->name));
            break;
        }
        case ReportBandType::Child:
            break;
        }
    }
    if (pendingHeader || !pendingGroups.isEmpty())
        s.problems.append(QStringLiteral("列头或分组头之后缺少数据区域"));
    return s;
}

struct PlacedBand {
    double height = 0;
    QList<RenderedItem> items; // relative to the band's top-left
};

struct Checkpoint {
    int pages = 0;
    int items = 0;
    double y = 0;
};

// One pass of the layout.
class LayoutRun : public ReportEvalContext {
public:
    LayoutRun(const ReportTemplate &report, const ReportDataSources &data, const Structure &structure,
              const QDateTime &now, int totalPages)
        : m_report(report), m_data(data), m_s(structure), m_now(now), m_totalPages(totalPages)
    {
        const QSize sheet = report.page.sheetSize();
        m_pageSize = QSizeF(sheet.width() * tenth, sheet.height() * tenth);
        m_left = report.page.marginLeft * tenth;
        m_top = report.page.marginTop * tenth;
        m_bodyBottom = m_pageSize.height() - report.page.marginBottom * tenth -
                       (m_s.pageFooter ? m_s.pageFooter->height * tenth : 0);
    }

    RenderedDocument run()
    {
        for (const QString &problem : m_s.problems)
            diagnose(nullptr, nullptr, problem, -1);
        startPage(false);
        if (m_s.title)
            printBand(m_s.title);
        if (m_s.pageHeader)
            printPageHeader();
        if (!m_s.title)
            m_bodyTop = m_y; // a page holding only its header counts as empty
        for (const Section &section : m_s.sections)
            printSection(section, rowsOf(section.data, nullptr));
        if (m_s.summary)
            printBand(m_s.summary);
        finishPages();
        m_doc.title = m_report.name;
        return m_doc;
    }

    bool usedTotalPages() const { return m_usedTotalPages; }

    // ---- ReportEvalContext ----

    QVariant fieldValue(const QString &dataset, const QString &field, QString *error) override
    {
        const DataPacket *packet = m_data.dataset(dataset);
        if (!packet) {
            *error = QStringLiteral("未知的数据集“%1”").arg(dataset);
            return {};
        }
        const int column = m_data.fieldIndex(dataset, field);
        if (column < 0) {
            *error = QStringLiteral("未知的字段“%1.%2”").arg(dataset, field);
            return {};
        }
        const int row = m_cursor.value(dataset.toLower(), 0);
        if (row < 0 || row >= packet->rows.size())
            return {};
        return ReportValue::normalized(packet->rows.at(row).value(column));
    }

    QVariant systemValue(ReportSystemValue value) override
    {
        switch (value) {
        case ReportSystemValue::Page:
            return qlonglong(m_pageOverride > 0 ? m_pageOverride : m_doc.pages.size());
        case ReportSystemValue::TotalPages:
            m_usedTotalPages = true;
            return qlonglong(m_totalPages > 0 ? m_totalPages : m_doc.pages.size());
        case ReportSystemValue::Line:
            return qlonglong(m_line);
        case ReportSystemValue::Date:
            return m_now.date();
        case ReportSystemValue::Time:
            return m_now.time();
        case ReportSystemValue::Now:
            return m_now;
        }
        return {};
    }

    QVariant callFunction(const QString &name, const QVariantList &args, QString *error) override
    {
        if (const ReportFunction *f = m_data.function(name)) {
            if (!f->call)
                return qlonglong(0);
            return ReportValue::normalized(f->call(args));
        }
        return builtIn(name.toUpper(), args, error);
    }

    QVariant aggregate(ReportAggregate kind, const ReportExprNodePtr &argument, const QString &dataset,
                       QString *error) override
    {
        const DataPacket *packet = dataset.isEmpty() ? nullptr : m_data.dataset(dataset);
        if (!packet) {
            *error = dataset.isEmpty() ? QStringLiteral("统计函数里没有字段")
                                       : QStringLiteral("未知的数据集“%1”").arg(dataset);
            return {};
        }
        const QString key = dataset.toLower();
        const QList<int> rows = m_scope.contains(key) ? m_scope.value(key) : allRows(packet);
        if (kind == ReportAggregate::Count && !argument)
            return qlonglong(rows.size());
        const int saved = m_cursor.value(key, 0);
        QVariant result;
        qlonglong count = 0;
        for (int row : rows) {
            m_cursor[key] = row;
            const QVariant v = evaluateNode(argument, error);
            if (!error->isEmpty())
                break;
            if (ReportValue::kindOf(v) == ReportValue::Kind::Null)
                continue;
            ++count;
            switch (kind) {
            case ReportAggregate::Count:
                break;
            case ReportAggregate::Sum:
            case ReportAggregate::Avg: {
                const auto r = ReportValue::add(result.isValid() ? result : QVariant(qlonglong(0)), v);
                if (!r.error.isEmpty())
                    *error = r.error;
                result = r.value;
                break;
            }
            case ReportAggregate::Min:
                if (!result.isValid() || ReportValue::compare(v, result) < 0)
                    result = v;
                break;
            case ReportAggregate::Max:
                if (!result.isValid() || ReportValue::compare(v, result) > 0)
                    result = v;
                break;
            }
            if (!error->isEmpty())
                break;
        }
        m_cursor[key] = saved;
        if (!error->isEmpty())
            return {};
        switch (kind) {
        case ReportAggregate::Count:
            return count;
        case ReportAggregate::Sum:
            return result.isValid() ? result : QVariant(qlonglong(0));
        case ReportAggregate::Avg:
            if (count == 0)
                return qlonglong(0);
            return ReportValue::divide(result, qlonglong(count)).value;
        default:
            return result;
        }
    }

private:
    static QList<int> allRows(const DataPacket *packet)
    {
        QList<int> rows;
        rows.reserve(packet->rows.size());
        for (int i = 0; i < packet->rows.size(); ++i)
            rows.append(i);
        return rows;
    }

    QVariant builtIn(const QString &name, const QVariantList &args, QString *error)
    {
        auto arg = [&](int i) { return args.value(i); };
        if (name == QLatin1String("FORMAT") && args.size() == 2)
            return ReportValue::format(arg(0), ReportValue::toText(arg(1)));
        if (name == QLatin1String("FORMATFLOAT") && args.size() == 2)
            return ReportValue::format(arg(1), ReportValue::toText(arg(0)));
        if (name == QLatin1String("ROUND") && (args.size() == 1 || args.size() == 2)) {
            Decimal d;
            if (!ReportValue::toDecimal(arg(0), &d)) {
                *error = QStringLiteral("ROUND 的参数不是数");
                return {};
            }
            const int decimals = args.size() == 2 ? qBound(0, int(arg(1).toLongLong()), 18) : 0;
            return QVariant::fromValue(d.rescaled(decimals));
        }
        if (name == QLatin1String("ABS") && args.size() == 1) {
            if (ReportValue::compare(arg(0), qlonglong(0)) < 0)
                return ReportValue::negate(arg(0)).value;
            return arg(0);
        }
        if (name == QLatin1String("TRIM") && args.size() == 1)
            return ReportValue::toText(arg(0)).trimmed();
        if (name == QLatin1String("UPPER") && args.size() == 1)
            return ReportValue::toText(arg(0)).toUpper();
        if (name == QLatin1String("LOWER") && args.size() == 1)
            return ReportValue::toText(arg(0)).toLower();
        if ((name == QLatin1String("LEN") || name == QLatin1String("LENGTH")) && args.size() == 1)
            return qlonglong(ReportValue::toText(arg(0)).size());
        if ((name == QLatin1String("SUBSTR") || name == QLatin1String("COPY")) &&
            (args.size() == 2 || args.size() == 3)) {
            const QString text = ReportValue::toText(arg(0));
            const qlonglong start = qMax<qlonglong>(1, arg(1).toLongLong());
            const qlonglong length = args.size() == 3 ? qMax<qlonglong>(0, arg(2).toLongLong()) : text.size();
            if (start > text.size())
                return QString();
            return text.mid(int(start - 1), int(qMin<qlonglong>(length, text.size())));
        }
        if (name == QLatin1String("STR") && args.size() == 1)
            return ReportValue::toText(arg(0));
        // Unknown functions give 0, as the host's own dispatch does.
        return qlonglong(0);
    }

    // ---- pages ----

    void startPage(bool withHeaders)
    {
        RenderedPage page;
        page.size = m_pageSize;
        m_doc.pages.append(page);
        m_y = m_top;
        m_bodyTop = m_y;
        if (withHeaders) {
            if (m_s.pageHeader)
                printPageHeader();
            if (m_activeHeader)
                printBand(m_activeHeader, false);
            m_bodyTop = m_y;
        }
    }

    void printPageHeader()
    {
        const int page = m_doc.pages.size();
        const bool isLast = m_totalPages > 0 && page == m_totalPages;
        const bool show =
            (page != 1 || m_s.pageHeader->printOnFirstPage) && (!isLast || m_s.pageHeader->printOnLastPage);
        if (show) {
            printBand(m_s.pageHeader, false);
        } else {
            m_y += m_s.pageHeader->height * tenth; // keep the layout of the pages the same
        }
    }

    void newPage() { startPage(true); }

    void finishPages()
    {
        if (!m_s.pageFooter)
            return;
        const int total = m_doc.pages.size();
        const double footerTop =
            m_pageSize.height() - m_report.page.marginBottom * tenth - m_s.pageFooter->height * tenth;
        // Page footers are drawn last, each knowing its page number.
        const int saveTotal = m_totalPages;
        if (m_totalPages <= 0)
            m_totalPages = total;
        for (int i = 0; i < total; ++i) {
            const bool show = (i != 0 || m_s.pageFooter->printOnFirstPage) &&
                              (i != total - 1 || m_s.pageFooter->printOnLastPage);
            if (!show)
                continue;
            m_pageOverride = i + 1;
            const PlacedBand placed = renderBand(m_s.pageFooter);
            for (const RenderedItem &item : placed.items)
                m_doc.pages[i].items.append(moved(item, m_left, footerTop));
        }
        m_pageOverride = 0;
        m_totalPages = saveTotal;
    }

    static RenderedItem moved(RenderedItem item, double dx, double dy)
    {
        item.rect.translate(dx, dy);
        item.line.translate(dx, dy);
        return item;
    }

    Checkpoint checkpoint() const
    {
        return {int(m_doc.pages.size()), int(m_doc.pages.last().items.size()), m_y};
    }

    void rollback(const Checkpoint &c)
    {
        m_doc.pages.resize(c.pages);
        m_doc.pages.last().items.resize(c.items);
        m_y = c.y;
    }

    bool pageIsEmpty() const { return m_y <= m_bodyTop + epsilon; }

    // ---- bands ----

    void printBand(const ReportBand *band, bool mayBreak = true)
    {
        PlacedBand placed = renderBand(band);
        if (mayBreak && m_y + placed.height > m_bodyBottom + epsilon && !pageIsEmpty()) {
            newPage();
            placed = renderBand(band); // page numbers may have changed
        }
        if (m_y + placed.height > m_bodyBottom + epsilon && !m_reportedTooTall.contains(band)) {
            m_reportedTooTall.insert(band);
            diagnose(band, nullptr, QStringLiteral("区域比页面可用高度还高，超出部分被截去"), -1);
        }
        RenderedPage &page = m_doc.pages.last();
        for (const RenderedItem &item : std::as_const(placed.items))
            page.items.append(moved(item, m_left, m_y));
        m_y += placed.height;
        for (const ReportBand *child : m_s.children.value(band))
            printBand(child, mayBreak);
    }

    struct ObjectText {
        QString text;
        QVariant value;
    };

    ObjectText objectText(const ReportBand *band, const ReportObject &object)
    {
        QString source = object.text;
        if (object.kind == ReportObjectKind::SystemText)
            source = systemTextSource(object);
        auto cached = m_texts.find(source);
        if (cached == m_texts.end())
            cached = m_texts.insert(source, std::make_shared<ReportText>(ReportText::parse(source)));
        const ReportText &text = **cached;
        const QString format =
            object.kind == ReportObjectKind::SystemText ? systemDateFormat(object) : object.format;
        if (!text.error().isEmpty()) {
            diagnose(band, &object, text.error(), text.errorPosition());
            return {QStringLiteral("#错误：%1").arg(text.error()), {}};
        }
        ObjectText result;
        for (const ReportText::Part &part : text.parts()) {
            if (!part.isExpression) {
                result.text += part.literal;
                continue;
            }
            QString error;
            const QVariant v = part.expression.evaluate(*this, &error);
            if (!error.isEmpty()) {
                diagnose(band, &object, error, part.expression.errorPosition());
                return {QStringLiteral("#错误：%1").arg(error), {}};
            }
            result.text += ReportValue::format(v, format);
            if (text.isSingleExpression() && ReportValue::isNumeric(v))
                result.value = v;
        }
        return result;
    }

    static QString systemTextSource(const ReportObject &o)
    {
        const bool custom = o.systemFormat.contains(QLatin1Char('['));
        switch (o.systemKind) {
        case ReportSystemKind::Page:
            return custom ? o.systemFormat : QStringLiteral("[PAGE]");
        case ReportSystemKind::TotalPages:
            return custom ? o.systemFormat : QStringLiteral("[TOTALPAGES]");
        case ReportSystemKind::PageOfTotal:
            return custom ? o.systemFormat : QStringLiteral("第[PAGE]页/共[TOTALPAGES]页");
        case ReportSystemKind::Date:
            return QStringLiteral("[DATE]");
        case ReportSystemKind::Time:
            return QStringLiteral("[TIME]");
        case ReportSystemKind::DateTime:
            return QStringLiteral("[NOW]");
        }
        return {};
    }

    static QString systemDateFormat(const ReportObject &o)
    {
        if (!o.systemFormat.isEmpty() && !o.systemFormat.contains(QLatin1Char('[')))
            return o.systemFormat;
        switch (o.systemKind) {
        case ReportSystemKind::Date:
            return QStringLiteral("yyyy-MM-dd");
        case ReportSystemKind::Time:
            return QStringLiteral("hh:mm:ss");
        case ReportSystemKind::DateTime:
            return QStringLiteral("yyyy-MM-dd hh:mm:ss");
        default:
            return {};
        }
    }

    const QImage &pictureOf(const ReportObject &object)
    {
        auto it = m_images.find(&object);
        if (it == m_images.end()) {
            QImage image;
            if (!object.picture.isEmpty() && !image.loadFromData(object.picture))
                diagnose(nullptr, &object, QStringLiteral("图片无法读取"), -1);
            it = m_images.insert(&object, image);
        }
        return *it;
    }

    PlacedBand renderBand(const ReportBand *band)
    {
        struct Geometry {
            double x, y, w, h;
            double origBottom;
            bool grew;
            ObjectText text;
        };
        QList<Geometry> geo;
        geo.reserve(band->objects.size());
        double origContentBottom = 0;
        for (const ReportObject &o : band->objects) {
            Geometry g{o.geometry.x() * tenth,
                       o.geometry.y() * tenth,
                       o.geometry.width() * tenth,
                       o.geometry.height() * tenth,
                       0,
                       false,
                       {}};
            g.origBottom = g.y + g.h;
            origContentBottom = qMax(origContentBottom, g.origBottom);
            if (o.kind == ReportObjectKind::Text || o.kind == ReportObjectKind::SystemText) {
                g.text = objectText(band, o);
                if (o.canGrow || o.canShrink) {
                    const bool sideways = o.rotation == 90 || o.rotation == 270;
                    const double needed =
                        g.text.text.isEmpty() && o.canShrink
                            ? 0.0
                            : ReportFonts::textHeight(g.text.text, o.font, sideways ? g.h : g.w, o.wordWrap);
                    if (!sideways) {
                        if (o.canGrow && needed > g.h + epsilon) {
                            g.h = needed;
                            g.grew = true;
                        } else if (o.canShrink && needed < g.h - epsilon) {
                            g.h = needed;
                            g.grew = true;
                        }
                    }
                }
            }
            geo.append(g);
        }
        // Objects below one that changed height move with its bottom.
        const int n = geo.size();
        QList<double> shift(n, 0.0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (i == j || !geo[j].grew)
                    continue;
                if (geo[i].y >= geo[j].origBottom - epsilon && geo[j].y < geo[i].y)
                    shift[i] = qMax(shift[i], geo[j].y + geo[j].h - geo[j].origBottom);
            }
        }
        double contentBottom = 0;
        for (int i = 0; i < n; ++i) {
            geo[i].y += shift[i];
            contentBottom = qMax(contentBottom, geo[i].y + geo[i].h);
        }
        PlacedBand placed;
        const double bandHeight = band->height * tenth;
        placed.height = bandHeight;
        if (contentBottom > origContentBottom + epsilon)
            placed.height = bandHeight + (contentBottom - origContentBottom);
        else if (band->canShrink)
            placed.height = qMin(bandHeight, contentBottom + (bandHeight - origContentBottom));
        if (band->canGrow && contentBottom > placed.height)
            placed.height = contentBottom;

        for (int i = 0; i < n; ++i) {
            const ReportObject &o = band->objects.at(i);
            Geometry &g = geo[i];
            if (o.stretchToBand)
                g.h = qMax(g.h, placed.height - g.y);
            if (g.h <= epsilon && o.canShrink)
                continue;
            emitObject(o, QRectF(g.x, g.y, g.w, g.h), g.text, &placed.items);
        }
        return placed;
    }

    void emitObject(const ReportObject &o, const QRectF &rect, const ObjectText &text,
                    QList<RenderedItem> *out)
    {
        auto frameLine = [&](QPointF a, QPointF b) {
            RenderedItem line;
            line.kind = RenderedItem::Kind::Line;
            line.line = QLineF(a, b);
            line.penWidth = o.frame.width * tenth;
            line.penStyle = o.frame.style;
            line.penColor = o.frame.color;
            out->append(line);
        };
        switch (o.kind) {
        case ReportObjectKind::Text:
        case ReportObjectKind::SystemText: {
            if (o.fill.isValid()) {
                RenderedItem fill;
                fill.kind = RenderedItem::Kind::Rect;
                fill.rect = rect;
                fill.penWidth = 0;
                fill.fill = o.fill;
                out->append(fill);
            }
            if (!text.text.isEmpty()) {
                RenderedItem item;
                item.kind = RenderedItem::Kind::Text;
                item.rect = rect;
                item.text = text.text;
                item.font = o.font;
                item.color = o.color;
                item.alignment = o.alignment;
                item.wordWrap = o.wordWrap;
                item.rotation = o.rotation;
                item.value = text.value;
                item.format = o.format;
                out->append(item);
            }
            if (o.frame.top)
                frameLine(rect.topLeft(), rect.topRight());
            if (o.frame.bottom)
                frameLine(rect.bottomLeft(), rect.bottomRight());
            if (o.frame.left)
                frameLine(rect.topLeft(), rect.bottomLeft());
            if (o.frame.right)
                frameLine(rect.topRight(), rect.bottomRight());
            break;
        }
        case ReportObjectKind::Line:
            frameLine(rect.topLeft(), rect.bottomRight());
            break;
        case ReportObjectKind::Rect: {
            RenderedItem item;
            item.kind = RenderedItem::Kind::Rect;
            item.rect = rect;
            item.penWidth = o.frame.width * tenth;
            item.penStyle = o.frame.style;
            item.penColor = o.frame.color;
            item.fill = o.fill;
            out->append(item);
            break;
        }
        case ReportObjectKind::Picture: {
            const QImage &image = pictureOf(o);
            if (image.isNull())
                break;
            RenderedItem item;
            item.kind = RenderedItem::Kind::Image;
            item.rect = rect;
            if (o.keepAspect && image.width() > 0 && image.height() > 0) {
                QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                item.rect = QRectF(rect.topLeft(), size);
                item.rect.moveCenter(rect.center());
            }
            item.image = image;
            out->append(item);
            if (o.frame.any()) {
                if (o.frame.top)
                    frameLine(rect.topLeft(), rect.topRight());
                if (o.frame.bottom)
                    frameLine(rect.bottomLeft(), rect.bottomRight());
                if (o.frame.left)
                    frameLine(rect.topLeft(), rect.bottomLeft());
                if (o.frame.right)
                    frameLine(rect.topRight(), rect.bottomRight());
            }
            break;
        }
        }
    }

    // ---- data sections ----

    // Rows a data band runs over: all rows, or those linked to the master's current row.
    QList<int> rowsOf(const ReportBand *band, const ReportBand *masterBand)
    {
        const DataPacket *packet = m_data.dataset(band->dataset);
        if (!packet) {
            diagnose(band, nullptr,
                     band->dataset.isEmpty() ? QStringLiteral("数据区域没有指定数据集")
                                             : QStringLiteral("未知的数据集“%1”").arg(band->dataset),
                     -1);
            return {0}; // printed once, so its objects show what is wrong
        }
        if (!masterBand || band->linkField.isEmpty() || band->masterField.isEmpty())
            return allRows(packet);
        QString error;
        const QVariant key = fieldValue(masterBand->dataset, band->masterField, &error);
        const int column = m_data.fieldIndex(band->dataset, band->linkField);
        if (!error.isEmpty() || column < 0) {
            diagnose(band, nullptr,
                     error.isEmpty() ? QStringLiteral("未知的关联字段“%1”").arg(band->linkField) : error, -1);
            return allRows(packet);
        }
        QList<int> rows;
        for (int i = 0; i < packet->rows.size(); ++i)
            if (ReportValue::compare(ReportValue::normalized(packet->rows.at(i).value(column)), key) == 0)
                rows.append(i);
        return rows;
    }

    void printSection(const Section &section, const QList<int> &rows)
    {
        const ReportBand *data = section.data;
        const QString key = data->dataset.toLower();
        const bool hasDataset = m_data.hasDataset(data->dataset);
        const bool isMaster = data->type == ReportBandType::MasterData || !m_inMaster;
        const ReportBand *savedHeader = m_activeHeader;
        const QHash<QString, QList<int>> savedScope = m_scope;
        if (hasDataset)
            m_scope[key] = rows;

        if (section.header) {
            // A column header alone at the foot of a page is no use: it goes with its first row.
            if (!rows.isEmpty() && !pageIsEmpty()) {
                if (hasDataset)
                    m_cursor[key] = rows.first();
                m_line = 1;
                const double needed = renderBand(section.header).height + renderBand(data).height;
                if (m_y + needed > m_bodyBottom + epsilon)
                    newPage();
            }
            printBand(section.header);
            m_activeHeader = section.header;
        }
        const int levels = section.groupHeaders.size();
        QList<QVariant> groupKeys(levels);
        QList<QList<int>> groupRows(levels);
        QList<ReportExpression> conditions;
        for (const ReportBand *g : section.groupHeaders)
            conditions.append(ReportExpression::parse(g->condition));
        auto groupKey = [&](int level) {
            QString error;
            const QVariant v = conditions.at(level).evaluate(*this, &error);
            if (!error.isEmpty()) {
                diagnose(section.groupHeaders.at(level), nullptr, QStringLiteral("分组条件：%1").arg(error),
                         conditions.at(level).errorPosition());
                return QVariant();
            }
            return v;
        };
        auto closeGroups = [&](int fromLevel, int lastRow) {
            for (int level = levels - 1; level >= fromLevel; --level) {
                if (level < section.groupFooters.size()) {
                    if (hasDataset) {
                        m_scope[key] = groupRows[level];
                        m_cursor[key] = lastRow;
                    }
                    printBand(section.groupFooters.at(level));
                    if (hasDataset)
                        m_scope[key] = rows;
                }
                groupRows[level].clear();
            }
        };
        int line = 0;
        int previousRow = -1;
        for (int row : rows) {
            ++line;
            if (hasDataset)
                m_cursor[key] = row;
            int changed = levels;
            QList<QVariant> keys;
            for (int level = 0; level < levels; ++level)
                keys.append(groupKey(level));
            if (previousRow < 0) {
                changed = 0;
            } else {
                for (int level = 0; level < levels; ++level) {
                    if (ReportValue::compare(keys[level], groupKeys[level]) != 0) {
                        changed = level;
                        break;
                    }
                }
                if (changed < levels) {
                    m_cursor[key] = previousRow;
                    closeGroups(changed, previousRow);
                    m_cursor[key] = row;
                }
            }
            for (int level = changed; level < levels; ++level) {
                groupKeys[level] = keys[level];
                printBand(section.groupHeaders.at(level));
            }
            for (int level = 0; level < levels; ++level)
                groupRows[level].append(row);

            if (data->startNewPage && !pageIsEmpty())
                newPage();
            printRow(section, line, isMaster);
            previousRow = row;
        }
        if (previousRow >= 0 && levels > 0)
            closeGroups(0, previousRow);
        if (section.footer)
            printBand(section.footer);
        if (isMaster)
            m_activeHeader = savedHeader;
        m_scope = savedScope;
    }

    void printRow(const Section &section, int line, bool isMaster)
    {
        const bool keep = section.data->keepTogether && !section.details.isEmpty();
        const Checkpoint start = checkpoint();
        const bool startedEmpty = pageIsEmpty();
        printRowContent(section, line, isMaster);
        if (keep && !startedEmpty && m_doc.pages.size() > start.pages) {
            // The row with its details did not fit: move all of it to a fresh page.
            rollback(start);
            newPage();
            printRowContent(section, line, isMaster);
        }
    }

    void printRowContent(const Section &section, int line, bool isMaster)
    {
        const ReportBand *savedHeader = m_activeHeader;
        m_line = line;
        printBand(section.data);
        const bool savedInMaster = m_inMaster;
        m_inMaster = true;
        for (const Section &detail : section.details)
            printSection(detail, rowsOf(detail.data, section.data));
        m_inMaster = savedInMaster;
        m_line = line;
        if (isMaster)
            m_activeHeader = savedHeader; // a detail's column header ends with its master row
    }

    void diagnose(const ReportBand *band, const ReportObject *object, const QString &message, int position)
    {
        const QString bandName =
            band ? (band->name.isEmpty() ? reportBandTypeName(band->type) : band->name) : QString();
        const QString objectName = object ? object->name : QString();
        const QString key = bandName + QLatin1Char('\x1f') + objectName + QLatin1Char('\x1f') + message;
        if (m_diagnosed.contains(key))
            return;
        m_diagnosed.insert(key);
        m_doc.diagnostics.append({bandName, objectName, message, position});
    }

    const ReportTemplate &m_report;
    const ReportDataSources &m_data;
    const Structure &m_s;
    QDateTime m_now;
    int m_totalPages;
    bool m_usedTotalPages = false;

    RenderedDocument m_doc;
    QSizeF m_pageSize;
    double m_left = 0, m_top = 0, m_bodyBottom = 0, m_bodyTop = 0;
    double m_y = 0;
    int m_line = 0;
    int m_pageOverride = 0; // page number while drawing page footers
    bool m_inMaster = false;
    const ReportBand *m_activeHeader = nullptr;
    QHash<QString, int> m_cursor;       // dataset (lower case) -> current row
    QHash<QString, QList<int>> m_scope; // dataset -> rows aggregates run over
    QHash<QString, std::shared_ptr<ReportText>> m_texts;
    QHash<const ReportObject *, QImage> m_images;
    QSet<QString> m_diagnosed;
    QSet<const ReportBand *> m_reportedTooTall;
};

} // namespace

ReportLayouter::ReportLayouter(const ReportTemplate &report, const ReportDataSources &data)
    : m_report(report), m_data(data), m_now(QDateTime::currentDateTime())
{
}

RenderedDocument ReportLayouter::run() const
{
    const Structure structure = buildStructure(m_report);
    LayoutRun first(m_report, m_data, structure, m_now, 0);
    RenderedDocument doc = first.run();
    if (first.usedTotalPages()) {
        LayoutRun second(m_report, m_data, structure, m_now, doc.pages.size());
        doc = second.run();
    }
    return doc;
}

DataPacket reportBlankRows(int lines, int minimum)
{
    DataPacket packet;
    packet.fields.append({QStringLiteral("xh"), FieldType::Integer, 0, 0});
    for (int xh = lines + 1; xh <= minimum; ++xh)
        packet.rows.append({QVariant(xh)});
    return packet;
}
