/*
 * Converts between JSON and the slip for the command-line tool. Input is parsed, then validated
 * key by key against fixed key lists and ranges. Only after that is it typed into a SlipDocument
 * field by field, through the same setters and reactions a user's edit triggers, with product
 * numbers resolved through a ProductPicker over the register under the data root. On the way out,
 * slipState reads back every field, line, caption, colour and visibility the window would show,
 * plus compliance gaps and the collected messages. messagesJson and hasErrorMessage turn the
 * prompts of a run into the report and the exit status.
 */
#include "SlipJson.h"
#include "slip/QualifiedInvoice.h"
#include "slip/SlipGlossary.h"

#include "common/Folders.h"
#include "products/ProductPicker.h"
#include "products/core/ProductRegister.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace ksrapo::cli {

namespace {

using F = SlipField;

// The only keys allowed at the top level; checkKeys rejects any other key, so a misspelt key fails
// validation instead of being silently ignored.
const QStringList kTopKeys = {"settings", "OptionZ", "OptionEx", "TextDay", "ComboDenpyou", "TextUserNo",
                              "Text1", "ComboKeisyou", "TextMss", "lines"};
const QStringList kSettingsKeys = {"TextdZei", "ComboZHashiSuu", "CheckNotRTax", "CheckNotZei",
                                   "CheckMenzeiKeika"};
const QStringList kLineKeys = {"product", "TextHinmei", "CheckZei", "TextSuu", "TextTanka", "TextKingaku", "TextBikou"};

// A whole number in [lo, hi], given as a JSON number or as a string holding one.
bool wholeIn(const QJsonValue& v, int lo, int hi, int* out = nullptr)
{
    // A string goes through toInt, so "1.0" or "1e0" is rejected while the JSON number 1.0 is
    // accepted; for example "2" with range 0 to 2 yields 2, and the number 1.5 passes the range
    // test but fails the truncation test.
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toInt(&ok);
        if (!ok)
            return false;
    } else {
        return false;
    }
    // The range first: a number far outside it (or NaN) has no whole-number value to compare.
    if (!(d >= lo && d <= hi) || d != std::trunc(d))
        return false;
    if (out)
        *out = int(d);
    return true;
}

bool checkKeys(const QJsonObject& o, const QStringList& allowed, const QString& where, QString& error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!allowed.contains(it.key())) {
            error = QStringLiteral("unknown key \"%1\"%2").arg(it.key(), where);
            return false;
        }
    }
    return true;
}

// An absent key passes; a present key holding anything but a string, including null, fails.
bool checkText(const QJsonObject& o, const QString& key, const QString& where, QString& error)
{
    if (o.contains(key) && !o.value(key).isString()) {
        error = QStringLiteral("\"%1\"%2 must be a string").arg(key, where);
        return false;
    }
    return true;
}

bool checkWhole(const QJsonObject& o, const QString& key, int lo, int hi, const QString& where, QString& error)
{
    if (o.contains(key) && !wholeIn(o.value(key), lo, hi)) {
        error = QStringLiteral("\"%1\"%2 must be a whole number from %3 to %4").arg(key, where).arg(lo).arg(hi);
        return false;
    }
    return true;
}

// The length is checked before the elements, so an overlong array is reported as such even when it
// also holds non-strings.
bool checkTextArray(const QJsonObject& o, const QString& key, int max, const QString& where, QString& error)
{
    if (!o.contains(key))
        return true;
    const QJsonValue v = o.value(key);
    if (!v.isArray() || v.toArray().size() > max) {
        error = QStringLiteral("\"%1\"%2 must be an array of at most %3 strings").arg(key, where).arg(max);
        return false;
    }
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) {
            error = QStringLiteral("\"%1\"%2 must hold strings only").arg(key, where);
            return false;
        }
    }
    return true;
}

// Only used on values validateSlipInput has already accepted, all within a far narrower range; a
// value outside ±1000000 would leave n at 0.
int whole(const QJsonValue& v)
{
    int n = 0;
    wholeIn(v, -1000000, 1000000, &n);
    return n;
}

QJsonArray texts(const SlipDocument& doc, F f)
{
    QJsonArray a;
    for (int i = 0; i < SlipDocument::count(f); ++i)
        a.append(doc.text(f, i));
    return a;
}

// Only the exact text "1" counts as set; an empty or any other text gives 0.
int flag(const SlipDocument& doc, F f, int i = 0)
{
    return doc.text(f, i) == QLatin1String("1") ? 1 : 0;
}

} // namespace

bool parseSlipInput(const QByteArray& bytes, QJsonObject& input, QString& error)
{
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError) {
        error = QStringLiteral("the slip input is not valid JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset);
        return false;
    }
    if (!d.isObject()) {
        error = QStringLiteral("the slip input must be a JSON object");
        return false;
    }
    input = d.object();
    return true;
}

// The checks run in a fixed order (top keys, settings block, options, single texts, Text1, lines),
// and the first failure sets error and returns, so only one problem is reported per call.
bool validateSlipInput(const QJsonObject& in, QString& error)
{
    const QString top;
    if (!checkKeys(in, kTopKeys, top, error))
        return false;
    if (in.contains(QLatin1String("settings"))) {
        const QJsonValue sv = in.value(QLatin1String("settings"));
        if (!sv.isObject()) {
            error = QStringLiteral("\"settings\" must be an object");
            return false;
        }
        const QJsonObject s = sv.toObject();
        const QString where = QStringLiteral(" in \"settings\"");
        if (!checkKeys(s, kSettingsKeys, where, error) || !checkTextArray(s, "TextdZei", 2, where, error)
            || !checkWhole(s, "ComboZHashiSuu", 0, 2, where, error) || !checkWhole(s, "CheckNotRTax", 0, 1, where, error)
            || !checkWhole(s, "CheckNotZei", 0, 1, where, error)
            || !checkWhole(s, "CheckMenzeiKeika", 0, 1, where, error))
            return false;
    }
    if (!checkWhole(in, "OptionZ", 0, 1, top, error) || !checkWhole(in, "OptionEx", 0, 2, top, error))
        return false;
    for (const char* key : {"TextDay", "ComboDenpyou", "TextUserNo", "ComboKeisyou", "TextMss"})
        if (!checkText(in, QLatin1String(key), top, error))
            return false;
    if (!checkTextArray(in, "Text1", 11, top, error))
        return false;
    if (in.contains(QLatin1String("lines"))) {
        const QJsonValue lv = in.value(QLatin1String("lines"));
        // The array is capped at the slip's line count; the message text states that count as 28.
        if (!lv.isArray() || lv.toArray().size() > SlipDocument::kLines) {
            error = QStringLiteral("\"lines\" must be an array of at most 28 objects");
            return false;
        }
        const QJsonArray lines = lv.toArray();
        for (int i = 0; i < lines.size(); ++i) {
            const QString where = QStringLiteral(" in line %1").arg(i);
            if (!lines.at(i).isObject()) {
                error = QStringLiteral("line %1 must be an object").arg(i);
                return false;
            }
            const QJsonObject line = lines.at(i).toObject();
            if (!checkKeys(line, kLineKeys, where, error) || !checkWhole(line, "CheckZei", 0, 1, where, error))
                return false;
            for (const char* key : {"product", "TextHinmei", "TextSuu", "TextTanka", "TextKingaku", "TextBikou"})
                if (!checkText(line, QLatin1String(key), where, error))
                    return false;
        }
    }
    return true;
}

// Validation runs before any setter, so an invalid input leaves doc untouched, and every later
// whole() and toObject() works on values already checked.
bool applySlipInput(const QJsonObject& in, SlipDocument& doc, QString& error, bool omitProductNumber)
{
    if (!validateSlipInput(in, error))
        return false;
    auto str = [](const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); };
    auto has = [](const QJsonObject& o, const char* key) { return o.contains(QLatin1String(key)); };

    if (has(in, "OptionZ"))
        doc.setTaxMode(SlipDocument::TaxMode(whole(in.value(QLatin1String("OptionZ")))));
    if (has(in, "settings")) {
        const QJsonObject s = in.value(QLatin1String("settings")).toObject();
        // An absent TextdZei gives an empty array here, so no rate is written; the same holds for
        // Text1 below.
        const QJsonArray rates = s.value(QLatin1String("TextdZei")).toArray();
        for (int k = 0; k < rates.size(); ++k)
            doc.setText(F::TextdZei, k, rates.at(k).toString());
        if (has(s, "ComboZHashiSuu"))
            doc.setRoundingMode(tax::Rounding(whole(s.value(QLatin1String("ComboZHashiSuu")))));
        if (has(s, "CheckNotRTax"))
            doc.setNotRTax(whole(s.value(QLatin1String("CheckNotRTax"))) == 1);
        if (has(s, "CheckNotZei"))
            doc.setNotZei(whole(s.value(QLatin1String("CheckNotZei"))) == 1);
        if (has(s, "CheckMenzeiKeika"))
            doc.setMenzeiKeika(whole(s.value(QLatin1String("CheckMenzeiKeika"))) == 1);
    }
    if (has(in, "OptionEx"))
        doc.setLayout(whole(in.value(QLatin1String("OptionEx"))));
    if (has(in, "TextDay"))
        doc.setText(F::TextDay, str(in, "TextDay"));
    if (has(in, "ComboDenpyou"))
        doc.setText(F::ComboDenpyou, str(in, "ComboDenpyou"));
    if (has(in, "TextUserNo"))
        doc.setText(F::TextUserNo, str(in, "TextUserNo"));
    const QJsonArray text1 = in.value(QLatin1String("Text1")).toArray();
    for (int k = 0; k < text1.size(); ++k)
        doc.setText(F::Text1, k, text1.at(k).toString());
    if (has(in, "ComboKeisyou"))
        doc.setText(F::ComboKeisyou, str(in, "ComboKeisyou"));
    if (has(in, "TextMss"))
        doc.setText(F::TextMss, str(in, "TextMss"));

    // A product number is typed into the name box and the box is left, as the user picks by number;
    // the register is read once, when the first line asks for it.
    std::unique_ptr<ProductRegister> products;
    // Declared after the register it is given, so it is destroyed first when the function returns.
    std::unique_ptr<ProductPicker> picker;
    const QJsonArray lines = in.value(QLatin1String("lines")).toArray();
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject line = lines.at(i).toObject();
        if (has(line, "product")) {
            if (!picker) {
                // The register and picker are built only when some line carries "product"; an
                // input without products never reads the register folder.
                products = std::make_unique<ProductRegister>(productRegisterFolder(locateDataRoot()));
                picker = std::make_unique<ProductPicker>(doc, *products, doc.prompter());
                picker->setOmitNumber(omitProductNumber);
            }
            doc.setText(F::TextHinmei, i, str(line, "product"));
            // Leaving the name box triggers the pick by number. A TextHinmei key on the same line
            // is applied afterwards and so overrides the picked name, and the later keys can
            // likewise override any other fields the pick fills.
            picker->nameLeft(i);
        }
        if (has(line, "TextHinmei"))
            doc.setText(F::TextHinmei, i, str(line, "TextHinmei"));
        if (has(line, "CheckZei"))
            doc.setReducedRate(i, whole(line.value(QLatin1String("CheckZei"))) == 1);
        if (has(line, "TextSuu"))
            doc.setText(F::TextSuu, i, str(line, "TextSuu"));
        if (has(line, "TextTanka"))
            doc.setText(F::TextTanka, i, str(line, "TextTanka"));
        if (has(line, "TextKingaku")) {
            doc.setText(F::TextKingaku, i, str(line, "TextKingaku"));
            // Setting the amount alone does not trigger the slip's reaction to a typed amount; the
            // key-release call does, as after a user's keystroke.
            doc.kingakuKeyReleased(i);
        }
        if (has(line, "TextBikou"))
            doc.setText(F::TextBikou, i, str(line, "TextBikou"));
    }
    return true;
}

QJsonArray messagesJson(const QList<Prompt>& prompts)
{
    QJsonArray messages;
    for (const Prompt& p : prompts)
        messages.append(messageJson(p));
    return messages;
}

QJsonObject messageJson(const Prompt& p)
{
    QString text = p.text;
    // Windows line breaks become "\n" so the report has one line-break form.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QJsonObject{{"title", p.title}, {"text", text}, {"icon", promptIconName(p.icon)}};
}

// Information and question prompts do not count; a single exclamation or critical prompt is enough
// to return true.
bool hasErrorMessage(const QList<Prompt>& messages)
{
    for (const Prompt& p : messages)
        if (p.icon == PromptIcon::Exclamation || p.icon == PromptIcon::Critical)
            return true;
    return false;
}

QJsonObject slipState(const SlipDocument& doc, const QList<Prompt>& messages)
{
    QJsonObject o;
    o.insert("ComboDenpyou", doc.text(F::ComboDenpyou));
    o.insert("TextUserNo", doc.text(F::TextUserNo));
    o.insert("TextDay", doc.text(F::TextDay));
    o.insert("Text1", texts(doc, F::Text1));
    o.insert("ComboKeisyou", doc.text(F::ComboKeisyou));
    o.insert("TextMss", doc.text(F::TextMss));
    // Tax mode and rounding are written as their enum values, the same numbers the input's OptionZ
    // and ComboZHashiSuu accept.
    o.insert("OptionZ", int(doc.taxMode()));
    o.insert("OptionEx", doc.layout());
    o.insert("SlipZei", texts(doc, F::SlipZei));
    o.insert("TextdZei", texts(doc, F::TextdZei));
    o.insert("ComboZHashiSuu", int(doc.roundingMode()));
    o.insert("CheckNotRTax", flag(doc, F::CheckNotRTax));
    o.insert("CheckNotZei", flag(doc, F::CheckNotZei));
    o.insert("CheckMenzeiKeika", flag(doc, F::CheckMenzeiKeika));

    QJsonArray lines;
    // All lines are written whether shown or not; "visible" tells which ones the window would
    // show.
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        lines.append(QJsonObject{
            {"TextHinmei", doc.text(F::TextHinmei, i)},
            {"TextSuu", doc.text(F::TextSuu, i)},
            {"TextTanka", doc.text(F::TextTanka, i)},
            {"TextKingaku", doc.text(F::TextKingaku, i)},
            {"TextBikou", doc.text(F::TextBikou, i)},
            {"CheckZei", doc.markInEffect(i) ? 1 : 0},
            {"CheckZeiVisible", doc.visible(F::CheckZei, i)},
            {"visible", doc.lineVisible(i)},
        });
    }
    o.insert("lines", lines);
    o.insert("LabelShoukei", texts(doc, F::LabelShoukei));
    o.insert("LabelZeikin", texts(doc, F::LabelZeikin));
    o.insert("LabelGoukei", texts(doc, F::LabelGoukei));

    QJsonObject captions;
    // Only caption indices that exist on the slip are written, keyed by their index as a string,
    // so the object can have gaps between keys.
    for (int q = 0; q < SlipDocument::count(F::LabelQ); ++q)
        if (SlipDocument::exists(F::LabelQ, q))
            captions.insert(QString::number(q), doc.text(F::LabelQ, q));
    o.insert("LabelQ", captions);
    o.insert("LabelMenzeiKeika", texts(doc, F::LabelMenzeiKeika));
    QJsonObject colors;
    // Colours are keyed by control name, and only for the standard-rate and reduced-rate rows.
    for (int q : {caption::StandardRow, caption::ReducedRow})
        colors.insert(SlipDocument::controlName(F::LabelQ, q), doc.color(F::LabelQ, q));
    o.insert("colors", colors);

    QJsonObject visible;
    for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei})
        for (int r = 0; r < SlipDocument::kRows; ++r)
            visible.insert(SlipDocument::controlName(f, r), doc.visible(f, r));
    for (int q : {caption::ReducedRateNote, caption::StandardRow, caption::ReducedRow})
        visible.insert(SlipDocument::controlName(F::LabelQ, q), doc.visible(F::LabelQ, q));
    // Of the LabelMenzeiKeika captions, only entries 0 and 2 have their visibility reported.
    for (int m : {0, 2})
        visible.insert(SlipDocument::controlName(F::LabelMenzeiKeika, m), doc.visible(F::LabelMenzeiKeika, m));
    visible.insert("CheckMenzeiKeika", doc.visible(F::CheckMenzeiKeika));
    visible.insert("CommanddZei", doc.visible(F::CommanddZei));
    o.insert("visible", visible);

    // What a qualified invoice would lack if the slip were printed now.
    QJsonArray gaps;
    for (const ComplianceGap& gap : slipComplianceGaps(doc))
        gaps.append(QJsonObject{{"what", gap.what}, {"field", gap.field}});
    o.insert("compliance", gaps);
    // The gentle note on the registration number that the slip page shows.
    o.insert("registrationNote", slipRegistrationNote(doc));

    o.insert("messages", messagesJson(messages));
    return o;
}

} // namespace ksrapo::cli
