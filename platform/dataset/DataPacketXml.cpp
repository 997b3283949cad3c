// Text form of a packet:
//
//   <DATAPACKET Version="2.0">
//    <METADATA><FIELDS>
//     <FIELD attrname="DJBH" fieldtype="string" WIDTH="20"/>
//     <FIELD attrname="JE" fieldtype="fixed" DECIMALS="4"/>
//    </FIELDS></METADATA>
//    <ROWDATA><ROW DJBH="SH0001" JE="12.3400"/></ROWDATA>
//   </DATAPACKET>
//
// A ROW carries one attribute per non-NULL field, named by the field's attrname. Column names
// that cannot be an attribute name (spaces, '$', ':', a leading digit, a leading "xml", empty,
// or the same name twice) are carried under "f<column index>" instead (with '_' appended until
// unique), and that FIELD says so in its "rowattr" attribute; attrname always keeps the real name.
// Texts holding characters XML 1.0 cannot carry at all (most control characters) are written as
// base64 of their UTF-16LE code units and listed, space separated, in the ROW's "_enc" attribute;
// a column name of that kind is encoded the same way in attrname, marked by attrenc="1".

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/PacketValueText.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <limits>

namespace {

const QString EncodedListAttribute = QStringLiteral("_enc");
// On a FIELD whose name XML cannot carry: attrname holds the name encoded like such texts.
const QString EncodedNameAttribute = QStringLiteral("attrenc");

struct XmlType {
    FieldType type;
    const char *name;
    const char *subtype;
};

const XmlType XmlTypes[] = {
    {FieldType::Integer, "i4", nullptr},      {FieldType::BigInt, "i8", nullptr},
    {FieldType::Decimal, "fixed", nullptr},   {FieldType::Double, "r8", nullptr},
    {FieldType::Text, "string", nullptr},     {FieldType::Date, "date", nullptr},
    {FieldType::Time, "time", nullptr},       {FieldType::Timestamp, "dateTime", nullptr},
    {FieldType::Blob, "bin.hex", "Binary"},   {FieldType::TextBlob, "bin.hex", "Text"},
    {FieldType::Boolean, "boolean", nullptr},
};

const XmlType &xmlType(FieldType type)
{
    for (const XmlType &t : XmlTypes)
        if (t.type == type)
            return t;
    return XmlTypes[4];
}

bool fieldTypeFromXml(QStringView name, QStringView subtype, FieldType *type)
{
    if (name == QLatin1String("bin.hex")) {
        *type = subtype == QLatin1String("Text") ? FieldType::TextBlob : FieldType::Blob;
        return true;
    }
    // Narrower integers and wide strings of other writers read as our nearest kind.
    if (name == QLatin1String("i2")) {
        *type = FieldType::Integer;
        return true;
    }
    if (name == QLatin1String("string.uni")) {
        *type = FieldType::Text;
        return true;
    }
    for (const XmlType &t : XmlTypes) {
        if (name == QLatin1String(t.name)) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// XML 1.0 (fifth edition) name characters, without ':' so namespace-aware readers agree.
bool isNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

bool isUsableAttributeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive) ||
        name == EncodedListAttribute)
        return false;
    const QList<uint> chars = name.toUcs4();
    if (!isNameStartChar(chars.first()))
        return false;
    for (uint c : chars)
        if (!isNameChar(c))
            return false;
    return true;
}

// Row attribute name of every field, all distinct.
QStringList rowAttributeNames(const QList<DataField> &fields)
{
    QStringList names(fields.size());
    QSet<QString> used;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (isUsableAttributeName(fields[i].name) && !used.contains(fields[i].name)) {
            names[i] = fields[i].name;
            used.insert(names[i]);
        }
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (!names[i].isEmpty())
            continue;
        QString candidate = QStringLiteral("f%1").arg(i);
        while (used.contains(candidate))
            candidate += u'_';
        names[i] = candidate;
        used.insert(candidate);
    }
    return names;
}

// Whether every character can appear in an XML 1.0 document.
bool isXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        const bool allowed =
            c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            return false;
    }
    return true;
}

QString encodeText(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return QString::fromLatin1(bytes.toBase64());
}

bool decodeText(QStringView encoded, QString *text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % 2 != 0)
        return false;
    const QByteArray &bytes = decoded.decoded;
    text->resize(bytes.size() / 2);
    for (qsizetype i = 0; i < text->size(); ++i)
        (*text)[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return true;
}

class PacketXmlReader {
public:
    explicit PacketXmlReader(const QString &xml) : m_xml(xml) {}

    bool read(DataPacket *packet);
    QString errorText() const
    {
        return QStringLiteral("DATAPACKET XML, line %1, column %2: %3")
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(m_xml.errorString());
    }

private:
    void readMetadata(DataPacket *packet);
    void readField(DataPacket *packet);
    void readRow(DataPacket *packet);
    int intAttribute(const QXmlStreamAttributes &attributes, const char *name, int min, int max);

    QXmlStreamReader m_xml;
    QHash<QString, int> m_columnOfAttribute;
};

bool PacketXmlReader::read(DataPacket *packet)
{
    // Find the root; a DTD is refused so that no entity declarations are honoured.
    while (!m_xml.atEnd() && !m_xml.isStartElement()) {
        m_xml.readNext();
        if (m_xml.isDTD())
            m_xml.raiseError(QStringLiteral("document type declarations are not accepted"));
    }
    if (m_xml.hasError())
        return false;
    if (!m_xml.isStartElement() || m_xml.name() != QLatin1String("DATAPACKET")) {
        m_xml.raiseError(QStringLiteral("the root element is not DATAPACKET"));
        return false;
    }
    bool haveMetadata = false;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("METADATA")) {
            if (haveMetadata)
                m_xml.raiseError(QStringLiteral("METADATA appears twice"));
            else
                readMetadata(packet);
            haveMetadata = true;
        } else if (m_xml.name() == QLatin1String("ROWDATA")) {
            if (!haveMetadata) {
                m_xml.raiseError(QStringLiteral("ROWDATA before METADATA"));
                break;
            }
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("ROW"))
                    readRow(packet);
                else
                    m_xml.skipCurrentElement();
            }
        } else {
            m_xml.skipCurrentElement();
        }
    }
    if (!m_xml.hasError() && !haveMetadata)
        m_xml.raiseError(QStringLiteral("METADATA is missing"));
    // The rest of the document must be well-formed too.
    while (!m_xml.atEnd() && !m_xml.hasError())
        m_xml.readNext();
    return !m_xml.hasError();
}

void PacketXmlReader::readMetadata(DataPacket *packet)
{
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("FIELDS")) {
            m_xml.skipCurrentElement();
            continue;
        }
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("FIELD"))
                readField(packet);
            m_xml.skipCurrentElement();
        }
    }
}

int PacketXmlReader::intAttribute(const QXmlStreamAttributes &attributes, const char *name, int min, int max)
{
    const QLatin1String key(name);
    if (!attributes.hasAttribute(key))
        return 0;
    bool ok = false;
    const int value = attributes.value(key).toInt(&ok);
    if (!ok || value < min || value > max) {
        m_xml.raiseError(QStringLiteral("%1 is not a number from %2 to %3").arg(key).arg(min).arg(max));
        return 0;
    }
    return value;
}

void PacketXmlReader::readField(DataPacket *packet)
{
    const QXmlStreamAttributes a = m_xml.attributes();
    if (!a.hasAttribute(QLatin1String("attrname")) || !a.hasAttribute(QLatin1String("fieldtype"))) {
        m_xml.raiseError(QStringLiteral("FIELD without attrname or fieldtype"));
        return;
    }
    DataField field;
    field.name = a.value(QLatin1String("attrname")).toString();
    if (a.value(EncodedNameAttribute) == QLatin1String("1") &&
        !decodeText(a.value(QLatin1String("attrname")), &field.name)) {
        m_xml.raiseError(QStringLiteral("FIELD with a bad encoded attrname"));
        return;
    }
    if (!fieldTypeFromXml(a.value(QLatin1String("fieldtype")), a.value(QLatin1String("SUBTYPE")),
                          &field.type)) {
        m_xml.raiseError(QStringLiteral("unknown fieldtype \"%1\"").arg(a.value(QLatin1String("fieldtype"))));
        return;
    }
    field.size = intAttribute(a, "WIDTH", 0, std::numeric_limits<int>::max());
    field.scale = intAttribute(a, "DECIMALS", 0, 18);
    const QString rowName =
        a.hasAttribute(QLatin1String("rowattr")) ? a.value(QLatin1String("rowattr")).toString() : field.name;
    if (rowName == EncodedListAttribute || m_columnOfAttribute.contains(rowName)) {
        m_xml.raiseError(QStringLiteral("two fields share the row attribute \"%1\"").arg(rowName));
        return;
    }
    m_columnOfAttribute.insert(rowName, int(packet->fields.size()));
    packet->fields.append(field);
}

void PacketXmlReader::readRow(DataPacket *packet)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QList<QStringView> encoded = attributes.value(EncodedListAttribute).split(u' ', Qt::SkipEmptyParts);
    QVariantList row(packet->fields.size());
    for (const QXmlStreamAttribute &attribute : attributes) {
        const auto column = m_columnOfAttribute.constFind(attribute.qualifiedName().toString());
        if (column == m_columnOfAttribute.constEnd())
            continue; // _enc, or something of another writer
        const DataField &field = packet->fields[*column];
        QString text = attribute.value().toString();
        if (encoded.contains(attribute.qualifiedName()) && !decodeText(attribute.value(), &text)) {
            m_xml.raiseError(QStringLiteral("field \"%1\": bad encoded text").arg(field.name));
            return;
        }
        bool ok = false;
        row[*column] = PacketValueText::fromText(text, field, &ok);
        if (!ok) {
            m_xml.raiseError(QStringLiteral("field \"%1\": \"%2\" is no %3 value")
                                 .arg(field.name, text, QLatin1String(xmlType(field.type).name)));
            return;
        }
    }
    packet->rows.append(row);
    m_xml.skipCurrentElement();
}

} // namespace

QString DataPacket::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(0);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));

    const QStringList attributeNames = rowAttributeNames(fields);
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const DataField &f = fields[i];
        const XmlType &t = xmlType(f.type);
        w.writeEmptyElement(QStringLiteral("FIELD"));
        if (isXmlText(f.name)) {
            w.writeAttribute(QStringLiteral("attrname"), f.name);
        } else {
            w.writeAttribute(QStringLiteral("attrname"), encodeText(f.name));
            w.writeAttribute(EncodedNameAttribute, QStringLiteral("1"));
        }
        w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(t.name));
        if (t.subtype)
            w.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(t.subtype));
        if (f.type == FieldType::Text || f.size != 0)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size));
        if (f.type == FieldType::Decimal || f.scale != 0)
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.scale));
        if (attributeNames[i] != f.name)
            w.writeAttribute(QStringLiteral("rowattr"), attributeNames[i]);
    }
    w.writeEndElement(); // FIELDS
    w.writeEndElement(); // METADATA

    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const QVariantList &row : rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        QStringList encoded;
        const qsizetype n = qMin(row.size(), fields.size());
        for (qsizetype c = 0; c < n; ++c) {
            const std::optional<QVariant> value = PacketValueText::normalized(row[c], fields[c]);
            if (!value)
                continue;
            const QString text = PacketValueText::toText(*value, fields[c]);
            if (isXmlText(text)) {
                w.writeAttribute(attributeNames[c], text);
            } else {
                w.writeAttribute(attributeNames[c], encodeText(text));
                encoded.append(attributeNames[c]);
            }
        }
        if (!encoded.isEmpty())
            w.writeAttribute(EncodedListAttribute, encoded.join(u' '));
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    return out;
}

DataPacket DataPacket::fromXml(const QString &xml, bool *ok, QString *error)
{
    DataPacket packet;
    PacketXmlReader reader(xml);
    const bool read = reader.read(&packet);
    if (ok)
        *ok = read;
    if (error)
        *error = read ? QString() : reader.errorText();
    return read ? packet : DataPacket();
}
