#include "platform/report/designer/DesignerDataTree.h"

#include "platform/report/ReportDataSources.h"
#include "platform/report/designer/DesignerView.h"

#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

class DragTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {DesignerView::fieldMimeType()}; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        if (items.size() != 1)
            return nullptr;
        const QByteArray data = DesignerDataTree::dragData(items.first());
        if (data.isEmpty())
            return nullptr;
        auto *mime = new QMimeData;
        mime->setData(DesignerView::fieldMimeType(), data);
        mime->setText(items.first()->data(0, DesignerDataTree::NameRole).toString());
        return mime;
    }
};

} // namespace

DesignerDataTree::DesignerDataTree(const ReportDataSources &sources, QWidget *parent)
    : QWidget(parent), m_tree(new DragTree(this)), m_description(new QLabel(this))
{
    m_tree->setObjectName(QStringLiteral("dataTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(true);
    m_tree->setDragDropMode(QAbstractItemView::DragOnly);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setMinimumHeight(56);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setText(QStringLiteral("把字段或函数拖到区域上即可放置。"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_description);

    auto *data = new QTreeWidgetItem(m_tree, {QStringLiteral("数据集")});
    for (const QString &name : sources.datasetNames()) {
        auto *dataset = new QTreeWidgetItem(data, {name});
        const QList<ReportDataSources::Alias> aliases = sources.aliases(name);
        QList<QPair<QString, QString>> fields; // shown name, field
        if (!aliases.isEmpty()) {
            for (const auto &alias : aliases)
                fields.append({alias.alias, alias.field});
        } else if (const DataPacket *packet = sources.dataset(name)) {
            for (const auto &field : packet->fields)
                fields.append({field.name, field.name});
        }
        for (const auto &[shown, field] : fields) {
            auto *item = new QTreeWidgetItem(
                dataset, {shown == field ? shown : QStringLiteral("%1（%2）").arg(shown, field)});
            item->setData(0, DatasetRole, name);
            item->setData(0, NameRole, shown);
            item->setData(0, KindRole, 1);
            item->setToolTip(0, QStringLiteral("[%1.%2]").arg(name, shown));
        }
    }
    data->setExpanded(true);

    auto *functions = new QTreeWidgetItem(m_tree, {QStringLiteral("函数")});
    QMap<QString, QTreeWidgetItem *> categories;
    for (const ReportFunction &function : sources.functions()) {
        const QString categoryName = function.category.isEmpty() ? QStringLiteral("其他") : function.category;
        QTreeWidgetItem *&category = categories[categoryName];
        if (!category)
            category = new QTreeWidgetItem(functions, {categoryName});
        auto *item = new QTreeWidgetItem(category, {function.name});
        item->setData(0, NameRole, function.name);
        item->setData(0, KindRole, 2);
        const QString tip = function.declaration.isEmpty()
                                ? function.description
                                : function.declaration + QLatin1Char('\n') + function.description;
        item->setToolTip(0, tip);
        item->setData(0, Qt::StatusTipRole, tip);
    }
    functions->setExpanded(true);
    for (QTreeWidgetItem *category : std::as_const(categories))
        category->setExpanded(true);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { showDescription(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item->data(0, KindRole).toInt() == 1)
            emit fieldActivated(item->data(0, DatasetRole).toString(), item->data(0, NameRole).toString());
        else if (item->data(0, KindRole).toInt() == 2)
            emit functionActivated(item->data(0, NameRole).toString());
    });
}

QByteArray DesignerDataTree::dragData(const QTreeWidgetItem *item)
{
    switch (item->data(0, KindRole).toInt()) {
    case 1:
        return (item->data(0, DatasetRole).toString() + QLatin1Char('\n') +
                item->data(0, NameRole).toString())
            .toUtf8();
    case 2:
        return (QLatin1Char('\n') + item->data(0, NameRole).toString()).toUtf8();
    default:
        return {};
    }
}

void DesignerDataTree::showDescription(QTreeWidgetItem *item)
{
    if (!item) {
        m_description->clear();
        return;
    }
    switch (item->data(0, KindRole).toInt()) {
    case 1:
        m_description->setText(
            QStringLiteral("字段 [%1.%2]\n拖到区域上生成绑定的文本；拖到列头上同时生成标题。")
                .arg(item->data(0, DatasetRole).toString(), item->data(0, NameRole).toString()));
        break;
    case 2:
        m_description->setText(item->toolTip(0));
        break;
    default:
        m_description->setText(QStringLiteral("把字段或函数拖到区域上即可放置。"));
        break;
    }
}
