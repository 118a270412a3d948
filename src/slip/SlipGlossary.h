#pragma once
// The words of the slip, for the page, the print, the files and the command-line tool.
//
// The fields bear the romanised Japanese names of the controls that show them
// (SlipDocument::Field). What each holds:
//
//   ComboDenpyou   伝票   the slip's title (納品書, 請求書, 領収証, 納品・請求書 …)
//   TextUserNo     伝票No the slip number, eight digits
//   TextDay        日付   the slip date, yyyy/MM/dd
//   Text1(0..4)    納品先 the customer: postal code, two address lines, name, telephone
//   ComboKeisyou   敬称   the honorific after the customer's name (様, 御中 …)
//   Text1(5..10)   納品元 the supplier: postal code and address, two more lines, name,
//                         telephone, and a free line (bank account …)
//   TextMss        メッセージ the message under the totals, with line breaks
//   Line i (0..27):
//     TextHinmei   品名   product name
//     CheckZei     軽減   reduced-rate mark ("1": the line is taxed at the reduced rate)
//     TextSuu      数量   quantity
//     TextTanka    単価   unit price
//     TextKingaku  金額   amount (quantity × unit price, or typed)
//     TextBikou    備考   remark
//   Rate rows r: 0 the standard rate, 1 the reduced rate, 2 the total of both
//     LabelShoukei 本体   the amount without tax
//     LabelZeikin  消費税額 the tax
//     LabelGoukei  税込   the amount with tax
//   SlipZei(k)     the rates in force for this slip (k: 0 standard, 1 reduced);
//   TextdZei(k)    the set rates of the settings panel
//   OptionZ        外税 (tax added, 0) or 内税 (tax included, 1)
//   OptionEx       the layout: 0 seven lines on half a sheet, 1 28 lines, 2 seven lines on a third
//   LabelMenzeiKeika the line of the transitional measure for tax-exempt suppliers
namespace ksrapo {

// The rate rows of the totals block.
namespace rate_row {
inline constexpr int Standard = 0;  // 10%対象
inline constexpr int Reduced = 1;   // 8%対象※
inline constexpr int Total = 2;     // 合計
} // namespace rate_row

// The captions LabelQ(i) of the slip page (12 does not exist).
namespace caption {
inline constexpr int HinmeiHead = 0;       // 品名 — heading of the product-name column
inline constexpr int SuuHead = 1;          // 数量 — quantity
inline constexpr int TankaHead = 2;        // 単価 — unit price
inline constexpr int KingakuHead = 3;      // 金額 — amount
inline constexpr int BikouHead = 4;        // 備考 — remark
inline constexpr int TableEnd = 5;         // hidden marker at the right end of the line table
inline constexpr int ReducedRateNote = 6;  // ※軽減税率適用商品 — the legend of the ※ marks
inline constexpr int ZeikinHead = 7;       // 消費税額 — heading of the tax column
inline constexpr int ShoukeiHead = 8;      // 本体 — heading of the amount without tax
inline constexpr int GoukeiHead = 9;       // 税込 — heading of the amount with tax
inline constexpr int PostalMark = 10;      // 〒 before the customer's postal code
inline constexpr int SlipNoHead = 11;      // 伝票No before the slip number
inline constexpr int TaxNote = 13;         // 外税表示です / 内税表示です (printed only)
inline constexpr int StandardRow = 14;     // 10%対象 — caption of the standard-rate row
inline constexpr int ReducedRow = 15;      // 8%対象※ — caption of the reduced-rate row
inline constexpr int TotalRow = 16;        // 合計 — caption of the total row
// The caption of rate row r.
constexpr int ofRateRow(int r) { return StandardRow + r; }
} // namespace caption

} // namespace ksrapo
