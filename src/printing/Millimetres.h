#pragma once
// Lengths and points on paper, in millimetres.
//
// Every print position of the forms is a millimetre figure; device pixels, points and twips
// only appear inside the surfaces. A length is an Mm, never a bare double, so that a figure
// in another unit cannot slip into a drawing call unnoticed: Mm(12.7) is explicit, and an Mm
// only adds to an Mm. Scaling by a plain factor (the vertical factor 2/3 of the third-sheet
// layout, a shrink ratio) is allowed.
#include <cmath>

namespace ksrapo {

class Mm {
public:
    constexpr Mm() = default;
    constexpr explicit Mm(double value) : m_value(value) {}

    constexpr double value() const { return m_value; }

    constexpr Mm operator+(Mm o) const { return Mm(m_value + o.m_value); }
    constexpr Mm operator-(Mm o) const { return Mm(m_value - o.m_value); }
    constexpr Mm operator-() const { return Mm(-m_value); }
    constexpr Mm operator*(double k) const { return Mm(m_value * k); }
    constexpr Mm operator/(double k) const { return Mm(m_value / k); }
    constexpr double operator/(Mm o) const { return m_value / o.m_value; }  // a ratio
    Mm& operator+=(Mm o) { m_value += o.m_value; return *this; }
    Mm& operator-=(Mm o) { m_value -= o.m_value; return *this; }
    constexpr bool operator<(Mm o) const { return m_value < o.m_value; }
    constexpr bool operator>(Mm o) const { return m_value > o.m_value; }
    constexpr bool operator<=(Mm o) const { return m_value <= o.m_value; }
    constexpr bool operator>=(Mm o) const { return m_value >= o.m_value; }
    constexpr bool operator==(Mm o) const { return m_value == o.m_value; }

private:
    double m_value = 0.0;
};

constexpr Mm operator*(double k, Mm m) { return m * k; }

namespace literals {
constexpr Mm operator""_mm(long double v) { return Mm(double(v)); }
constexpr Mm operator""_mm(unsigned long long v) { return Mm(double(v)); }
} // namespace literals

struct MmPoint {
    Mm x;
    Mm y;
};

struct MmSize {
    Mm width;
    Mm height;
};

// Points and millimetres: 1 pt = 25.4 / 72 mm.
constexpr double kMmPerInch = 25.4;
constexpr Mm pointsToMm(double points) { return Mm(points * kMmPerInch / 72.0); }

} // namespace ksrapo
