#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace {

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

bool isDecimal(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Decimals written in a plain number text ("12.340" -> 3).
int decimalsOf(const QString &text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

bool parseDecimal(const QString &text, Decimal *out)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch() || decimalsOf(t) > 9)
        return false;
    bool ok = false;
    QString digits = t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    *out = Decimal::fromString(digits, decimalsOf(digits), &ok);
    return ok;
}

// An exact value where there is one: decimals, integers and number texts.
bool exactNumber(const QVariant &v, Decimal *out)
{
    if (isDecimal(v)) {
        *out = v.value<Decimal>();
        return true;
    }
    if (isIntegral(v)) {
        *out = Decimal(v.toLongLong(), 0);
        return true;
    }
    if (v.typeId() == QMetaType::QString)
        return parseDecimal(v.toString(), out);
    return false;
}

bool approximateNumber(const QVariant &v, double *out)
{
    Decimal d;
    if (exactNumber(v, &d)) {
        *out = d.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        *out = v.toDouble();
        return true;
    }
    return false;
}

// -1, 0, 1; false when either side is not a number.
bool compareNumbers(const QVariant &a, const QVariant &b, int *result)
{
    Decimal da, db;
    if (exactNumber(a, &da) && exactNumber(b, &db)) {
        const int scale = std::max(da.scale(), db.scale());
        const qint64 ua = da.rescaled(scale).units();
        const qint64 ub = db.rescaled(scale).units();
        *result = ua < ub ? -1 : (ua > ub ? 1 : 0);
        return true;
    }
    double x = 0, y = 0;
    if (approximateNumber(a, &x) && approximateNumber(b, &y)) {
        *result = x < y ? -1 : (x > y ? 1 : 0);
        return true;
    }
    return false;
}

QString plainText(const QVariant &v)
{
    if (isDecimal(v))
        return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(DataSetModel::DefaultDateFormat);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(DataSetModel::DefaultTimestampFormat);
    case QMetaType::QTime:
        return v.toTime().toString(DataSetModel::DefaultTimeFormat);
    default:
        return v.toString();
    }
}

const QStringList &operators()
{
    // Two-character operators first, so "<=" is not read as "<".
    static const QStringList ops = {QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<="),
                                    QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<")};
    return ops;
}

bool holds(const QString &op, int cmp)
{
    if (op == QLatin1String("<>"))
        return cmp != 0;
    if (op == QLatin1String(">="))
        return cmp >= 0;
    if (op == QLatin1String("<="))
        return cmp <= 0;
    if (op == QLatin1String("="))
        return cmp == 0;
    if (op == QLatin1String(">"))
        return cmp > 0;
    return cmp < 0;
}

} // namespace

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void DataSetModel::setPacket(const DataPacket &packet)
{
    beginResetModel();
    m_packet = packet;
    for (QVariantList &row : m_packet.rows) {
        // Keep every row as wide as the columns, whatever the sender did.
        while (row.size() < m_packet.fields.size())
            row.append(QVariant());
    }
    rebuildVisible();
    endResetModel();
}

void DataSetModel::clear()
{
    setPacket(DataPacket());
}

DataPacket DataSetModel::visiblePacket() const
{
    DataPacket out;
    out.fields = m_packet.fields;
    out.rows.reserve(m_visible.size());
    for (int r : m_visible)
        out.rows.append(m_packet.rows.at(r));
    return out;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_packet.fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant raw = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const ColumnFormat f = columnFormat(fieldName(index.column()));
        if (f.checkBox || fieldType(index.column()) == FieldType::Boolean)
            return {};
        return formatValue(raw, f);
    }
    case Qt::CheckStateRole: {
        const ColumnFormat f = columnFormat(fieldName(index.column()));
        if (!f.checkBox && fieldType(index.column()) != FieldType::Boolean)
            return {};
        return isChecked(raw) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: {
        const ColumnFormat f = columnFormat(fieldName(index.column()));
        if (!f.alignment)
            return {};
        return int(f.alignment | Qt::AlignVCenter);
    }
    case RawValueRole:
        return raw;
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case FieldNameRole:
        return fieldName(section);
    case FieldTypeRole:
        return int(fieldType(section));
    case DecimalsRole:
        return columnFormat(fieldName(section)).decimals;
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString DataSetModel::fieldName(int column) const
{
    return column >= 0 && column < m_packet.fieldCount() ? m_packet.fields.at(column).name : QString();
}

FieldType DataSetModel::fieldType(int column) const
{
    return column >= 0 && column < m_packet.fieldCount() ? m_packet.fields.at(column).type : FieldType::Text;
}

int DataSetModel::packetRow(int row) const
{
    return row >= 0 && row < m_visible.size() ? m_visible.at(row) : -1;
}

QVariant DataSetModel::value(int row, int column) const
{
    const int r = packetRow(row);
    if (r < 0 || column < 0 || column >= m_packet.fieldCount())
        return {};
    return m_packet.rows.at(r).value(column);
}

QVariant DataSetModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QString DataSetModel::displayText(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole).toString();
}

void DataSetModel::setColumnFormat(const QString &field, const ColumnFormat &format)
{
    const QString key = asciiLower(field);
    if (m_formats.value(key) == format && m_formats.contains(key))
        return;
    m_formats.insert(key, format);
    formatsDidChange();
}

ColumnFormat DataSetModel::columnFormat(const QString &field) const
{
    return m_formats.value(asciiLower(field));
}

void DataSetModel::setDecimals(const QString &field, int decimals)
{
    ColumnFormat f = columnFormat(field);
    f.decimals = std::clamp(decimals, -1, 9);
    setColumnFormat(field, f);
}

void DataSetModel::setDateTimeFormat(const QString &field, const QString &qtFormat)
{
    ColumnFormat f = columnFormat(field);
    f.dateTimeFormat = qtFormat;
    setColumnFormat(field, f);
}

void DataSetModel::setCheckBox(const QString &field, bool on)
{
    ColumnFormat f = columnFormat(field);
    f.checkBox = on;
    setColumnFormat(field, f);
}

void DataSetModel::setAlignment(const QString &field, Qt::Alignment alignment)
{
    ColumnFormat f = columnFormat(field);
    f.alignment = alignment & Qt::AlignHorizontal_Mask;
    setColumnFormat(field, f);
}

void DataSetModel::clearColumnFormats()
{
    if (m_formats.isEmpty())
        return;
    m_formats.clear();
    formatsDidChange();
}

void DataSetModel::formatsDidChange()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit formatsChanged();
}

QString DataSetModel::formatValue(const QVariant &value, const ColumnFormat &format)
{
    if (!value.isValid() || value.isNull() || format.checkBox)
        return {};
    if (isDecimal(value)) {
        const Decimal d = value.value<Decimal>();
        return format.decimals >= 0 ? d.toString(format.decimals) : d.toString();
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (format.decimals >= 0)
            return QString::number(value.toDouble(), 'f', format.decimals);
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (format.decimals > 0)
            return Decimal(value.toLongLong(), 0).toString(format.decimals);
        return value.toString();
    case QMetaType::QDate: {
        const QString f = format.dateTimeFormat.isEmpty() ? DefaultDateFormat : format.dateTimeFormat;
        return QDateTime(value.toDate(), QTime(0, 0)).toString(f);
    }
    case QMetaType::QDateTime: {
        const QString f = format.dateTimeFormat.isEmpty() ? DefaultTimestampFormat : format.dateTimeFormat;
        return value.toDateTime().toString(f);
    }
    case QMetaType::QTime:
        return value.toTime().toString(DefaultTimeFormat);
    case QMetaType::QByteArray:
        return {}; // binary content has no text form in a grid
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

bool DataSetModel::isChecked(const QVariant &value)
{
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    int cmp = 1;
    return compareNumbers(value, QVariant(1), &cmp) && cmp == 0;
}

bool DataSetModel::sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && !b.isValid();
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    int cmp = 1;
    if (!aText && !bText && compareNumbers(a, b, &cmp))
        return cmp == 0;
    return plainText(a) == plainText(b);
}

QVariantList DataSetModel::rowFrom(const DataPacket &source, int sourceRow, const QVariantList &base) const
{
    QVariantList row = base;
    row.resize(m_packet.fieldCount());
    const QVariantList &src = source.rows.at(sourceRow);
    for (int c = 0; c < m_packet.fieldCount(); ++c) {
        const int s = source.indexOf(m_packet.fields.at(c).name);
        if (s >= 0)
            row[c] = src.value(s);
    }
    return row;
}

int DataSetModel::appendRows(const DataPacket &rows)
{
    if (rows.rows.isEmpty())
        return 0;
    QList<int> shown;
    for (int i = 0; i < rows.rowCount(); ++i) {
        m_packet.rows.append(rowFrom(rows, i, QVariantList()));
        if (passes(m_packet.rows.last()))
            shown.append(int(m_packet.rows.size()) - 1);
    }
    if (!shown.isEmpty()) {
        const int first = int(m_visible.size());
        beginInsertRows(QModelIndex(), first, first + int(shown.size()) - 1);
        m_visible.append(shown);
        endInsertRows();
    }
    return rows.rowCount();
}

bool DataSetModel::overwriteRow(const QString &keyField, const QVariant &key, const DataPacket &source,
                                int sourceRow)
{
    const int keyColumn = fieldIndex(keyField);
    if (keyColumn < 0 || sourceRow < 0 || sourceRow >= source.rowCount())
        return false;
    int target = -1;
    for (int r = 0; r < m_packet.rowCount(); ++r) {
        if (sameValue(m_packet.rows.at(r).value(keyColumn), key)) {
            target = r;
            break;
        }
    }
    if (target < 0)
        return false;

    const auto pos = std::lower_bound(m_visible.begin(), m_visible.end(), target);
    const int viewRow = int(pos - m_visible.begin());
    const bool wasShown = pos != m_visible.end() && *pos == target;
    const QVariantList updated = rowFrom(source, sourceRow, m_packet.rows.at(target));
    const bool nowShown = passes(updated);

    if (wasShown && !nowShown) {
        beginRemoveRows(QModelIndex(), viewRow, viewRow);
        m_packet.rows[target] = updated;
        m_visible.removeAt(viewRow);
        endRemoveRows();
    } else if (!wasShown && nowShown) {
        beginInsertRows(QModelIndex(), viewRow, viewRow);
        m_packet.rows[target] = updated;
        m_visible.insert(viewRow, target);
        endInsertRows();
    } else {
        m_packet.rows[target] = updated;
        if (wasShown && columnCount() > 0)
            emit dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1));
    }
    return true;
}

int DataSetModel::deleteRows(const QString &keyField, const QVariant &key)
{
    const int keyColumn = fieldIndex(keyField);
    if (keyColumn < 0)
        return 0;
    int removed = 0;
    for (int r = m_packet.rowCount() - 1; r >= 0; --r) {
        if (!sameValue(m_packet.rows.at(r).value(keyColumn), key))
            continue;
        const auto pos = std::lower_bound(m_visible.begin(), m_visible.end(), r);
        const int viewRow = int(pos - m_visible.begin());
        const bool shown = pos != m_visible.end() && *pos == r;
        if (shown)
            beginRemoveRows(QModelIndex(), viewRow, viewRow);
        m_packet.rows.removeAt(r);
        if (shown)
            m_visible.removeAt(viewRow);
        // Later packet rows moved up by one.
        for (int i = viewRow; i < m_visible.size(); ++i)
            --m_visible[i];
        if (shown)
            endRemoveRows();
        ++removed;
    }
    return removed;
}

int DataSetModel::findRow(const QString &keyField, const QVariant &key) const
{
    const int keyColumn = fieldIndex(keyField);
    if (keyColumn < 0)
        return -1;
    for (int row = 0; row < m_visible.size(); ++row) {
        if (sameValue(m_packet.rows.at(m_visible.at(row)).value(keyColumn), key))
            return row;
    }
    return -1;
}

bool DataSetModel::setFilter(const QString &expression, QString *error)
{
    const QString text = expression.trimmed();
    if (text.isEmpty()) {
        beginResetModel();
        m_filterText.clear();
        m_hasCondition = false;
        m_filtered = false;
        rebuildVisible();
        endResetModel();
        return true;
    }

    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_$]*)\\s*(<>|>=|<=|=|>|<)\\s*(.+)$"));
    const auto m = re.match(text);
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m.hasMatch())
        return fail(QStringLiteral("filter must read: field operator value"));

    Condition c;
    c.field = m.captured(1);
    c.op = int(operators().indexOf(m.captured(2)));
    const QString literal = m.captured(3).trimmed();
    if (literal.size() >= 2 &&
        (literal.front() == QLatin1Char('\'') || literal.front() == QLatin1Char('"')) &&
        literal.back() == literal.front()) {
        const QChar q = literal.front();
        c.text = literal.mid(1, literal.size() - 2).replace(QString(2, q), QString(q));
        c.numeric = false;
    } else {
        Decimal d;
        if (!parseDecimal(literal, &d))
            return fail(QStringLiteral("filter value is neither a number nor quoted text"));
        c.text = literal;
        c.numeric = true;
    }

    beginResetModel();
    m_filterText = text;
    m_condition = c;
    m_hasCondition = true;
    m_filtered = true;
    rebuildVisible();
    endResetModel();
    return true;
}

void DataSetModel::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    beginResetModel();
    m_filtered = on;
    rebuildVisible();
    endResetModel();
}

bool DataSetModel::passes(const QVariantList &row) const
{
    if (!m_filtered || !m_hasCondition)
        return true;
    const int column = fieldIndex(m_condition.field);
    if (column < 0)
        return true; // a filter on a column this result lacks hides nothing
    const QVariant v = row.value(column);
    if (!v.isValid())
        return false;
    const QString &op = operators().at(m_condition.op);
    int cmp = 0;
    if (m_condition.numeric) {
        if (!compareNumbers(v, QVariant(m_condition.text), &cmp))
            return false;
    } else {
        cmp = plainText(v).compare(m_condition.text);
    }
    return holds(op, cmp);
}

void DataSetModel::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_packet.rowCount());
    for (int r = 0; r < m_packet.rowCount(); ++r) {
        if (passes(m_packet.rows.at(r)))
            m_visible.append(r);
    }
}
