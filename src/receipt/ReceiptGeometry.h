#pragma once
// Where everything stands on the receipt window Form3: millimetres from the top-left corner
// of its client area. The window shows its controls there and the print reproduces them
// there (scaled by the zoom factor and shifted by the receipt origin), so both read these.
#include "printing/FormFonts.h"
#include "printing/Millimetres.h"
#include "printing/Seal.h"

#include <QString>
#include <array>

namespace ksrapo::receipt {

struct Place {
    double left;
    double top;
};

// Captions LabelQ(i); index 0 is the hidden label of the composed amount line, 5, 11, 12 and
// 13 do not exist.
struct Caption {
    bool exists;
    Place at;
    double points;
    const char16_t* text;
};
constexpr int kCaptions = 17;
inline const std::array<Caption, kCaptions> kLabelQ = {{
    {true, {0, 0}, 24, u""},                               // 0 the amount line (hidden)
    {true, {84.667, 27.517}, 14.25, u"領　収　証"},        // 1 title
    {true, {138.642, 35.983}, 9, u"日付"},                 // 2
    {true, {46.567, 86.783}, 9, u"但"},                    // 3
    {true, {46.567, 93.133}, 9, u"上記正に領収いたしました"},  // 4
    {false, {0, 0}, 9, u""},                               // 5
    {true, {27.517, 35.983}, 9, u"〒"},                    // 6
    {true, {73.025, 101.6}, 9, u"消費税額"},               // 7
    {true, {47.625, 101.6}, 9, u"本　 体"},                // 8
    {true, {94.192, 101.6}, 9, u"税　 込"},                // 9
    {true, {44.45, 71.173}, 24, u"★"},                    // 10
    {false, {0, 0}, 9, u""},                               // 11
    {false, {0, 0}, 9, u""},                               // 12
    {false, {0, 0}, 9, u""},                               // 13
    {true, {26.458, 105.833}, 9, u"10%対象"},              // 14 standard-rate row
    {true, {26.458, 111.125}, 9, u"8%対象※"},             // 15 reduced-rate row
    {true, {26.458, 116.417}, 9, u"合　 計"},              // 16
}};
constexpr int kTitleCaption = 1;
constexpr int kAmountLineCaption = 0;
constexpr int kStarCaption = 10;
constexpr int kShoukeiHead = 8;
constexpr int kZeikinHead = 7;
constexpr int kGoukeiHead = 9;
constexpr int kFirstRateRowCaption = 14;

// Customer block Text1(0..4) and supplier block Text1(5..10).
constexpr std::array<Place, 11> kText1 = {{
    {31.75, 35.983}, {27.517, 40.217}, {27.517, 44.45}, {27.517, 48.683}, {27.517, 55.033},
    {122.767, 98.425}, {122.767, 102.658}, {122.767, 106.892}, {122.767, 111.125}, {122.767, 116.417},
    {122.767, 120.65},
}};
constexpr Place kComboKeisyou = {80.433, 50.8};
constexpr Place kDate = {147.108, 35.983};       // Text2(5)
constexpr Place kAmountMark = {52.917, 69.85};   // Combo1(0)
constexpr Place kAmount = {67.733, 69.85};       // Text2(0)
constexpr Place kEndMark = {133.35, 69.85};      // Combo1(1)
constexpr double kEndMarkWidth = 15.081;
constexpr Place kNote = {50.8, 86.783};          // Text2(1)

// Totals LabelShoukei, LabelZeikin, LabelGoukei: column lefts and widths, row tops, height.
constexpr std::array<double, 3> kTotalsLeft = {47.625, 73.025, 94.192};
constexpr std::array<double, 3> kTotalsWidth = {23.548, 19.315, 23.548};
constexpr std::array<double, 3> kTotalsTop = {104.775, 110.067, 115.358};
constexpr double kTotalsHeight = 5.292;

// Ruled lines Line1(i): (x1, y1, x2, y2). Line1(0) shows on screen only.
struct Rule {
    double x1, y1, x2, y2;
};
constexpr int kRules = 11;
constexpr std::array<Rule, kRules> kLine1 = {{
    {25.4, 98.425, 117.74, 98.425},
    {25.4, 61.383, 97.367, 61.383},
    {136.525, 42.333, 174.625, 42.333},
    {42.333, 67.733, 150.283, 67.733},
    {42.333, 69.85, 150.283, 69.85},
    {42.333, 71.967, 150.283, 71.967},
    {42.333, 74.083, 150.283, 74.083},
    {42.333, 76.2, 150.283, 76.2},
    {42.333, 78.317, 150.283, 78.317},
    {42.333, 80.433, 150.283, 80.433},
    {42.333, 82.55, 150.283, 82.55},
}};

// The totals frame: from one millimetre left of the row captions and two above the column
// headings to one millimetre right of the 税込 column and the bottom of the total row.
constexpr double kFrameLeft = 26.458 - 1;                    // 25.458
constexpr double kFrameTop = 101.6 - 2;                      // 99.6
constexpr double kFrameRight = 94.192 + 23.548 + 1;          // 118.74
constexpr double kFrameBottom = 115.358 + kTotalsHeight;     // 120.65

// Fonts of the fields. Fields the window names no font for use a 9-point proportional
// Gothic, the Japanese user-interface face.
PrintFont captionFont(int i);  // LabelQ(i): ＭＳ ゴシック at the caption's size
PrintFont text1Font(int i);
PrintFont amountFont();        // Text2(0), Combo1(0), Combo1(1): ＭＳ ゴシック 24
PrintFont noteFont();          // Text2(1): ＭＳ Ｐ明朝 9
PrintFont dateFont();          // Text2(5)
PrintFont totalsFont();        // LabelShoukei(0): ＭＳ 明朝 9

// The supplier lines of the receipt for PlaceSeal (the same pitch as on the slip page).
SupplierLines receiptSupplierLines();

} // namespace ksrapo::receipt
