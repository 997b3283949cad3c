#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One sheet as a grid shows it, ready to be written to an .xlsx file.
struct XlsxSheet {
    struct Cell {
        QVariant value;    // double for numbers, QString for text, invalid for an empty cell
        int decimals = -1; // number format "0.00" style; -1: general
    };
    QString name = QStringLiteral("Sheet1");
    QStringList captions; // the title row
    QList<int> widths;    // column widths in pixels, same count as captions
    QList<QList<Cell>> rows;
    QList<Cell> footer;    // written after the rows when not empty
    int frozenColumns = 0; // leading columns kept in sight in spreadsheet programs
};

// Writes `sheet` to `fileName` (Office Open XML, opens in any spreadsheet program).
// On failure returns false with a reason in *error; nothing is thrown.
bool writeXlsx(const QString &fileName, const XlsxSheet &sheet, QString *error = nullptr);
