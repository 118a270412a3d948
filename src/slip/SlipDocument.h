#pragma once
// The slip being edited: every field of the slip page as text, with the visibility and the
// caption colours that the totals engine changes, the rates in force for the slip
// (SlipZei) and the flag LoadingSlip.
//
// The fields bear the names of the controls that show them (TextSuu(3), LabelGoukei(2) …)
// and are addressed uniformly by (Field, index). Setting a field runs exactly what a user's
// edit of that control runs: the cleaning of numeric and single-line fields, the line amount,
// the recalculation of the totals, the date rules … so the window, the slip file reader, the
// settings reader and the command-line tool all just set fields. Reactions may nest; the
// final state is that of one complete run.
//
// Binding rules for the window:
//   * a user edit calls setText(field, index, widgetText) (or the typed setter);
//   * changed(field, index) tells the window to show text(field, index) again — it is emitted
//     after the value is stored and before the reactions run, and also when the model cleaned
//     the text the widget sent (so "1,000" typed comes back as "1000");
//   * caretToEnd(field, index) follows a cleaning that removed a comma;
//   * visibilityChanged / colorChanged likewise; layoutApplied(layout) after the model part of
//     LayoutForSlipSize, so that the window moves the page parts and resizes the page.
// Setting a field to the text it already holds does nothing and emits nothing.
//
// Message boxes (the two digit warnings and the rate question) go through the Prompter given
// to the document; without one the warnings are dropped and the question counts as "No".
#include "common/Numeric.h"
#include "slip/TaxEngine.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

namespace ksrapo {

class Prompter;

class SlipDocument : public QObject {
    Q_OBJECT
public:
    // Field names and the number of indexes of each (see count()).
    enum class Field {
        // Header
        ComboDenpyou,      // slip title (free text)
        TextUserNo,        // slip number
        TextDay,           // slip date yyyy/MM/dd
        // Customer block 0..4 and supplier block 5..10
        Text1,             // index 0..10
        ComboKeisyou,      // honorific (free text)
        TextMss,           // message; kept exactly as given, line breaks included (the slip file
                           // writes CR LF pairs as "<CRLF>", so the window hands over CR LF)
        // Detail lines, index 0..27
        TextHinmei,
        TextSuu,
        TextTanka,
        TextKingaku,
        TextBikou,
        CheckZei,          // "1" reduced rate, "0" standard rate
        LabelGNo,          // line number caption "1".."28" (read only in practice)
        // Totals block, row index 0 standard rate, 1 reduced rate, 2 total
        LabelShoukei,
        LabelZeikin,
        LabelGoukei,
        // Captions of the slip page, index 0..16 (12 does not exist)
        LabelQ,
        // Transitional-measure line, index 0..3
        LabelMenzeiKeika,
        // Tax and layout options
        OptionZ,           // index 0 外税, 1 内税: "1" for the one that is on, "0" for the other
        OptionEx,          // index 0..2 the layouts, "1" for the one that is on
        ComboZHashiSuu,    // rounding mode as list index text "0" 切り捨て, "1" 四捨五入, "2" 切り上げ
        TextdZei,          // set rates, index 0 standard, 1 reduced
        SlipZei,           // rates in force for this slip, index 0, 1 (no reaction of its own)
        CheckNotRTax,      // "0"/"1"
        CheckNotZei,       // "0"/"1"
        CheckMenzeiKeika,  // "0"/"1"
        LoadingSlip,       // "0"/"1": set while a slip file is read
        // Controls that only have a visibility here (their text is always empty)
        CommanddZei,       // 既定の税率に戻す
        Image1,            // picture buttons; only 21 (計算 of the open panel) and 26 (receipt) exist
    };
    Q_ENUM(Field)

    static constexpr int kLines = 28;
    static constexpr int kRows = 3;

    // Layout codes of OptionEx.
    enum Layout { HalfSheet7 = 0, FullSheet28 = 1, ThirdSheet7 = 2 };
    // The lines a layout holds: all 28, or lines 1 to 7 in the two 7-line layouts. Lines past
    // these are hidden, emptied and out of the totals.
    static constexpr int kShortLayoutLines = 7;
    static constexpr int linesOf(int layout) { return layout == FullSheet28 ? kLines : kShortLayoutLines; }
    // Tax modes of OptionZ (the index of the button that is on).
    using TaxMode = tax::TaxMode;
    static constexpr TaxMode OuterTax = TaxMode::Outer;
    static constexpr TaxMode InnerTax = TaxMode::Inner;

    // Picture-button indexes of Image1 that the document shows and hides.
    static constexpr int kOpenPanelCalcButton = 21;
    static constexpr int kReceiptButton = 26;

    // Colours: red in the lowest byte.
    static constexpr int kBlack = 0;
    static constexpr int kRed = 255;

    explicit SlipDocument(Prompter* prompter = nullptr, QObject* parent = nullptr);

    Prompter* prompter() const { return m_prompter; }
    void setPrompter(Prompter* p) { m_prompter = p; }

    // ---- Uniform addressing -------------------------------------------------------------
    static int count(Field f);                       // number of indexes (1 for single fields)
    static bool exists(Field f, int index);          // e.g. LabelQ(12) and Image1(0) do not
    static QString fieldName(Field f);               // "TextSuu"
    static std::optional<Field> fieldFromName(const QString& name);
    static QString controlName(Field f, int index);  // "TextSuu(3)", or "TextDay" for single fields
    // Characters a user may type into the field (0 = no limit). Texts set by the program
    // are never cut.
    static int maxTypedLength(Field f);

    QString text(Field f, int index = 0) const;
    // Sets the field as a user's edit would: cleaning, then the reactions of the field.
    // Fields without a text (CommanddZei, Image1) and indexes that do not exist are ignored.
    // Option buttons (OptionZ, OptionEx) are switched on with "1"; "0" is ignored, since an
    // option is switched off only by switching on another one. Check boxes store "1" when
    // the text reads as 1, else "0"; a reduced-rate mark stays "0" while the slip does not
    // use the reduced rate (see reducedRateInUse), except while LoadingSlip is set.
    // ComboZHashiSuu accepts "0", "1" and "2" only.
    void setText(Field f, int index, const QString& value);
    void setText(Field f, const QString& value) { setText(f, 0, value); }

    bool visible(Field f, int index = 0) const;
    int color(Field f, int index = 0) const;  // caption colour; kBlack for everything but LabelQ

    // ---- Typed conveniences (all go through setText) -------------------------------------
    QString line(Field f, int i) const { return text(f, i); }
    bool lineVisible(int i) const;               // the five boxes, ▼ button and number of line i
    bool reducedRate(int i) const { return text(Field::CheckZei, i) == QLatin1String("1"); }
    // The mark of line i as it counts for the file, the print and the exports: a mark kept
    // while the slip date lies before the two-rate era (hidden, see ApplySlipDate) is off.
    bool markInEffect(int i) const { return reducedRate(i) && reducedRateInUse(); }
    void setReducedRate(int i, bool on) { setText(Field::CheckZei, i, on ? QStringLiteral("1") : QStringLiteral("0")); }
    TaxMode taxMode() const;
    void setTaxMode(TaxMode mode);               // OptionZ(mode) switched on
    int layout() const;                          // Layout
    void setLayout(int layout);                  // OptionEx(layout) switched on (runs the layout)
    tax::Rounding roundingMode() const;          // ComboZHashiSuu
    void setRoundingMode(tax::Rounding mode);
    bool notRTax() const { return flag(Field::CheckNotRTax); }
    void setNotRTax(bool on) { setText(Field::CheckNotRTax, on ? QStringLiteral("1") : QStringLiteral("0")); }
    bool notZei() const { return flag(Field::CheckNotZei); }
    void setNotZei(bool on) { setText(Field::CheckNotZei, on ? QStringLiteral("1") : QStringLiteral("0")); }
    bool menzeiKeika() const { return flag(Field::CheckMenzeiKeika); }
    void setMenzeiKeika(bool on) { setText(Field::CheckMenzeiKeika, on ? QStringLiteral("1") : QStringLiteral("0")); }
    // The three option boxes above as the settings file keeps them: 0 unchecked, 1 checked,
    // 2 greyed. A greyed box is kept and shown as such, and counts as not checked.
    int optionBoxValue(Field f) const { return text(f).toInt(); }
    void setOptionBoxValue(Field f, int value) { setText(f, QString::number(value)); }
    bool loadingSlip() const { return flag(Field::LoadingSlip); }
    void setLoadingSlip(bool on) { setText(Field::LoadingSlip, on ? QStringLiteral("1") : QStringLiteral("0")); }
    QString slipZei(int k) const { return text(Field::SlipZei, k); }
    QString textdZei(int k) const { return text(Field::TextdZei, k); }

    // The slip date number: TextDay with every "/" removed, read as a whole number; empty
    // when it does not read as a number.
    std::optional<qint64> slipDateNumber() const;
    static std::optional<qint64> slipDateNumber(const QString& textDay);

    // ---- Entry points that are not a change of a field ----------------------------------
    // A key released in TextKingaku(i): recalculates the totals unless LoadingSlip.
    void kingakuKeyReleased(int i);
    // A click on CommanddZei: asks "現在、設定されている消費税率と異なる消費税率が表示されています"
    // + line break + "既定の消費税率へ変更します" + "か？" (Yes/No, title "消費税率"); on Yes
    // the slip returns to the set rates.
    void commanddZeiClicked();
    static QString commanddZeiToolTip();

    // ---- Operations of the totals engine -------------------------------------------------
    void NewSlip();
    void UpdateLineAmount(int i);
    void RecalcTotals();
    qint64 RoundTax(const ExactNumber& x) const;  // by the current ComboZHashiSuu
    void ApplySlipDate();
    void UpdateRateLabels();
    void ApplyNoReducedRate();
    void ApplyNoTaxColumns();
    void UpdateMenzeiKeika();
    // The model part of the layout switch: visibility of lines 8 to 28 and of their marks; in a
    // 7-line layout, unless LoadingSlip, those lines are emptied. Emits layoutApplied(layout).
    // (Selecting OptionEx runs this; so do ApplySlipDate and the CheckNotZei click.)
    void LayoutForSlipSize(int layout);

    // The note LabelQ(6) of the reduced rate ("※軽減税率適用商品" unless the label file gives
    // another); every recalculation of the rate captions restores it. Empty means the default.
    void setReducedRateNote(const QString& note);
    QString reducedRateNote() const { return m_reducedRateNote; }
    static QString defaultReducedRateNote();

    // Texts of the messages.
    static QString lineOverflowText(int i);  // "3行目の金額欄が桁数オーバーです\n正しく印刷できません" for i = 2
    static QString totalsOverflowText();     // "合計欄が桁数オーバーです\n正しく印刷できません"

signals:
    // The text of a field changed (or was cleaned). For option buttons both indexes signal.
    void changed(ksrapo::SlipDocument::Field field, int index);
    // The visibility of a control changed. For a line's boxes the signal names
    // (Field::TextHinmei, i) and stands for all five boxes, the ▼ button and LabelGNo(i).
    void visibilityChanged(ksrapo::SlipDocument::Field field, int index);
    void colorChanged(ksrapo::SlipDocument::Field field, int index);
    // A comma was removed from the text: the caret goes to the end of the text.
    void caretToEnd(ksrapo::SlipDocument::Field field, int index);
    // LayoutForSlipSize(layout) has set the model; the window moves the parts below the lines
    // and sets the page height.
    void layoutApplied(int layout);
    // NewSlip has emptied the slip: it is no longer the slip of any saved file.
    void renewed();

private:
    bool flag(Field f) const { return text(f) == QLatin1String("1"); }
    // The slip date lies in the two-rate era and neither CheckNotRTax nor CheckNotZei is on.
    bool reducedRateInUse() const;
    int slotIndex(Field f, int index) const;
    // Stores the value without reactions; returns true when it changed.
    bool store(Field f, int index, const QString& value);
    void setVisible(Field f, int index, bool on);
    void setColor(Field f, int index, int color);
    void setLineVisible(int i, bool on);
    void react(Field f, int index);
    void refreshMarks();
    void returnToSetRates();
    void warn(const QString& text);

    Prompter* m_prompter = nullptr;
    QVector<QString> m_text;
    QVector<bool> m_visible;
    QVector<int> m_color;
    QVector<bool> m_lineVisible;
    QString m_reducedRateNote = defaultReducedRateNote();
};

using SlipField = SlipDocument::Field;

// A field of the slip with its index, e.g. {SlipField::TextSuu, 3} for TextSuu(3).
struct SlipFieldRef {
    SlipField field = SlipField::TextDay;
    int index = 0;
    bool operator==(const SlipFieldRef&) const = default;
};

} // namespace ksrapo
