#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Exact fixed-point number: `units` counted in 10^-scale. Database decimals
// (NUMERIC(18,4)) arrive as scaled integers and stay that way; never a double.
class Decimal {
public:
    Decimal() = default;
    Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }

    // Same value at another scale; rounding half away from zero when shrinking.
    Decimal rescaled(int scale) const;
    // "12.3400" style: exactly scale() decimals, '-' for negatives, no separators.
    QString toString() const;
    // Text with the given number of decimals (0..9), rounded half away from zero.
    QString toString(int decimals) const;
    double toDouble() const;
    // Accepts "-12.34", "12", ".5", "1e3" is refused. ok=false on anything else.
    static Decimal fromString(const QString &text, int scale, bool *ok = nullptr);
    static Decimal fromDouble(double value, int scale);

    Decimal operator+(const Decimal &other) const;
    bool operator==(const Decimal &other) const;
    bool operator<(const Decimal &other) const;

private:
    qint64 m_units = 0;
    int m_scale = 0;
};

Q_DECLARE_METATYPE(Decimal)
