#pragma once

#include <QTreeWidget>

class QLabel;
class ReportDataSources;

// The host's datasets with their field aliases and the registered functions by category.
// Fields and functions are dragged onto bands (or double-clicked) to place them.
class DesignerDataTree : public QWidget {
    Q_OBJECT

public:
    // Roles of the items: the dataset of a field item, the name of a field or function.
    static constexpr int DatasetRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;
    static constexpr int KindRole = Qt::UserRole + 3; // 1 field, 2 function

    explicit DesignerDataTree(const ReportDataSources &sources, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // The drag data of a tree item: what a drop onto a band receives.
    static QByteArray dragData(const QTreeWidgetItem *item);

signals:
    void fieldActivated(const QString &dataset, const QString &field);
    void functionActivated(const QString &name);

private:
    void showDescription(QTreeWidgetItem *item);

    QTreeWidget *m_tree;
    QLabel *m_description;
};
