#include "client/documents/DanJuJinE.h"

namespace DanJuJinE {

Decimal CellValue(const QString &text, int decimals)
{
    bool ok = false;
    const Decimal value = Decimal::fromString(text, qBound(0, decimals, Decimal::MaxScale), &ok);
    return ok ? value : Decimal(0, qBound(0, decimals, Decimal::MaxScale));
}

QString NumberText(const QString &text, int decimals)
{
    return CellValue(text, decimals).toString(qBound(0, decimals, Decimal::MaxScale));
}

QString AmountText(const QString &priceText, const QString &quantityText, int amountDecimals)
{
    // The texts' own decimals: the product stays exact.
    bool ok = false;
    Decimal price = Decimal::fromString(priceText, -1, &ok);
    if (!ok)
        price = Decimal();
    Decimal quantity = Decimal::fromString(quantityText, -1, &ok);
    if (!ok)
        quantity = Decimal();
    return (price * quantity).toString(qBound(0, amountDecimals, Decimal::MaxScale));
}

QString TotalText(const QStringList &amountCells, int amountDecimals)
{
    Decimal sum(0, 4);
    for (const QString &cell : amountCells)
        sum = sum + CellValue(cell, 4);
    return sum.toString(qBound(0, amountDecimals, Decimal::MaxScale));
}

} // namespace DanJuJinE
