#pragma once

#include <QString>

// Amount in Chinese capital characters as printed on delivery notes, e.g.
// 10.5 -> "壹拾元零伍角整", -5 -> "负伍元整". The amount is first taken to whole
// cents (ties to even: 0.125 -> 12 cents); no cents give "零元整".
// Amounts up to 9999亿 are written with units (佰亿, 仟亿 continue the 拾亿
// pattern); from 1万亿 on, and for NaN or infinity, the text is empty rather
// than a row of digits without units.
QString MoneyToUpper(double amount);

// "零" .. "玖" for 0..9; the sign is ignored (-3 -> "叁"). Empty for other values.
QString DigitToUpper(int digit);
