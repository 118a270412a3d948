#pragma once
// The arithmetic of the totals, as pure functions: per-rate sums, the tax of a rate row in
// outer-tax or inner-tax mode with the three rounding modes, the date thresholds and the
// transitional-measure amount. Everything is exact (ExactNumber, 64-bit sums); no floating
// point takes part. SlipDocument applies these to the slip's fields; the consolidated
// invoice can use them on its own sums.
#include "common/Numeric.h"

#include <optional>

namespace ksrapo::tax {

// Tax modes (the OptionZ button that is on).
enum class TaxMode { Outer = 0, Inner = 1 };

// Rounding modes (list index of ComboZHashiSuu).
enum class Rounding { Down = 0, HalfUp = 1, Up = 2 };

// A whole number from an exact tax amount:
//   0 切り捨て  fraction dropped (toward zero):   100.5 → 100,  −100.5 → −100
//   1 四捨五入  nearest, half away from zero:     100.5 → 101,  −100.5 → −101
//   2 切り上げ  any fraction away from zero:      100.2 → 101,  −100.2 → −101
// Values beyond 64 bits saturate.
qint64 roundTax(const ExactNumber& x, Rounding rounding);

// One step of a per-rate sum: sum + amount, rounded at once to the nearest whole number, a
// half to the even neighbour (0 + 0.5 → 0, 0 + 1.5 → 2, 0.5 and 0.5 → 0, 1.5 and 0.5 → 2).
qint64 addToSum(qint64 sum, const ExactNumber& amount);

struct RowTotals {
    qint64 shoukei = 0;  // 本体
    qint64 zeikin = 0;   // 消費税額
    qint64 goukei = 0;   // 税込
};

// One rate row from its sum and the rate in percent.
//   outer tax: tax = round(sum × rate / 100); 本体 = sum; 税込 = sum + tax
//   inner tax: tax = round(sum × rate / (100 + rate)); 本体 = sum − tax; 税込 = sum
RowTotals rowTotals(qint64 sum, const ExactNumber& rate, TaxMode taxMode, Rounding rounding);

// Date thresholds on the slip date number (yyyymmdd as a whole number; nothing when the date
// does not read as a number).
bool isTwoRateEra(std::optional<qint64> dateNumber);            // from 20191001
bool offersMenzeiKeika(std::optional<qint64> dateNumber);       // below 20310931
// The transitional percentage: 80 from 20231001, 70 from 20261001, 50 from 20281001, 30 from
// 20301001 to 20310930; 0 outside 20231001 … 20310930.
int transitionalPercent(std::optional<qint64> dateNumber);
// The transitional amount: round(pct × totalTax / 100) by the rounding mode.
qint64 transitionalAmount(int pct, const ExactNumber& totalTax, Rounding rounding);

} // namespace ksrapo::tax
