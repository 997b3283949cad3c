#pragma once

#include "platform/dataset/DataPacket.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// A function templates may call, registered by the host (e.g. the money text).
struct ReportFunction {
    QString name;        // as templates write it, compared ignoring case
    QString category;    // e.g. "Vantoric函数"
    QString declaration; // e.g. "function f数字转大写金额(xx: extended): string;"
    QString description;
    std::function<QVariant(const QVariantList &args)> call;
};

// What a template can see: datasets by name, their field aliases, and host functions.
// The host fills it before running a template; names and aliases ignore case.
class ReportDataSources {
public:
    struct Alias {
        QString field; // field name in the packet, e.g. "DJBH"
        QString alias; // name templates use, e.g. "单据编号"
    };

    // Adds or replaces a dataset. Aliases may also be given later.
    void addDataset(const QString &name, const DataPacket &packet, const QList<Alias> &aliases = {});
    void setAliases(const QString &name, const QList<Alias> &aliases);
    // Aliases from "FIELD=别名" lines, the form column models produce.
    void setAliases(const QString &name, const QStringList &fieldEqualsAlias);
    void removeDataset(const QString &name);

    bool hasDataset(const QString &name) const { return indexOfDataset(name) >= 0; }
    QStringList datasetNames() const;
    // nullptr when there is no such dataset.
    const DataPacket *dataset(const QString &name) const;
    QList<Alias> aliases(const QString &name) const;
    // Column index of a field given by name or alias; -1 when unknown.
    int fieldIndex(const QString &dataset, const QString &fieldOrAlias) const;

    void addFunction(const ReportFunction &function);
    // nullptr when not registered.
    const ReportFunction *function(const QString &name) const;
    const QList<ReportFunction> &functions() const { return m_functions; }

private:
    struct Entry {
        QString name;
        DataPacket packet;
        QList<Alias> aliases;
    };
    int indexOfDataset(const QString &name) const;

    QList<Entry> m_datasets;
    QList<ReportFunction> m_functions;
};
