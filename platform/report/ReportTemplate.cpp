#include "platform/report/ReportTemplate.h"

namespace {
struct BandTypeName {
    ReportBandType type;
    const char *name;
};
constexpr BandTypeName bandTypeNames[] = {
    {ReportBandType::ReportTitle, "ReportTitle"},
    {ReportBandType::PageHeader, "PageHeader"},
    {ReportBandType::ColumnHeader, "ColumnHeader"},
    {ReportBandType::GroupHeader, "GroupHeader"},
    {ReportBandType::MasterData, "MasterData"},
    {ReportBandType::DetailData, "DetailData"},
    {ReportBandType::GroupFooter, "GroupFooter"},
    {ReportBandType::DataFooter, "DataFooter"},
    {ReportBandType::ReportSummary, "ReportSummary"},
    {ReportBandType::PageFooter, "PageFooter"},
    {ReportBandType::Child, "Child"},
};
} // namespace

QSize ReportPage::paperSize(ReportPaper paper)
{
    switch (paper) {
    case ReportPaper::A4:
        return {2100, 2970};
    case ReportPaper::A5:
        return {1480, 2100};
    case ReportPaper::B5:
        return {1760, 2500};
    case ReportPaper::Letter:
        return {2159, 2794};
    case ReportPaper::Custom:
        break;
    }
    return {};
}

void ReportPage::setPaper(ReportPaper newPaper)
{
    paper = newPaper;
    const QSize size = paperSize(newPaper);
    if (!size.isEmpty()) {
        width = size.width();
        height = size.height();
    }
}

QSize ReportPage::sheetSize() const
{
    return landscape ? QSize(height, width) : QSize(width, height);
}

int ReportTemplate::bandIndex(const QString &bandName) const
{
    for (int i = 0; i < bands.size(); ++i)
        if (bands.at(i).name == bandName)
            return i;
    return -1;
}

QString reportBandTypeName(ReportBandType type)
{
    for (const auto &entry : bandTypeNames)
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    return {};
}

bool reportBandTypeFromName(const QString &name, ReportBandType *type)
{
    for (const auto &entry : bandTypeNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}
