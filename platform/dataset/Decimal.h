#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Exact fixed-point number: `units` counted in 10^-scale. Database decimals
// (NUMERIC(18,4)) arrive as scaled integers and stay that way; never a double.
// Scales run 0..18. Results that leave the qint64 range saturate at its ends.
// Comparison is by value: 1.5 (scale 1) equals 1.50 (scale 2). The type is registered with
// QMetaType, so QVariants of it compare, and convert to QString (toString()) and double.
class Decimal {
public:
    static constexpr int MaxScale = 18;

    Decimal() = default;
    Decimal(qint64 units, int scale) : m_units(units), m_scale(qBound(0, scale, MaxScale)) {}

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }

    // Same value at another scale; rounding half away from zero when shrinking.
    Decimal rescaled(int scale) const;
    // "12.3400" style: exactly scale() decimals, '-' for negatives, no separators.
    QString toString() const;
    // Text with the given number of decimals (0..18), rounded half away from zero.
    QString toString(int decimals) const;
    double toDouble() const;
    // Accepts "-12.34", "+12", "12", ".5", "5." with surrounding blanks; "1e3", "1,000",
    // "" and anything else give ok=false and 0. More decimals than `scale` round half away
    // from zero; a negative `scale` keeps the text's own number of decimals.
    static Decimal fromString(const QString &text, int scale, bool *ok = nullptr);
    // Through the shortest text that reads back as `value` (so 1.005 rounds to 1.01 at
    // scale 2); NaN gives 0, infinities saturate.
    static Decimal fromDouble(double value, int scale);

    // Results have the larger scale of the two operands.
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator-() const;
    // Exact product at scale() + other.scale(), rounded to MaxScale beyond it.
    Decimal operator*(const Decimal &other) const;
    bool operator==(const Decimal &other) const;
    bool operator<(const Decimal &other) const;
    bool operator>(const Decimal &other) const { return other < *this; }
    bool operator<=(const Decimal &other) const { return !(other < *this); }
    bool operator>=(const Decimal &other) const { return !(*this < other); }

private:
    qint64 m_units = 0;
    int m_scale = 0;
};

Q_DECLARE_METATYPE(Decimal)
