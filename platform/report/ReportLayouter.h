#pragma once

#include "platform/report/RenderedDocument.h"
#include "platform/report/ReportDataSources.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>

// Turns a template and the host's data into a rendered document.
//
// Band order on the page: report title, page header, then the data sections in design
// order, the report summary after the last one; the page footer sits at the bottom of
// every page. A data section is [column header] [group headers] master data, its detail
// sections (each [column header] [group headers] detail data [group footers] [data footer]),
// [group footers] [data footer]. The latest column header printed within a master row
// is repeated at the top of every following page until that row ends. Templates that use
// TOTALPAGES are laid out twice, the second time knowing the page count.
class ReportLayouter {
public:
    ReportLayouter(const ReportTemplate &report, const ReportDataSources &data);

    // Date and time the report shows (DATE, TIME, NOW, system texts); default: now.
    void setNow(const QDateTime &now) { m_now = now; }

    RenderedDocument run() const;

    static RenderedDocument layout(const ReportTemplate &report, const ReportDataSources &data)
    {
        return ReportLayouter(report, data).run();
    }

private:
    const ReportTemplate &m_report;
    const ReportDataSources &m_data;
    QDateTime m_now;
};

// Rows of the blank-row dataset: `minimum - lines` rows whose field "xh" numbers them on
// from lines + 1, so a short note still fills its table. No rows when lines >= minimum.
DataPacket reportBlankRows(int lines, int minimum);
