#pragma once

#include "platform/report/RenderedDocument.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// The text of a rendered document snapped to a cell grid, for spreadsheet exports:
// column and row edges come from the text boxes' edges (pages stacked one under
// another), a text spanning several columns becomes a merged cell, frame lines on cell
// edges become borders, and texts that came from one numeric expression stay numbers.
struct ReportSheetStyle {
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString fontFamily;
    double fontSize = 10;
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    QColor fill;
    bool borderLeft = false, borderTop = false, borderRight = false, borderBottom = false;
    QString numberFormat; // Excel number format for numbers, empty for text
    bool operator==(const ReportSheetStyle &) const = default;
};

struct ReportSheetCell {
    int row = 0, column = 0;
    int rowSpan = 1, columnSpan = 1;
    QString text;
    QVariant number; // valid when the cell holds a number (Decimal, qlonglong or double)
    ReportSheetStyle style;
};

struct ReportSheetGrid {
    QList<double> columnWidths;   // mm
    QList<double> rowHeights;     // mm
    QList<ReportSheetCell> cells; // sorted by row, then column; no overlaps

    static ReportSheetGrid build(const RenderedDocument &doc);
    // Number text for a cell value, "1234.5" style (no grouping).
    static QString numberText(const QVariant &number);
    // Excel's form of a display format: "#,##0.00" stays, date formats are dropped.
    static QString excelNumberFormat(const QString &format, const QVariant &number);
};
