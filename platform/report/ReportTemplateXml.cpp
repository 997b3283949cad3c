#include "platform/report/ReportTemplateXml.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString rootName = QStringLiteral("PellomarReport");
constexpr qint64 maxTemplateBytes = 64 * 1024 * 1024;

// ---- value texts ----

struct Named {
    int value;
    const char *name;
};

constexpr Named paperNames[] = {{int(ReportPaper::A4), "A4"},
                                {int(ReportPaper::A5), "A5"},
                                {int(ReportPaper::B5), "B5"},
                                {int(ReportPaper::Letter), "Letter"},
                                {int(ReportPaper::Custom), "Custom"}};
constexpr Named penStyleNames[] = {{int(Qt::SolidLine), "solid"},
                                   {int(Qt::DashLine), "dash"},
                                   {int(Qt::DotLine), "dot"},
                                   {int(Qt::DashDotLine), "dashdot"}};
constexpr Named systemKindNames[] = {{int(ReportSystemKind::Page), "page"},
                                     {int(ReportSystemKind::TotalPages), "totalPages"},
                                     {int(ReportSystemKind::PageOfTotal), "pageOfTotal"},
                                     {int(ReportSystemKind::Date), "date"},
                                     {int(ReportSystemKind::Time), "time"},
                                     {int(ReportSystemKind::DateTime), "dateTime"}};
constexpr Named objectKindNames[] = {{int(ReportObjectKind::Text), "Text"},
                                     {int(ReportObjectKind::SystemText), "SystemText"},
                                     {int(ReportObjectKind::Line), "Line"},
                                     {int(ReportObjectKind::Rect), "Rect"},
                                     {int(ReportObjectKind::Picture), "Picture"}};

template <size_t N> QString nameOf(const Named (&table)[N], int value)
{
    for (const auto &entry : table)
        if (entry.value == value)
            return QString::fromLatin1(entry.name);
    return QString::fromLatin1(table[0].name);
}

template <size_t N> bool valueOf(const Named (&table)[N], QStringView name, int *value)
{
    for (const auto &entry : table) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *value = entry.value;
            return true;
        }
    }
    return false;
}

QString colorText(const QColor &color)
{
    if (!color.isValid())
        return {};
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

QString hAlignText(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

QString vAlignText(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// ---- reading ----

class Reader {
public:
    explicit Reader(const QByteArray &data) : m_xml(data), m_empty(data.trimmed().isEmpty()) {}

    bool read(ReportTemplate *report, QString *error);

private:
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    bool failAt(const QString &message)
    {
        return fail(QStringLiteral("第%1行第%2列：%3")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.columnNumber())
                        .arg(message));
    }

    // Attribute access that remembers which names were read, so the rest is kept.
    class Attrs {
    public:
        Attrs(Reader *reader, const QXmlStreamAttributes &attrs) : m_reader(reader), m_attrs(attrs) {}
        bool has(const QString &name) const { return m_attrs.hasAttribute(name); }
        QString text(const QString &name, const QString &fallback = {})
        {
            m_used.insert(name);
            return m_attrs.hasAttribute(name) ? m_attrs.value(name).toString() : fallback;
        }
        int integer(const QString &name, int fallback)
        {
            const QString value = text(name);
            if (value.isEmpty())
                return fallback;
            bool ok = false;
            const int result = value.trimmed().toInt(&ok);
            if (!ok)
                m_reader->failAt(QStringLiteral("属性 %1 不是整数：%2").arg(name, value));
            return ok ? result : fallback;
        }
        double real(const QString &name, double fallback)
        {
            const QString value = text(name);
            if (value.isEmpty())
                return fallback;
            bool ok = false;
            const double result = value.trimmed().toDouble(&ok);
            if (!ok || !(result > 0) || result > 1000)
                m_reader->failAt(QStringLiteral("属性 %1 不是有效的数：%2").arg(name, value));
            return ok ? result : fallback;
        }
        bool boolean(const QString &name, bool fallback)
        {
            const QString value = text(name).trimmed().toLower();
            if (value.isEmpty())
                return fallback;
            if (value == QLatin1String("true") || value == QLatin1String("1"))
                return true;
            if (value == QLatin1String("false") || value == QLatin1String("0"))
                return false;
            m_reader->failAt(QStringLiteral("属性 %1 应为 true 或 false：%2").arg(name, value));
            return fallback;
        }
        QColor color(const QString &name, const QColor &fallback)
        {
            const QString value = text(name).trimmed();
            if (value.isEmpty())
                return fallback;
            QColor result = QColor::fromString(value);
            if (!result.isValid())
                m_reader->failAt(QStringLiteral("属性 %1 不是颜色：%2").arg(name, value));
            return result.isValid() ? result : fallback;
        }
        template <size_t N> int named(const QString &name, const Named (&table)[N], int fallback)
        {
            const QString value = text(name).trimmed();
            if (value.isEmpty())
                return fallback;
            int result = fallback;
            if (!valueOf(table, value, &result))
                m_reader->failAt(QStringLiteral("属性 %1 的值未知：%2").arg(name, value));
            return result;
        }
        // Attributes nobody asked for: kept for a later save.
        QList<QPair<QString, QString>> rest() const
        {
            QList<QPair<QString, QString>> result;
            for (const auto &attr : m_attrs)
                if (!m_used.contains(attr.qualifiedName().toString()))
                    result.append({attr.qualifiedName().toString(), attr.value().toString()});
            return result;
        }

    private:
        Reader *m_reader;
        QXmlStreamAttributes m_attrs;
        QSet<QString> m_used;
    };

    QString captureElement();
    void readFont(Attrs &attrs, ReportFont *font, const QString &prefix);
    bool readPage(ReportPage *page);
    bool readBands(QList<ReportBand> *bands);
    bool readBand(ReportBand *band);
    bool readObject(ReportObjectKind kind, ReportObject *object);

    QXmlStreamReader m_xml;
    bool m_empty;
    ReportFont m_pageFont; // objects without font attributes use the page's font
    QString m_error;
};

// Copies the current element with everything inside it into a self-contained text.
QString Reader::captureElement()
{
    QString text;
    QXmlStreamWriter writer(&text);
    int depth = 0;
    do {
        // Whitespace between elements is layout of the file, not content.
        if (m_xml.isWhitespace()) {
            m_xml.readNext();
            continue;
        }
        writer.writeCurrentToken(m_xml);
        if (m_xml.isStartElement())
            ++depth;
        else if (m_xml.isEndElement())
            --depth;
        if (depth == 0)
            break;
        m_xml.readNext();
    } while (!m_xml.atEnd());
    return text;
}

void Reader::readFont(Attrs &attrs, ReportFont *font, const QString &prefix)
{
    font->family = attrs.text(prefix + QStringLiteral("font"), font->family);
    font->size = attrs.real(prefix + QStringLiteral("fontSize"), font->size);
    font->bold = attrs.boolean(prefix + QStringLiteral("bold"), font->bold);
    font->italic = attrs.boolean(prefix + QStringLiteral("italic"), font->italic);
    font->underline = attrs.boolean(prefix + QStringLiteral("underline"), font->underline);
}

bool Reader::readPage(ReportPage *page)
{
    Attrs attrs(this, m_xml.attributes());
    page->setPaper(ReportPaper(attrs.named(QStringLiteral("paper"), paperNames, int(ReportPaper::A4))));
    page->width = attrs.integer(QStringLiteral("width"), page->width);
    page->height = attrs.integer(QStringLiteral("height"), page->height);
    const QString orientation = attrs.text(QStringLiteral("orientation"), QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        failAt(QStringLiteral("页面方向未知：%1").arg(orientation));
    page->landscape = orientation == QLatin1String("landscape");
    page->marginLeft = attrs.integer(QStringLiteral("marginLeft"), page->marginLeft);
    page->marginTop = attrs.integer(QStringLiteral("marginTop"), page->marginTop);
    page->marginRight = attrs.integer(QStringLiteral("marginRight"), page->marginRight);
    page->marginBottom = attrs.integer(QStringLiteral("marginBottom"), page->marginBottom);
    readFont(attrs, &page->font, {});
    m_pageFont = page->font;
    page->unknown.attributes = attrs.rest();
    if (page->width < 100 || page->height < 100 || page->width > 20000 || page->height > 20000)
        return failAt(QStringLiteral("纸张尺寸无效：%1 × %2").arg(page->width).arg(page->height));
    const QSize sheet = page->sheetSize();
    if (page->marginLeft < 0 || page->marginRight < 0 || page->marginTop < 0 || page->marginBottom < 0 ||
        page->marginLeft + page->marginRight >= sheet.width() ||
        page->marginTop + page->marginBottom >= sheet.height())
        return failAt(QStringLiteral("页边距无效"));
    while (m_xml.readNextStartElement())
        page->unknown.elements.append(captureElement());
    return m_error.isEmpty();
}

bool Reader::readBands(QList<ReportBand> *bands)
{
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("Band"))
            return failAt(QStringLiteral("Bands 中只能有 Band 元素，遇到 %1").arg(m_xml.name()));
        ReportBand band;
        if (!readBand(&band))
            return false;
        bands->append(band);
    }
    return m_error.isEmpty();
}

bool Reader::readBand(ReportBand *band)
{
    Attrs attrs(this, m_xml.attributes());
    const QString typeName = attrs.text(QStringLiteral("type"));
    if (!reportBandTypeFromName(typeName, &band->type))
        return failAt(QStringLiteral("区域类型未知：%1").arg(typeName));
    band->name = attrs.text(QStringLiteral("name"));
    band->height = attrs.integer(QStringLiteral("height"), band->height);
    band->dataset = attrs.text(QStringLiteral("dataset"));
    band->condition = attrs.text(QStringLiteral("condition"));
    band->linkField = attrs.text(QStringLiteral("linkField"));
    band->masterField = attrs.text(QStringLiteral("masterField"));
    band->canGrow = attrs.boolean(QStringLiteral("canGrow"), false);
    band->canShrink = attrs.boolean(QStringLiteral("canShrink"), false);
    band->keepTogether = attrs.boolean(QStringLiteral("keepTogether"), false);
    band->startNewPage = attrs.boolean(QStringLiteral("startNewPage"), false);
    band->printOnFirstPage = attrs.boolean(QStringLiteral("printOnFirstPage"), true);
    band->printOnLastPage = attrs.boolean(QStringLiteral("printOnLastPage"), true);
    band->unknown.attributes = attrs.rest();
    if (band->height < 0 || band->height > 20000)
        return failAt(QStringLiteral("区域高度无效：%1").arg(band->height));
    while (m_xml.readNextStartElement()) {
        int kind = 0;
        if (valueOf(objectKindNames, m_xml.name(), &kind)) {
            ReportObject object;
            if (!readObject(ReportObjectKind(kind), &object))
                return false;
            band->objects.append(object);
        } else {
            band->unknown.elements.append(captureElement());
        }
    }
    return m_error.isEmpty();
}

bool Reader::readObject(ReportObjectKind kind, ReportObject *object)
{
    object->kind = kind;
    Attrs attrs(this, m_xml.attributes());
    object->name = attrs.text(QStringLiteral("name"));
    object->geometry =
        QRect(attrs.integer(QStringLiteral("x"), 0), attrs.integer(QStringLiteral("y"), 0),
              attrs.integer(QStringLiteral("width"), 0), attrs.integer(QStringLiteral("height"), 0));
    if (object->geometry.width() < 0 || object->geometry.height() < 0 || qAbs(object->geometry.x()) > 20000 ||
        qAbs(object->geometry.y()) > 20000 || object->geometry.width() > 20000 ||
        object->geometry.height() > 20000)
        return failAt(QStringLiteral("对象位置或大小无效"));
    object->font = m_pageFont;
    readFont(attrs, &object->font, {});
    object->color = attrs.color(QStringLiteral("color"), object->color);
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    const QString hText = attrs.text(QStringLiteral("align"), QStringLiteral("left"));
    if (hText == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (hText == QLatin1String("right"))
        h = Qt::AlignRight;
    else if (hText == QLatin1String("justify"))
        h = Qt::AlignJustify;
    else if (hText != QLatin1String("left"))
        failAt(QStringLiteral("水平对齐未知：%1").arg(hText));
    const QString vText = attrs.text(QStringLiteral("valign"), QStringLiteral("center"));
    if (vText == QLatin1String("top"))
        v = Qt::AlignTop;
    else if (vText == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    else if (vText != QLatin1String("center"))
        failAt(QStringLiteral("垂直对齐未知：%1").arg(vText));
    object->alignment = h | v;
    object->format = attrs.text(QStringLiteral("format"));
    object->wordWrap = attrs.boolean(QStringLiteral("wordWrap"), true);
    object->canGrow = attrs.boolean(QStringLiteral("canGrow"), false);
    object->canShrink = attrs.boolean(QStringLiteral("canShrink"), false);
    object->stretchToBand = attrs.boolean(QStringLiteral("stretch"), false);
    object->rotation = attrs.integer(QStringLiteral("rotation"), 0);
    if (object->rotation % 90 != 0 || object->rotation < 0 || object->rotation > 270)
        failAt(QStringLiteral("旋转角度只能是 0、90、180、270：%1").arg(object->rotation));
    const QString frameSides = attrs.text(QStringLiteral("frame")).toLower();
    object->frame.left = frameSides.contains(QLatin1Char('l'));
    object->frame.top = frameSides.contains(QLatin1Char('t'));
    object->frame.right = frameSides.contains(QLatin1Char('r'));
    object->frame.bottom = frameSides.contains(QLatin1Char('b'));
    if (frameSides == QLatin1String("all"))
        object->frame.left = object->frame.top = object->frame.right = object->frame.bottom = true;
    object->frame.width = attrs.integer(QStringLiteral("lineWidth"), object->frame.width);
    object->frame.style =
        Qt::PenStyle(attrs.named(QStringLiteral("lineStyle"), penStyleNames, int(Qt::SolidLine)));
    object->frame.color = attrs.color(QStringLiteral("lineColor"), object->frame.color);
    object->fill = attrs.color(QStringLiteral("fill"), QColor());
    if (kind == ReportObjectKind::SystemText) {
        object->systemKind = ReportSystemKind(attrs.named(QStringLiteral("kind"), systemKindNames, 0));
        object->systemFormat = attrs.text(QStringLiteral("format"));
        object->format.clear();
    }
    if (kind == ReportObjectKind::Picture)
        object->keepAspect = attrs.boolean(QStringLiteral("keepAspect"), true);
    object->unknown.attributes = attrs.rest();

    // Content: text objects hold their text, pictures base64 bytes; other elements are kept.
    QString content;
    bool sawElement = false;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isCharacters()) {
            if (!(sawElement && m_xml.isWhitespace())) // indentation around kept elements
                content += m_xml.text();
        } else if (m_xml.isStartElement()) {
            sawElement = true;
            object->unknown.elements.append(captureElement());
        } else if (m_xml.isEndElement()) {
            break;
        }
    }
    if (kind == ReportObjectKind::Text) {
        object->text = content;
    } else if (kind == ReportObjectKind::Picture) {
        const auto decoded = QByteArray::fromBase64Encoding(content.trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return failAt(QStringLiteral("图片数据不是有效的 base64"));
        object->picture = *decoded;
    }
    return m_error.isEmpty();
}

bool Reader::read(ReportTemplate *report, QString *error)
{
    ReportTemplate result;
    if (m_empty) {
        m_error = QStringLiteral("文件是空的");
    } else if (!m_xml.readNextStartElement()) {
        m_error = m_xml.hasError() ? QStringLiteral("不是 XML 文档：%1").arg(m_xml.errorString())
                                   : QStringLiteral("文件是空的");
    } else if (m_xml.name() != rootName) {
        m_error = QStringLiteral("不是报表模板文件（根元素是 %1）").arg(m_xml.name());
    } else {
        Attrs attrs(this, m_xml.attributes());
        const QString version = attrs.text(QStringLiteral("version"));
        bool ok = false;
        if (version.toInt(&ok) < 1 || !ok)
            failAt(QStringLiteral("缺少有效的格式版本"));
        result.name = attrs.text(QStringLiteral("name"));
        result.description = attrs.text(QStringLiteral("description"));
        attrs.text(QStringLiteral("unit"));
        result.unknown.attributes = attrs.rest();
        bool seenPage = false;
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("Page") && !seenPage) {
                seenPage = true;
                readPage(&result.page);
            } else if (m_xml.name() == QLatin1String("Bands")) {
                readBands(&result.bands);
            } else {
                result.unknown.elements.append(captureElement());
            }
        }
        if (m_error.isEmpty() && !m_xml.hasError()) {
            // Nothing but whitespace and comments may follow the root.
            while (!m_xml.atEnd() && !m_xml.hasError())
                m_xml.readNext();
        }
        if (m_error.isEmpty() && m_xml.hasError())
            failAt(m_xml.errorString());
        if (m_error.isEmpty() && !seenPage)
            m_error = QStringLiteral("缺少页面设置（Page）");
    }
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    *report = result;
    return true;
}

// ---- writing ----

void writeUnknownAttributes(QXmlStreamWriter &w, const ReportUnknownParts &unknown)
{
    for (const auto &attr : unknown.attributes)
        w.writeAttribute(attr.first, attr.second);
}

void writeUnknownElements(QXmlStreamWriter &w, const ReportUnknownParts &unknown)
{
    for (const QString &element : unknown.elements) {
        QXmlStreamReader r(element);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartDocument() || r.isEndDocument())
                continue;
            w.writeCurrentToken(r);
        }
    }
}

void writeFont(QXmlStreamWriter &w, const ReportFont &font, const ReportFont &inherited)
{
    if (font.family != inherited.family)
        w.writeAttribute(QStringLiteral("font"), font.family);
    if (font.size != inherited.size)
        w.writeAttribute(QStringLiteral("fontSize"), QString::number(font.size));
    if (font.bold)
        w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    if (font.italic)
        w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
    if (font.underline)
        w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(nameOf(objectKindNames, int(o.kind)));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), QString::number(o.geometry.x()));
    w.writeAttribute(QStringLiteral("y"), QString::number(o.geometry.y()));
    w.writeAttribute(QStringLiteral("width"), QString::number(o.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), QString::number(o.geometry.height()));
    if (o.kind == ReportObjectKind::SystemText) {
        w.writeAttribute(QStringLiteral("kind"), nameOf(systemKindNames, int(o.systemKind)));
        if (!o.systemFormat.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.systemFormat);
    }
    const bool textual = o.kind == ReportObjectKind::Text || o.kind == ReportObjectKind::SystemText;
    if (textual) {
        // Fonts are written in full so an object keeps its look when the page font changes.
        writeFont(w, o.font, ReportFont{QString(), 0, false, false, false});
        if (o.color != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("color"), colorText(o.color));
        if (hAlignText(o.alignment) != QLatin1String("left"))
            w.writeAttribute(QStringLiteral("align"), hAlignText(o.alignment));
        if (vAlignText(o.alignment) != QLatin1String("center"))
            w.writeAttribute(QStringLiteral("valign"), vAlignText(o.alignment));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        if (!o.wordWrap)
            w.writeAttribute(QStringLiteral("wordWrap"), QStringLiteral("false"));
        if (o.canGrow)
            w.writeAttribute(QStringLiteral("canGrow"), QStringLiteral("true"));
        if (o.canShrink)
            w.writeAttribute(QStringLiteral("canShrink"), QStringLiteral("true"));
        if (o.rotation)
            w.writeAttribute(QStringLiteral("rotation"), QString::number(o.rotation));
    }
    if (o.stretchToBand)
        w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("true"));
    if (o.frame.any()) {
        QString sides;
        if (o.frame.left)
            sides += QLatin1Char('l');
        if (o.frame.top)
            sides += QLatin1Char('t');
        if (o.frame.right)
            sides += QLatin1Char('r');
        if (o.frame.bottom)
            sides += QLatin1Char('b');
        w.writeAttribute(QStringLiteral("frame"), sides);
    }
    const ReportFrame plain;
    if (o.frame.width != plain.width)
        w.writeAttribute(QStringLiteral("lineWidth"), QString::number(o.frame.width));
    if (o.frame.style != plain.style)
        w.writeAttribute(QStringLiteral("lineStyle"), nameOf(penStyleNames, int(o.frame.style)));
    if (o.frame.color != plain.color)
        w.writeAttribute(QStringLiteral("lineColor"), colorText(o.frame.color));
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), colorText(o.fill));
    if (o.kind == ReportObjectKind::Picture && !o.keepAspect)
        w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("false"));
    writeUnknownAttributes(w, o.unknown);
    // Content first: once an element has text the writer adds no indentation inside it.
    if (o.kind == ReportObjectKind::Text && !o.text.isEmpty())
        w.writeCharacters(o.text);
    if (o.kind == ReportObjectKind::Picture && !o.picture.isEmpty())
        w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
    writeUnknownElements(w, o.unknown);
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter &w, const ReportBand &b)
{
    w.writeStartElement(QStringLiteral("Band"));
    w.writeAttribute(QStringLiteral("type"), reportBandTypeName(b.type));
    if (!b.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), b.name);
    w.writeAttribute(QStringLiteral("height"), QString::number(b.height));
    if (!b.dataset.isEmpty())
        w.writeAttribute(QStringLiteral("dataset"), b.dataset);
    if (!b.condition.isEmpty())
        w.writeAttribute(QStringLiteral("condition"), b.condition);
    if (!b.linkField.isEmpty())
        w.writeAttribute(QStringLiteral("linkField"), b.linkField);
    if (!b.masterField.isEmpty())
        w.writeAttribute(QStringLiteral("masterField"), b.masterField);
    if (b.canGrow)
        w.writeAttribute(QStringLiteral("canGrow"), QStringLiteral("true"));
    if (b.canShrink)
        w.writeAttribute(QStringLiteral("canShrink"), QStringLiteral("true"));
    if (b.keepTogether)
        w.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("true"));
    if (b.startNewPage)
        w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("true"));
    if (!b.printOnFirstPage)
        w.writeAttribute(QStringLiteral("printOnFirstPage"), QStringLiteral("false"));
    if (!b.printOnLastPage)
        w.writeAttribute(QStringLiteral("printOnLastPage"), QStringLiteral("false"));
    writeUnknownAttributes(w, b.unknown);
    for (const ReportObject &o : b.objects)
        writeObject(w, o);
    writeUnknownElements(w, b.unknown);
    w.writeEndElement();
}

} // namespace

namespace ReportTemplateXml {

bool read(const QByteArray &xml, ReportTemplate *result, QString *error)
{
    if (xml.size() > maxTemplateBytes) {
        if (error)
            *error = QStringLiteral("模板文件太大");
        return false;
    }
    Reader reader(xml);
    return reader.read(result, error);
}

QByteArray write(const ReportTemplate &r)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(rootName);
    w.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplate::FormatVersion));
    w.writeAttribute(QStringLiteral("unit"), QStringLiteral("0.1mm"));
    if (!r.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), r.name);
    if (!r.description.isEmpty())
        w.writeAttribute(QStringLiteral("description"), r.description);
    writeUnknownAttributes(w, r.unknown);

    const ReportPage &p = r.page;
    w.writeStartElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("paper"), nameOf(paperNames, int(p.paper)));
    w.writeAttribute(QStringLiteral("width"), QString::number(p.width));
    w.writeAttribute(QStringLiteral("height"), QString::number(p.height));
    w.writeAttribute(QStringLiteral("orientation"),
                     p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("marginLeft"), QString::number(p.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), QString::number(p.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), QString::number(p.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), QString::number(p.marginBottom));
    writeFont(w, p.font, ReportFont{QString(), 0, false, false, false});
    writeUnknownAttributes(w, p.unknown);
    writeUnknownElements(w, p.unknown);
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Bands"));
    for (const ReportBand &b : r.bands)
        writeBand(w, b);
    w.writeEndElement();
    writeUnknownElements(w, r.unknown);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool load(const QString &fileName, ReportTemplate *result, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开模板文件 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    if (file.size() > maxTemplateBytes) {
        if (error)
            *error = QStringLiteral("模板文件太大");
        return false;
    }
    return read(file.readAll(), result, error);
}

bool save(const ReportTemplate &report, const QString &fileName, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(report)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入模板文件 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace ReportTemplateXml
