#pragma once

#include "platform/dataset/Decimal.h"

#include <QString>
#include <QStringList>

// Exact arithmetic of the entry grid's numeric cells; never binary floating point.
namespace DanJuJinE {

// A cell's text read as a number (text that is no number counts 0), rounded
// half away from zero to `decimals` places.
Decimal CellValue(const QString &text, int decimals);
// The same as text with exactly `decimals` places ("3.456", 2 → "3.46").
QString NumberText(const QString &text, int decimals);
// Amount of a line from the already rounded price and quantity texts.
QString AmountText(const QString &priceText, const QString &quantityText, int amountDecimals);
// Sum of amount cells at four decimals (empty or non-numeric cells count 0),
// shown with `amountDecimals` places.
QString TotalText(const QStringList &amountCells, int amountDecimals);

} // namespace DanJuJinE
