#pragma once

class QWidget;

// Form-wide helpers over every descendant widget of `form`.
// Text-bearing widgets are line edits (also the edit of an editable combo box,
// never the one inside a spin or date box), combo boxes and plain-text edits.

// Removes leading and trailing spaces and control characters from every text.
void TrimFormText(QWidget *form);
// Empties every text; a combo box also loses its current item.
void ClearFormText(QWidget *form);
// Sets every widget with a writable "readOnly" property read-only.
void SetFormReadOnly(QWidget *form);
