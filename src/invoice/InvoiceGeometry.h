#pragma once
// Where everything stands on the invoice window Form2: millimetres from the top-left corner
// of its client area. The window shows its controls there and the print reproduces them at
// the same places shifted by the invoice origin, so both read these.
#include "printing/FormFonts.h"
#include "printing/Millimetres.h"
#include "printing/PrintSurface.h"
#include "printing/Seal.h"

#include <array>

namespace ksrapo::invoice {

struct Place {
    double left;
    double top;
};

constexpr double kWindowWidth = 193.15;
constexpr double kWindowHeight = 162.19;
constexpr Place kPaper = {14.82, 14.82};
constexpr double kPaperWidth = 163.25;
constexpr double kPaperHeight = 143.14;
constexpr double kShadowOffset = 2.11;
// The dark top bar holds the buttons with their captions and ends just above the paper.
constexpr double kTopBarHeight = 14.3;

// LabelQ(i): 4 is an invisible marker, 11 to 13 do not exist.
struct Caption {
    bool exists;
    Place at;
};
constexpr int kCaptions = 17;
inline constexpr std::array<Caption, kCaptions> kLabelQ = {{
    {true, {27.52, 64.29}},   // 0 繰越額
    {true, {61.38, 64.29}},   // 1 今回お買上額(税込)
    {true, {97.37, 64.29}},   // 2 (うち消費税)
    {true, {129.12, 64.29}},  // 3 今回ご請求額
    {true, {169.33, 63.50}},  // 4 marker: its left + 19 is the right edge of every frame
    {true, {137.58, 27.52}},  // 5 締分
    {true, {27.52, 25.40}},   // 6 〒
    {true, {103.72, 79.38}},  // 7 消費税額
    {true, {78.32, 79.38}},   // 8 本　 体
    {true, {124.88, 79.38}},  // 9 税　 込
    {true, {76.99, 103.72}},  // 10 reduced-rate note
    {false, {0, 0}},
    {false, {0, 0}},
    {false, {0, 0}},
    {true, {57.15, 83.61}},   // 14 rate row 0
    {true, {57.15, 88.90}},   // 15 rate row 1
    {true, {57.15, 94.19}},   // 16 合　 計
}};
constexpr int kMonthCaption = 5;
constexpr int kPostalCaption = 6;
constexpr int kZeikinHead = 7;
constexpr int kShoukeiHead = 8;
constexpr int kGoukeiHead = 9;
constexpr int kNoteCaption = 10;
constexpr double kNotePrintTop = 100.5;
constexpr double kFrameRightFromMarker = 19;

constexpr Place kTitle = {114.30, 16.93};   // TextDenpyou
constexpr Place kMonth = {114.30, 25.40};   // Combo1(0)
// The closing period's dates, right of "締分" on its line (in a smaller size, lowered to stand
// on the same line), clear of the page number above and of the supplier block below.
constexpr Place kPeriod = {146.00, 27.92};
constexpr std::array<Place, 11> kText1 = {{
    {31.75, 25.40}, {27.52, 29.63}, {27.52, 33.87}, {27.52, 38.10}, {27.52, 44.45},
    {114.30, 33.87}, {114.30, 38.10}, {114.30, 42.33}, {114.30, 46.57}, {114.30, 51.86}, {114.30, 56.09},
}};
constexpr Place kKeisyou = {80.43, 40.22};  // ComboKeisyou
constexpr Place kBand = {23.28, 63.50};     // Label5
constexpr double kBandWidth = 146.31;
constexpr double kBandHeight = 4.50;
constexpr Place kReceiptButton = {156.63, 63.76};
constexpr std::array<double, 4> kText2Left = {25.40, 61.38, 97.37, 129.12};
constexpr double kText2Top = 69.85;
constexpr double kRuleLeft = 23.28;         // Line1
constexpr double kRuleRight = 169.33;
constexpr double kRuleTop = 76.20;
constexpr std::array<double, 3> kTotalsLeft = {78.32, 103.72, 124.88};
constexpr std::array<double, 3> kTotalsWidth = {23.55, 19.31, 23.55};
constexpr std::array<double, 3> kTotalsTop = {82.55, 87.84, 93.13};
constexpr double kTotalsHeight = 5.29;
constexpr Place kGrid = {23.28, 106.89};
constexpr double kGridWidth = 146.31;
constexpr double kGridHeight = 36.25;
constexpr Place kMessageLabel = {16.93, 146.05};  // Label3
constexpr Place kMessage = {31.75, 146.05};       // TextMss

// Fonts of the fields.
PrintFont captionFont();        // LabelQ(0): the face and size every caption prints in
PrintFont titleFont();          // TextDenpyou: ＭＳ ゴシック 14.25
PrintFont monthFont();          // Combo1(0)
PrintFont periodFont();         // the closing period's dates
PrintFont text1Font(int i);     // Text1(3) ＭＳ Ｐ明朝 11.25, Text1(8) ＭＳ Ｐゴシック 11.25
PrintFont amountFont();         // Text2(0): ＭＳ 明朝 9
PrintFont totalsFont();         // LabelShoukei(0)
PrintFont messageFont();        // TextMss: ＭＳ Ｐ明朝 9
PrintFont measureFont();        // LabelHinmeiBuff: ＭＳ 明朝 9

// The supplier lines Text1(5..9) of the invoice window for PlaceSeal.
SupplierLines invoiceSupplierLines();

} // namespace ksrapo::invoice
