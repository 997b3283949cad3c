#pragma once

#include "shared/ColInfo.h"

class TMyStringGrid2;

// Rebuilds the entry grid's columns from the model: the number column (width
// 51) plus one column per column the user fills in, in model order, with its
// caption in the header row, its width (no upper limit) and its alignment.
void FillStrGrdCol(TCols_vt &cols, TMyStringGrid2 *grid);

// Takes the entry grid's column widths back into the model, matching columns
// by their header caption; the model's order stays as it is.
void SetColSortAndWidthFromStrGrd(TCols_vt &cols, TMyStringGrid2 *grid);
