#include "platform/grid/GridColumnsModel.h"

#include "platform/dataset/Decimal.h"

namespace {

const QString UpArrow = QStringLiteral("↑");
const QString DownArrow = QStringLiteral("↓");

bool isDecimal(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

} // namespace

GridColumnsModel::GridColumnsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void GridColumnsModel::setSource(DataSetModel *source)
{
    if (m_source == source)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_rowCount > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rowCount - 1);
        m_rowCount = 0;
        endRemoveRows();
    }
    m_source = source;
    remap();
    if (!source) {
        emitAllChanged();
        return;
    }

    m_connections << connect(source, &QAbstractItemModel::modelReset, this, &GridColumnsModel::sourceReset);
    m_connections << connect(
        source, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        m_rowCount = m_source->rowCount();
        endInsertRows();
    });
    m_connections << connect(
        source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_rowCount = m_source->rowCount();
        endRemoveRows();
    });
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &tl, const QModelIndex &br) {
                                 if (columnCount() > 0 && tl.isValid() && br.isValid())
                                     emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
                             });
    m_connections << connect(source, &DataSetModel::formatsChanged, this, &GridColumnsModel::emitAllChanged);
    m_connections << connect(source, &QObject::destroyed, this, [this] {
        // The data model went away first: drop its rows without asking it again.
        if (m_rowCount > 0) {
            beginRemoveRows(QModelIndex(), 0, m_rowCount - 1);
            m_rowCount = 0;
            endRemoveRows();
        }
        m_sourceColumns.fill(-1);
        m_connections.clear();
    });

    const int n = source->rowCount();
    if (n > 0) {
        beginInsertRows(QModelIndex(), 0, n - 1);
        m_rowCount = n;
        endInsertRows();
    }
    emitAllChanged();
}

void GridColumnsModel::sourceReset()
{
    // A new packet: columns may have moved, rows are new.
    remap();
    if (m_rowCount > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rowCount - 1);
        m_rowCount = 0;
        endRemoveRows();
    }
    const int n = m_source ? m_source->rowCount() : 0;
    if (n > 0) {
        beginInsertRows(QModelIndex(), 0, n - 1);
        m_rowCount = n;
        endInsertRows();
    }
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridColumnsModel::emitAllChanged()
{
    if (m_rowCount > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridColumnsModel::remap()
{
    m_sourceColumns.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_sourceColumns.append(m_source && !c.field.isEmpty() ? m_source->fieldIndex(c.field) : -1);
}

void GridColumnsModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    remap();
    endResetModel();
}

void GridColumnsModel::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void GridColumnsModel::setSortMarks(const QList<SortMark> &marks)
{
    if (m_marks == marks)
        return;
    m_marks = marks;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString GridColumnsModel::title(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(column);
    QString text = c.caption;
    text.remove(UpArrow).remove(DownArrow);
    for (const SortMark &m : m_marks) {
        if (m.field == c.field) // the first mark of a field decides
            return text + (m.order == Qt::AscendingOrder ? DownArrow : UpArrow);
    }
    return text;
}

int GridColumnsModel::sourceColumn(int column) const
{
    return column >= 0 && column < m_sourceColumns.size() ? m_sourceColumns.at(column) : -1;
}

ColumnFormat GridColumnsModel::effectiveFormat(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(column);
    ColumnFormat f = m_source ? m_source->columnFormat(c.field) : ColumnFormat();
    if (c.decimals >= 0)
        f.decimals = c.decimals;
    if (!c.displayFormat.isEmpty())
        f.dateTimeFormat = c.displayFormat;
    if (c.checkBox)
        f.checkBox = true;
    if (c.alignment & Qt::AlignHorizontal_Mask)
        f.alignment = c.alignment & Qt::AlignHorizontal_Mask;
    return f;
}

QVariant GridColumnsModel::rawValue(int row, int column) const
{
    const int sc = sourceColumn(column);
    if (!m_source || sc < 0 || row < 0 || row >= m_rowCount)
        return {};
    return m_source->value(row, sc);
}

bool GridColumnsModel::isCheckColumn(int column) const
{
    const int sc = sourceColumn(column);
    return effectiveFormat(column).checkBox ||
           (m_source && sc >= 0 && m_source->fieldType(sc) == FieldType::Boolean);
}

QString GridColumnsModel::displayText(int row, int column) const
{
    if (isCheckColumn(column))
        return {};
    return DataSetModel::formatValue(rawValue(row, column), effectiveFormat(column));
}

QString GridColumnsModel::sumText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    Decimal exact(0, 0);
    double approximate = 0;
    bool hasApproximate = false;
    for (int row = 0; row < m_rowCount; ++row) {
        const QVariant v = rawValue(row, column);
        if (!v.isValid())
            continue;
        if (isDecimal(v)) {
            exact = exact + v.value<Decimal>();
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            exact = exact + Decimal(v.toLongLong(), 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            approximate += v.toDouble();
            hasApproximate = true;
            break;
        default:
            break;
        }
    }
    const int decimals = effectiveFormat(column).decimals;
    if (hasApproximate) {
        const double total = approximate + exact.toDouble();
        return decimals >= 0 ? QString::number(total, 'f', decimals) : QString::number(total, 'g', 15);
    }
    return decimals >= 0 ? exact.toString(decimals) : exact.toString();
}

int GridColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridColumnsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= columnCount())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), column);
    case Qt::CheckStateRole:
        if (!isCheckColumn(column))
            return {};
        return DataSetModel::isChecked(rawValue(index.row(), column)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const Qt::Alignment h = effectiveFormat(column).alignment;
        return int((h ? h : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case DataSetModel::RawValueRole:
        return rawValue(index.row(), column);
    default:
        return {};
    }
}

QVariant GridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return title(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case DataSetModel::FieldNameRole:
        return m_columns.at(section).field;
    case DataSetModel::DecimalsRole:
        return effectiveFormat(section).decimals;
    default:
        return {};
    }
}

Qt::ItemFlags GridColumnsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
