/*
 * Pure tax arithmetic on exact numbers: rounding, per-rate sums, the three figures of a rate row,
 * and the date thresholds of the slip date number.
 */
#include "TaxEngine.h"

#include <limits>

namespace ksrapo::tax {

namespace {
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    // On overflow the result is pinned to the end that b pushes toward, so 税込 never wraps to the
    // other sign.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}
} // namespace

qint64 roundTax(const ExactNumber& x, Rounding rounding)
{
    switch (rounding) {
    case Rounding::HalfUp: return x.roundedHalfAway();
    case Rounding::Up: return x.roundedAwayFromZero();
    // Down, and any value outside the enum, falls through to truncation.
    case Rounding::Down: break;
    }
    return x.truncated();
}

qint64 addToSum(qint64 sum, const ExactNumber& amount)
{
    return (ExactNumber(sum) + amount).roundedHalfEven();
}

RowTotals rowTotals(qint64 sum, const ExactNumber& rate, TaxMode taxMode, Rounding rounding)
{
    RowTotals t;
    const ExactNumber s(sum);
    if (taxMode == TaxMode::Outer) {
        // Outer tax, e.g. sum 1000 at rate 10: tax 100, 本体 1000, 税込 1100.
        t.zeikin = roundTax(s * rate / ExactNumber(100), rounding);
        t.shoukei = sum;
        t.goukei = saturatingAdd(sum, t.zeikin);
    } else {
        // Inner tax, e.g. sum 1100 at rate 10: tax 1100×10/110 = 100, 本体 1000, 税込 1100.
        const ExactNumber divisor = ExactNumber(100) + rate;
        // A rate of −100 % leaves nothing to divide by: no tax rather than a made-up number.
        t.zeikin = divisor.isZero() ? 0 : roundTax(s * rate / divisor, rounding);
        // Negating the lowest 64-bit value would overflow, so the highest value stands in for
        // −tax.
        t.shoukei = saturatingAdd(sum, t.zeikin == std::numeric_limits<qint64>::min()
                                           ? std::numeric_limits<qint64>::max()
                                           : -t.zeikin);
        t.goukei = sum;
    }
    return t;
}

bool isTwoRateEra(std::optional<qint64> d) { return d && *d > 20191000; }

bool offersMenzeiKeika(std::optional<qint64> d) { return d && *d < 20310931; }

int transitionalPercent(std::optional<qint64> d)
{
    if (!d || *d < 20231001 || *d > 20310930)
        return 0;
    // The thresholds cascade, e.g. 20290101 passes 20261000 and 20281000 but not 20301000, giving
    // 50.
    int pct = 80;
    if (*d > 20261000)
        pct = 70;
    if (*d > 20281000)
        pct = 50;
    if (*d > 20301000)
        pct = 30;
    return pct;
}

qint64 transitionalAmount(int pct, const ExactNumber& totalTax, Rounding rounding)
{
    // E.g. pct 80 of tax 1003 is 802.4: Down and HalfUp give 802, Up gives 803.
    return roundTax(ExactNumber(pct) * totalTax / ExactNumber(100), rounding);
}

} // namespace ksrapo::tax
