#pragma once

#include "shared/ColInfo.h"

#include <QStringList>

class DataGrid;
class DataSetModel;

// Applies a column model to the data grid and takes the user's layout back into it.

// Rebuilds the grid's columns from the model: caption, width (widths above 400 are cut to
// 400, also in the model), visibility by display mode, alignment, check boxes for logical
// columns; then the frozen-column count. A column without a field name is skipped.
void FillDbgrdCol(TCols_vt &cols, DataGrid *grid);

// Display formats of the loaded fields from the model: decimals for decimal columns
// ("0.00" style; none or -1 decimals show no decimals), "yyyy-mm-dd" for dates,
// "yyyy-mm-dd hh:nn:ss" for date and time; other columns are left alone.
void FormatCds(const TCols_vt &cols, DataSetModel *model);

// Widths and column order as the user left them in the grid, back into the model.
void SetColSortandWidthFromDbGrd(TCols_vt &cols, const DataGrid *grid);

// Sort arrows in the titles from the model's sort state: "↓" for an ascending field,
// "↑" for any other value. Single sort marks the column of SortField; multi-column sort
// marks every column in SortFields (the first entry of a field decides its direction).
// Field names compare exactly.
void SetTitleSortMark(const TCols_vt &cols, DataGrid *grid);

// Footer row of totals: walking the grid's columns in the order shown, each column whose
// field is in `sumFields` (ASCII case ignored) sums, the first visible other column shows
// `text` centred; the footer row is then switched on.
void SetHeJiFooter(DataGrid *grid, const QStringList &sumFields,
                   const QString &text = QStringLiteral("合计"));
