#pragma once
// Line entry and editing rules of the slip page, free of widgets: the window calls these
// from its key and focus handlers and writes the result back through SlipDocument.
#include "slip/SlipDocument.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ksrapo::entry {

// ---- Cleaning of a field's text on every change ------------------------------------------
// Text1(0..10), TextBikou(i): every line break removed (CR LF, CR, and a line feed alone,
// which is how copied text ends its lines here).
// TextSuu, TextTanka, TextKingaku, LabelShoukei, LabelZeikin, LabelGoukei: the same, then
// every comma "," or "，" removed (*commaRemoved is set, the caret then goes to the end of
// the text).
// Every other field (TextMss, TextHinmei, …) is returned unchanged: the message keeps its
// line breaks, and the product name is cleaned only when it loses the focus
// (removeLineBreaks).
QString cleanFieldText(SlipField field, const QString& text, bool* commaRemoved = nullptr);
bool isNumericColumn(SlipField field);      // the six fields that also lose commas
QString removeLineBreaks(const QString& text);  // CR LF pairs, then lone CRs and LFs

// ---- Slip number arrows --------------------------------------------------------------------
// Down arrow: delta +1, Up arrow: delta −1. The new number is the numeric reading of the
// current text + delta, written with 8 digits ("00000001"); a result below 1 becomes
// "00000000". Fractions are rounded half to even first.
QString stepSlipNumber(const QString& current, int delta);
// A number written with at least 8 digits and leading zeros ("00000012"; negative numbers
// get their "-" before the digits).
QString eightDigits(qint64 value);

// ---- Dates -------------------------------------------------------------------------------
QString formatSlipDate(const QDate& date);  // yyyy/MM/dd

// Converts a date text the way the date box understands it. Accepted (blanks around the
// parts ignored, full-width digits and "／" allowed):
//   * year, month and day joined by "/", "-" or "." — 2024/1/5, 2024-01-05, 2024.1.5;
//     a two-digit year means 20yy (24/1/5 → 2024/01/05);
//   * eight digits yyyymmdd — 20240105;
//   * month and day only, "/"-joined — 1/5 → that day in the year of `today`.
// The day must exist in that month (2023/2/29 is not a date). Anything else gives nothing.
std::optional<QDate> parseSlipDate(const QString& text, const QDate& today = QDate::currentDate());

// Up/Down in TextDay: one day earlier/later (days −1/+1), or with Shift, Ctrl or Alt one
// month earlier/later (months −1/+1), the day of the month kept or clamped to the last day
// of the target month (2024/01/31 + 1 month → 2024/02/29). The result is yyyy/MM/dd; when
// the text does not read as a date the result is nothing (the key does nothing).
std::optional<QString> stepDay(const QString& textDay, int days);
std::optional<QString> stepMonth(const QString& textDay, int months);

// Leaving TextDay: a text that reads as a date is rewritten as yyyy/MM/dd; anything else,
// the empty text included, becomes today's date.
QString normaliseDateOnLeave(const QString& textDay, const QDate& today = QDate::currentDate());

// Settles TextDay as leaving the box does. Saving, printing, numbering and the exports call it
// first: the toolbar buttons do not take the focus, so a date can still be as it was typed
// ("20240105", "2024/2/30"), and a file name must carry the yymmdd of a real date.
void settleSlipDate(SlipDocument& doc, const QDate& today = QDate::currentDate());

// Settles every box that leaving it would settle, for the same reason: TextDay as above, and
// each product name TextHinmei(i) loses its line breaks (a name typed or pasted as "りんご\n"
// is saved, printed and exported as "りんご"). A name without line breaks is not touched.
void settleTypedBoxes(SlipDocument& doc, const QDate& today = QDate::currentDate());

// ---- Enter chain ---------------------------------------------------------------------------
// The field that receives the focus when Enter is pressed in `from` (layout is the OptionEx
// code: the last line is 27 in the 28-line layout, else 6). Fields outside the chain
// (TextMss, where Enter starts a new line, and every other field) give nothing.
std::optional<SlipFieldRef> nextOnEnter(const SlipFieldRef& from, int layout);

} // namespace ksrapo::entry
