#pragma once
// Positions on the slip page, in millimetres from its top-left corner, in the 28-line
// layout. The window lays the page out with them and the print stands every element at the
// same place (plus its origin), so what the user sees is what is printed.
namespace ksrapo::slippage {

// The two 7-line layouts move everything below the lines up by this much.
constexpr double kSevenLineShift = -112.183;
constexpr double kHeight28 = 227.183;  // page height, 28 lines
constexpr double kHeight7 = 115.0;     // page height, 7 lines

// Header: the tops of its texts, and the lefts of the slip number, the title and the date.
constexpr double kHeaderTop = 2.117;
constexpr double kUserNoLeft = 23.283;
constexpr double kTitleLeft = 55.033;
constexpr double kDayLeft = 124.883;

// The title box and, on screen only, the line under the title's text: as long as the text
// (with a little room), at least kTitleUnderlineMinWidth (the place of an empty title) and
// never longer than the box.
constexpr double kTitleWidth = 62.0;
constexpr double kTitleUnderlineTop = 8.3;
constexpr double kTitleUnderlineMinWidth = 30.0;
constexpr double kTitleUnderlineRoom = 2.0;

// On screen only: the note on the supplier's registration number, between the header and the
// supplier lines. It starts at the supplier lines' left edge, or further left so that it ends
// inside the page, but never over the title's underline (kRegistrationNoteGap right of it).
constexpr double kRegistrationNoteTop = 6.5;
constexpr double kRegistrationNoteHeight = 3.9;
constexpr double kRegistrationNoteMinWidth = 54.0;
constexpr double kRegistrationNoteRightMargin = 3.0;
constexpr double kRegistrationNoteGap = 1.5;

// The left edge of the captions 伝票No and 〒, of the customer lines and of the line table.
constexpr double kBlockLeft = 12.7;

// Customer block: the postal code Text1(0) stands after the 〒 caption; the tops of
// Text1(0) … Text1(4). (The supplier block's lines are the seal's, in Seal.h.)
constexpr double kPostalLeft = 16.933;
constexpr double kCustomerTop[5] = {10.583, 14.817, 19.05, 23.283, 29.369};

// Line table: the left edges of the columns 品名, 数量, 単価, 金額, 備考 (their headings
// LabelQ(0..4) and their boxes), of the reduced-rate mark, the right end of the table (also
// the hidden marker LabelQ(5)) and the top of the headings.
constexpr double kColumnLeft[5] = {14.817, 64.558, 83.608, 104.775, 130.175};
constexpr double kMarkLeft = 59.267;
constexpr double kTableRight = 154.517;
constexpr double kHeadingTop = 38.894;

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
constexpr double kRowCaptionLeft = 45.508;     // LabelQ(14), (15), (16)
constexpr double kMenzeiCaptionLeft = 16.933;  // LabelMenzeiKeika(0)
constexpr double kMenzeiTop = 215.001;   // LabelMenzeiKeika(0..3)
constexpr double kMessageTop = 220.134;  // Label3(0), TextMss
constexpr double kMessageHeight = 4.763; // TextMss while it does not have the focus

} // namespace ksrapo::slippage
