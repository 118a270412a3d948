#pragma once
// Half-width to full-width conversion and the safety of names that become file names.
//
// Widening turns every half-width character that has a full-width form into it, as the
// Japanese system's wide conversion does on code page 932:
//   - the blank becomes the ideographic blank "　";
//   - ASCII letters, digits and signs become their full-width forms (A -> Ａ, / -> ／, ? -> ？),
//     except four signs that code page 932 widens by the JIS X 0208 reading of their byte:
//     "\" -> "￥" (the byte is the yen sign in Japanese text), "~" -> "￣" (overline),
//     '"' -> "”" and "'" -> "’";
//   - half-width katakana and signs become full-width ones, a following voiced or semi-voiced
//     mark composed into the kana when the composed kana exists in code page 932
//     (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ; ﾜﾞ stays ワ゛);
//   - everything else is kept.
// Every character widening produces is one that code page 932 holds, so a widened name can
// always be written.
#include <QString>

namespace ksrapo {

QString toFullWidth(const QString& text);

// The reverse: full-width ASCII forms, the ideographic blank, ￥ ” ’ ￣ and full-width
// katakana (voiced ones split into kana and mark) to their half-width forms.
QString toHalfWidth(const QString& text);

// The eleven characters that may not stand in a file name: the double quotation mark and
// \ / : , ; * ? < > |
bool isFileNameForbidden(QChar c);
bool containsFileNameForbidden(const QString& text);
// The text with every one of the eleven characters removed.
QString removeFileNameForbidden(const QString& text);

// The text without control characters (tab, BEL, ESC, DEL and the other C0 and C1 codes),
// which no file name should hold.
QString removeControlCharacters(const QString& text);

// The customer part of slip-file and export names: control characters dropped; "-" for a name
// left empty; the whole name widened when it holds one of the eleven characters; a remaining
// "\" as "￥"; every "，" as "、". "A/B商店" -> "Ａ／Ｂ商店", "山田，商店" -> "山田、商店". The
// seven characters that code page 932 stores in their full-width forms (Cp932Forms.h) take
// those forms, as the slip file stores the name: "カフェ〜" -> "カフェ～".
QString safeCustomerName(const QString& customerName);

// The six-character date part of a slip file name: the yymmdd form of the date text,
// "------" for an empty date. A text that is no date keeps its own characters less the
// eleven forbidden ones and control characters, padded on the right with "-" and cut to six,
// so that the slip number always stands at characters 8 to 15 of the name ("2024/13/45" ->
// "202413").
QString slipFileDatePart(const QString& dateText);

// The name of a slip file: date part (yymmdd, "------" when empty), "_", the eight-digit
// slip number as given, "_", the safe customer name; then every one of the eleven
// characters is removed from the whole name. slipNumber8 is the numeric reading of the
// slip number written with eight digits (formatSlipNumber).
// 2024/01/15, "00000012", 山田商店 -> 240115_00000012_山田商店
QString slipFileName(const QString& dateText, const QString& slipNumber8, const QString& customerName);

// The rule for product names, remarks and supplier-profile names: a text holding one of the
// eleven characters is widened as a whole, then a remaining "\" becomes "￥". A text without
// them is returned unchanged, half-width characters included; only the seven characters of
// Cp932Forms.h take their code page 932 forms.
QString makeNameFileSafe(const QString& text);

// True when the name can be used as one file name inside a folder without leaving it:
// not empty, not made of dots and blanks alone ("." and ".." above all), and without "/",
// "\" or NUL. Every name that comes from outside is checked with this before it is joined
// to a folder.
bool isSafeFileNameComponent(const QString& name);

} // namespace ksrapo
