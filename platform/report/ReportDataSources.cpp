#include "platform/report/ReportDataSources.h"

void ReportDataSources::addDataset(const QString &name, const DataPacket &packet, const QList<Alias> &aliases)
{
    const int i = indexOfDataset(name);
    if (i >= 0) {
        m_datasets[i].packet = packet;
        if (!aliases.isEmpty())
            m_datasets[i].aliases = aliases;
        return;
    }
    m_datasets.append({name, packet, aliases});
}

void ReportDataSources::setAliases(const QString &name, const QList<Alias> &aliases)
{
    const int i = indexOfDataset(name);
    if (i >= 0)
        m_datasets[i].aliases = aliases;
}

void ReportDataSources::setAliases(const QString &name, const QStringList &fieldEqualsAlias)
{
    QList<Alias> aliases;
    for (const QString &line : fieldEqualsAlias) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            aliases.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    setAliases(name, aliases);
}

void ReportDataSources::removeDataset(const QString &name)
{
    const int i = indexOfDataset(name);
    if (i >= 0)
        m_datasets.removeAt(i);
}

QStringList ReportDataSources::datasetNames() const
{
    QStringList names;
    for (const Entry &e : m_datasets)
        names.append(e.name);
    return names;
}

const DataPacket *ReportDataSources::dataset(const QString &name) const
{
    const int i = indexOfDataset(name);
    return i >= 0 ? &m_datasets.at(i).packet : nullptr;
}

QList<ReportDataSources::Alias> ReportDataSources::aliases(const QString &name) const
{
    const int i = indexOfDataset(name);
    return i >= 0 ? m_datasets.at(i).aliases : QList<Alias>();
}

int ReportDataSources::fieldIndex(const QString &datasetName, const QString &fieldOrAlias) const
{
    const int i = indexOfDataset(datasetName);
    if (i < 0)
        return -1;
    const Entry &e = m_datasets.at(i);
    for (const Alias &a : e.aliases)
        if (a.alias.compare(fieldOrAlias, Qt::CaseInsensitive) == 0)
            return e.packet.indexOf(a.field);
    for (int f = 0; f < e.packet.fields.size(); ++f)
        if (e.packet.fields.at(f).name.compare(fieldOrAlias, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

void ReportDataSources::addFunction(const ReportFunction &function)
{
    for (ReportFunction &f : m_functions) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = function;
            return;
        }
    }
    m_functions.append(function);
}

const ReportFunction *ReportDataSources::function(const QString &name) const
{
    for (const ReportFunction &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

int ReportDataSources::indexOfDataset(const QString &name) const
{
    for (int i = 0; i < m_datasets.size(); ++i)
        if (m_datasets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
