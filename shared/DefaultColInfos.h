#pragma once

#include "shared/ColInfo.h"

// Default column sets. Each replaces the model's columns with its own; sets
// with a default sort also set the sort state to that field descending, the
// others leave sort state and locked-column count alone. Decimal columns take
// their decimals from XtszInfo as it stands at the call.

// Delivery-note header (document list, entry form); sorted by DJBH descending.
void DanJuZbzdSet(TCols_vt &LbzdVar);
// Delivery-note detail lines (detail grid of the list, entry grid).
void DanJuCbzdSet(TCols_vt &LbzdVar);
// Reconciliation by document: the header columns; sorted by DJBH descending.
void DuiZangZbzdSet(TCols_vt &LbzdVar);
// Reconciliation by detail line; sorted by DJBH descending.
void MinXiDuiZangZbzdSet(TCols_vt &LbzdVar);

// Sales charts.
void TuBiaoRqZbzdSet(TCols_vt &LbzdVar);
void TuBiaoJsrZbzdSet(TCols_vt &LbzdVar);
void TuBiaoKhZbzdSet(TCols_vt &LbzdVar);
void TuBiaoSpmcZbzdSet(TCols_vt &LbzdVar);
void TuBiaoSpZbzdSet(TCols_vt &LbzdVar);

// Account-set list; sorted by ZTM descending.
void ZtLbzdSet(TCols_vt &LbzdVar);

// Word lists.
void SpmcLbzdSet(TCols_vt &LbzdVar);
void XhggLbzdSet(TCols_vt &LbzdVar);
void KhmcLbzdSet(TCols_vt &LbzdVar);
void CydwLbzdSet(TCols_vt &LbzdVar);
