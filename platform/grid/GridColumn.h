#pragma once

#include <QList>
#include <QString>
#include <Qt>

// One column of a DataGrid. Display settings left at their defaults fall back to the
// data model's own format for the field.
struct GridColumn {
    QString field;   // field of the data model, matched ignoring ASCII case
    QString caption; // title text
    int width = 80;  // pixels
    bool visible = true;
    Qt::Alignment alignment = {}; // horizontal; none: the data model's, else left
    bool checkBox = false;        // ticked for the value 1, no text
    int decimals = -1;            // -1: the data model's decimals
    QString displayFormat;        // Qt date/time format; empty: the data model's
    bool operator==(const GridColumn &) const = default;
};

// A sort mark in a title: ascending shows "↓", descending "↑" (the arrow points the
// way the values fall).
struct SortMark {
    QString field; // compared exactly with GridColumn::field
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortMark &) const = default;
};

// The footer cell of one column.
struct GridFooter {
    enum Kind { None, Text, Sum };
    Kind kind = None;
    QString text;                 // for Text
    Qt::Alignment alignment = {}; // none: centred text, sums aligned like the column
    bool operator==(const GridFooter &) const = default;

    static GridFooter sum() { return {Sum, {}, {}}; }
    static GridFooter label(const QString &text, Qt::Alignment a = Qt::AlignHCenter)
    {
        return {Text, text, a};
    }
};
