#pragma once
// The JSON forms of the slip used by the command-line tool: the slip input (typed into a
// slip field by field, each through the same reaction as a user's edit) and the slip state
// (every field, visibility and colour the window would show, and the messages shown).
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ksrapo::cli {

// Parses the bytes of a slip input; false with a message for text that is not a JSON object.
bool parseSlipInput(const QByteArray& bytes, QJsonObject& input, QString& error);

// Checks the keys and value types of a slip input without touching a slip; false with a
// message naming the first offending key. Texts must be JSON strings; the options and the
// reduced-rate marks whole numbers in their range (a string holding one is accepted).
bool validateSlipInput(const QJsonObject& input, QString& error);

// Types a (valid) slip input into the slip, in this order: OptionZ; the settings TextdZei(0),
// TextdZei(1), ComboZHashiSuu, CheckNotRTax, CheckNotZei, CheckMenzeiKeika; OptionEx; TextDay;
// ComboDenpyou, TextUserNo, Text1(0) … Text1(10), ComboKeisyou, TextMss; then line by line
// TextHinmei, CheckZei, TextSuu, TextTanka, TextKingaku (when present, followed by its key
// release), TextBikou. Missing keys leave the fields as they are. Validates first and
// changes nothing when the input is invalid. A line's "product" is typed into TextHinmei and
// the box is left before the other keys of the line, so the product of that number is picked
// from the register under the data root (without its number in the name when omitProductNumber,
// the option Check1 of the settings).
bool applySlipInput(const QJsonObject& input, SlipDocument& doc, QString& error, bool omitProductNumber = false);

// The slip state: every key of the slip, the 28 lines, the captions LabelQ 0 to 16 that
// exist, the colours of LabelQ(14) and LabelQ(15), the visibility of the totals block and
// its companions, and the messages (title, text with "\n" line breaks, icon name).
QJsonObject slipState(const SlipDocument& doc, const QList<Prompt>& messages);
QJsonObject messageJson(const Prompt& prompt);
// Every message of a run, in order, as messageJson writes each.
QJsonArray messagesJson(const QList<Prompt>& prompts);

// True when one of the messages is a warning or an error (exclamation or critical icon):
// the tool then ends with exit status 1.
bool hasErrorMessage(const QList<Prompt>& messages);

} // namespace ksrapo::cli
