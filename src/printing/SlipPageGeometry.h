#pragma once
// Positions on the slip page, in millimetres from its top-left corner, in the 28-line
// layout. The window lays the page out with them and the print stands every element at the
// same place (plus its origin), so what the user sees is what is printed.
namespace ksrapo::slippage {

// The two 7-line layouts move everything below the lines up by this much.
constexpr double kSevenLineShift = -112.183;
constexpr double kHeight28 = 227.183;  // page height, 28 lines
constexpr double kHeight7 = 115.0;     // page height, 7 lines

// Detail lines: TextHinmei(0) top, the pitch from one line to the next, a line box's height.
constexpr double kLineTop = 44.45;
constexpr double kLinePitch = 5.2917;
constexpr double kLineHeight = 5.292;

// Below the lines.
constexpr double kRuleTop = 193.675;                             // Line1
constexpr double kTotalsHeadTop = 194.734;                       // LabelQ(6..9)
constexpr double kTotalsRowTop[3] = {197.909, 203.2, 208.492};   // LabelShoukei(j) …
constexpr double kRowCaptionTop[3] = {198.967, 204.259, 209.55}; // LabelQ(14), (15), (16)
constexpr double kTotalsRowHeight = 5.292;
constexpr double kShoukeiLeft = 66.675;
constexpr double kZeikinLeft = 92.075;
constexpr double kGoukeiLeft = 113.242;
constexpr double kGoukeiWidth = 23.548;
constexpr double kMenzeiTop = 215.001;   // LabelMenzeiKeika(0..3)
constexpr double kMessageTop = 220.134;  // Label3(0), TextMss
constexpr double kMessageHeight = 4.763; // TextMss while it does not have the focus

} // namespace ksrapo::slippage
