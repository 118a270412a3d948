#include "SlipDocument.h"
#include "SlipGlossary.h"

#include "EntryRules.h"
#include "TaxEngine.h"
#include "platform/Prompter.h"

#include <QMetaEnum>
#include <array>

namespace ksrapo {

namespace {

using F = SlipDocument::Field;

constexpr int kFieldCount = int(F::Image1) + 1;

constexpr std::array<int, kFieldCount> kCounts = {
    1,  // ComboDenpyou
    1,  // TextUserNo
    1,  // TextDay
    11, // Text1
    1,  // ComboKeisyou
    1,  // TextMss
    28, 28, 28, 28, 28, 28, 28,  // TextHinmei … CheckZei, LabelGNo
    3, 3, 3,  // LabelShoukei, LabelZeikin, LabelGoukei
    17, // LabelQ
    4,  // LabelMenzeiKeika
    2,  // OptionZ
    3,  // OptionEx
    1,  // ComboZHashiSuu
    2,  // TextdZei
    2,  // SlipZei
    1, 1, 1,  // CheckNotRTax, CheckNotZei, CheckMenzeiKeika
    1,  // LoadingSlip
    1,  // CommanddZei
    27, // Image1 (0 … 26)
};

constexpr std::array<int, kFieldCount + 1> makeOffsets()
{
    std::array<int, kFieldCount + 1> o{};
    for (int i = 0; i < kFieldCount; ++i)
        o[size_t(i) + 1] = o[size_t(i)] + kCounts[size_t(i)];
    return o;
}
constexpr auto kOffsets = makeOffsets();

bool isLineBox(F f)
{
    return f == F::TextHinmei || f == F::TextSuu || f == F::TextTanka || f == F::TextKingaku || f == F::TextBikou
        || f == F::LabelGNo;
}

bool isCheckBox(F f)
{
    return f == F::CheckZei || f == F::CheckNotRTax || f == F::CheckNotZei || f == F::CheckMenzeiKeika
        || f == F::LoadingSlip;
}

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

} // namespace

// ---- Construction -----------------------------------------------------------------------------

SlipDocument::SlipDocument(Prompter* prompter, QObject* parent)
    : QObject(parent), m_prompter(prompter)
{
    const int total = kOffsets[kFieldCount];
    m_text.resize(total);
    m_visible.fill(true, total);
    m_color.fill(kBlack, total);
    m_lineVisible.fill(true, kLines);

    auto init = [this](F f, int i, const QString& v) { m_text[slotIndex(f, i)] = v; };
    init(F::ComboDenpyou, 0, QStringLiteral("納品・領収証"));
    init(F::TextDay, 0, entry::formatSlipDate(QDate::currentDate()));
    init(F::ComboKeisyou, 0, QStringLiteral("様"));
    for (int i = 0; i < kLines; ++i) {
        init(F::CheckZei, i, kZero);
        init(F::LabelGNo, i, QString::number(i + 1));
    }
    const char16_t* captions[17] = {u"品　　　　名", u"数　量", u"単　価", u"金　　額", u"備　　考", u"",
                                    u"※軽減税率適用商品", u"消費税額", u"本　 体", u"税　 込", u"〒",
                                    u"伝票No", u"", u"", u"10%対象", u"8%対象※", u"合　 計"};
    for (int i = 0; i < 17; ++i)
        init(F::LabelQ, i, QString::fromUtf16(captions[i]));
    init(F::OptionZ, 0, kZero);
    init(F::OptionZ, 1, kOne);  // inner tax
    init(F::OptionEx, 0, kOne);
    init(F::OptionEx, 1, kZero);
    init(F::OptionEx, 2, kZero);
    init(F::ComboZHashiSuu, 0, kZero);
    init(F::TextdZei, 0, QStringLiteral("10"));
    init(F::TextdZei, 1, QStringLiteral("8"));
    init(F::SlipZei, 0, QStringLiteral("10"));
    init(F::SlipZei, 1, QStringLiteral("8"));
    init(F::CheckNotRTax, 0, kZero);
    init(F::CheckNotZei, 0, kZero);
    init(F::CheckMenzeiKeika, 0, kZero);
    init(F::LoadingSlip, 0, kZero);
    m_visible[slotIndex(F::CommanddZei, 0)] = false;
    m_visible[slotIndex(F::LabelMenzeiKeika, 1)] = false;
    m_visible[slotIndex(F::LabelMenzeiKeika, 3)] = false;

    // The start-up state: layout 0 and the date rules applied (this also fills the totals).
    // No message can arise from an empty slip.
    LayoutForSlipSize(HalfSheet7);
    ApplySlipDate();
}

// ---- Addressing --------------------------------------------------------------------------------

int SlipDocument::count(Field f)
{
    const int k = int(f);
    return k >= 0 && k < kFieldCount ? kCounts[size_t(k)] : 0;
}

bool SlipDocument::exists(Field f, int index)
{
    if (index < 0 || index >= count(f))
        return false;
    if (f == F::LabelQ)
        return index != 12;
    if (f == F::Image1)
        return index == kOpenPanelCalcButton || index == kReceiptButton;
    return true;
}

QString SlipDocument::fieldName(Field f)
{
    return QString::fromLatin1(QMetaEnum::fromType<Field>().valueToKey(int(f)));
}

std::optional<SlipDocument::Field> SlipDocument::fieldFromName(const QString& name)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<Field>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    return Field(v);
}

QString SlipDocument::controlName(Field f, int index)
{
    if (count(f) == 1)
        return fieldName(f);
    return fieldName(f) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

int SlipDocument::maxTypedLength(Field f)
{
    switch (f) {
    case F::TextUserNo: return 8;
    case F::TextSuu: return 7;
    case F::TextTanka: return 9;
    case F::TextKingaku: return 14;
    case F::LabelShoukei: return 14;
    case F::LabelZeikin: return 9;
    case F::LabelGoukei: return 14;
    case F::TextdZei: return 3;
    default: return 0;
    }
}

int SlipDocument::slotIndex(Field f, int index) const
{
    return kOffsets[size_t(f)] + index;
}

QString SlipDocument::text(Field f, int index) const
{
    if (!exists(f, index))
        return {};
    return m_text[slotIndex(f, index)];
}

bool SlipDocument::visible(Field f, int index) const
{
    if (!exists(f, index))
        return false;
    if (isLineBox(f))
        return m_lineVisible[index];
    return m_visible[slotIndex(f, index)];
}

int SlipDocument::color(Field f, int index) const
{
    if (!exists(f, index))
        return kBlack;
    return m_color[slotIndex(f, index)];
}

bool SlipDocument::lineVisible(int i) const
{
    return i >= 0 && i < kLines && m_lineVisible[i];
}

// ---- Setting fields ----------------------------------------------------------------------------

bool SlipDocument::store(Field f, int index, const QString& value)
{
    QString& slot = m_text[slotIndex(f, index)];
    if (slot == value)
        return false;
    slot = value;
    emit changed(f, index);
    return true;
}

void SlipDocument::setText(Field f, int index, const QString& value)
{
    if (!exists(f, index) || f == F::CommanddZei || f == F::Image1)
        return;

    if (isCheckBox(f)) {
        const ExactNumber n = exactValue(value);
        QString v = n == ExactNumber(1) ? kOne : kZero;
        // The option boxes may also be greyed, which changes nothing they do.
        if (n == ExactNumber(2) && (f == F::CheckNotRTax || f == F::CheckNotZei || f == F::CheckMenzeiKeika))
            v = QStringLiteral("2");
        // A reduced-rate mark is on only while the slip uses the reduced rate: before
        // 2019/10/01, with CheckNotRTax or with CheckNotZei the marks are cleared and hidden,
        // and a mark set now would tax its line at the reduced rate in a row nobody sees.
        // The slip file reader is exempt: it sets every stored mark and then applies the
        // date and the options, which clear them again where they do not belong.
        if (f == F::CheckZei && v == kOne && !loadingSlip() && !reducedRateInUse())
            v = kZero;
        if (store(f, index, v))
            react(f, index);
        return;
    }
    if (f == F::OptionZ || f == F::OptionEx) {
        // Only switching on counts; the other buttons of the group go off with it.
        if (!(exactValue(value) == ExactNumber(1)) || text(f, index) == kOne)
            return;
        for (int k = 0; k < count(f); ++k)
            store(f, k, k == index ? kOne : kZero);
        react(f, index);
        return;
    }
    if (f == F::ComboZHashiSuu) {
        qint64 mode = -1;
        if (!readsAsWholeNumber(value, &mode) || mode < 0 || mode > 2)
            return;
        store(f, index, QString::number(mode));
        return;  // the new mode applies from the next recalculation
    }

    // Text boxes and labels: the widget's text has changed when it differs from ours.
    QString& slot = m_text[slotIndex(f, index)];
    if (slot == value)
        return;
    bool commaRemoved = false;
    slot = entry::cleanFieldText(f, value, &commaRemoved);
    // Emitted even when cleaning brought back the old text, so that a bound widget that
    // showed the uncleaned text is rewritten.
    emit changed(f, index);
    if (commaRemoved)
        emit caretToEnd(f, index);
    react(f, index);
}

void SlipDocument::react(Field f, int index)
{
    switch (f) {
    case F::TextSuu:
    case F::TextTanka:
        UpdateLineAmount(index);
        if (!loadingSlip())
            RecalcTotals();
        break;
    case F::CheckZei:
    case F::OptionZ:
        if (!loadingSlip())
            RecalcTotals();
        break;
    case F::OptionEx:
        LayoutForSlipSize(index);
        break;
    case F::TextDay:
        ApplySlipDate();
        break;
    case F::TextdZei:
        store(F::SlipZei, index, text(F::TextdZei, index));
        ApplySlipDate();
        break;
    case F::CheckNotRTax:
        ApplyNoReducedRate();
        break;
    case F::CheckNotZei:
        ApplyNoTaxColumns();
        LayoutForSlipSize(layout());
        if (!loadingSlip())
            RecalcTotals();
        break;
    case F::CheckMenzeiKeika:
        UpdateMenzeiKeika();
        break;
    default:
        break;  // TextKingaku recalculates on key release only; the rest starts nothing
    }
}

void SlipDocument::setVisible(Field f, int index, bool on)
{
    bool& slot = m_visible[slotIndex(f, index)];
    if (slot == on)
        return;
    slot = on;
    emit visibilityChanged(f, index);
}

void SlipDocument::setColor(Field f, int index, int c)
{
    int& slot = m_color[slotIndex(f, index)];
    if (slot == c)
        return;
    slot = c;
    emit colorChanged(f, index);
}

void SlipDocument::setLineVisible(int i, bool on)
{
    if (m_lineVisible[i] == on)
        return;
    m_lineVisible[i] = on;
    emit visibilityChanged(F::TextHinmei, i);
}

void SlipDocument::warn(const QString& text)
{
    if (m_prompter)
        m_prompter->warn(text);
}

// ---- Typed conveniences --------------------------------------------------------------------------

SlipDocument::TaxMode SlipDocument::taxMode() const
{
    return text(F::OptionZ, 0) == kOne ? OuterTax : InnerTax;
}

void SlipDocument::setTaxMode(TaxMode mode)
{
    setText(F::OptionZ, mode == OuterTax ? 0 : 1, kOne);
}

int SlipDocument::layout() const
{
    for (int k = 0; k < 3; ++k)
        if (text(F::OptionEx, k) == kOne)
            return k;
    return HalfSheet7;
}

void SlipDocument::setLayout(int l)
{
    setText(F::OptionEx, l, kOne);
}

tax::Rounding SlipDocument::roundingMode() const
{
    return tax::Rounding(text(F::ComboZHashiSuu).toInt());  // "0", "1" or "2" only
}

void SlipDocument::setRoundingMode(tax::Rounding mode)
{
    setText(F::ComboZHashiSuu, QString::number(int(mode)));
}

std::optional<qint64> SlipDocument::slipDateNumber(const QString& textDay)
{
    QString digits = textDay;
    digits.remove(QLatin1Char('/'));
    qint64 n = 0;
    if (!readsAsWholeNumber(digits, &n))
        return std::nullopt;
    return n;
}

std::optional<qint64> SlipDocument::slipDateNumber() const
{
    return slipDateNumber(text(F::TextDay));
}

void SlipDocument::setReducedRateNote(const QString& note)
{
    m_reducedRateNote = note.isEmpty() ? defaultReducedRateNote() : note;
    UpdateRateLabels();
}

QString SlipDocument::defaultReducedRateNote()
{
    return QStringLiteral("※軽減税率適用商品");
}

bool SlipDocument::reducedRateInUse() const
{
    return tax::isTwoRateEra(slipDateNumber()) && !notRTax() && !notZei();
}

// ---- Visibility that follows from the date and the options --------------------------------------
//
// The date, CheckNotRTax and CheckNotZei each hide part of the totals block and the
// reduced-rate marks; the layout hides lines 8 to 28 with their marks. Whichever of them
// changes, a control is shown only when none of them hides it, so that turning one option
// off never brings back what another still hides (a reduced-rate box over a hidden line, or
// row 1 while the reduced rate is switched off).
void SlipDocument::refreshMarks()
{
    const bool era = tax::isTwoRateEra(slipDateNumber());
    const bool noR = notRTax();
    const bool noTax = notZei();
    for (int i = 0; i < kLines; ++i)
        setVisible(F::CheckZei, i, m_lineVisible[i] && era && !noR && !noTax);

    const bool row0 = era && !noTax;
    const bool row1 = era && !noR && !noTax;
    setVisible(F::LabelShoukei, 0, row0);
    setVisible(F::LabelZeikin, 0, row0);
    setVisible(F::LabelGoukei, 0, row0);
    setVisible(F::LabelQ, caption::StandardRow, row0);
    setVisible(F::LabelShoukei, 1, row1);
    setVisible(F::LabelZeikin, 1, row1);
    setVisible(F::LabelGoukei, 1, row1);
    setVisible(F::LabelQ, caption::ReducedRow, row1);
    setVisible(F::LabelQ, caption::ReducedRateNote, row1);

    const bool shown = !noTax;
    for (int q : {caption::ZeikinHead, caption::ShoukeiHead, caption::GoukeiHead})
        setVisible(F::LabelQ, q, shown);
    setVisible(F::LabelShoukei, 2, shown);
    setVisible(F::LabelZeikin, 2, shown);
    setVisible(F::LabelGoukei, 2, true);
    setVisible(F::OptionZ, 0, shown);
    setVisible(F::OptionZ, 1, shown);
    setVisible(F::Image1, kReceiptButton, shown);
    setVisible(F::Image1, kOpenPanelCalcButton, shown);
}

// ---- Operations ----------------------------------------------------------------------------------

void SlipDocument::NewSlip()
{
    for (int k = 0; k <= 4; ++k)
        setText(F::Text1, k, QString());
    setText(F::TextUserNo, QString());
    for (int i = 0; i < kLines; ++i) {
        // The amount after quantity and unit price, whose change would leave "0" in it.
        setText(F::TextHinmei, i, QString());
        setText(F::TextSuu, i, QString());
        setText(F::TextTanka, i, QString());
        setText(F::TextKingaku, i, QString());
        setText(F::TextBikou, i, QString());
        setText(F::CheckZei, i, kZero);
    }
    setText(F::ComboKeisyou, QStringLiteral("様"));
    returnToSetRates();
    emit renewed();
}

// The slip takes the set rates again: black row captions, no reset button, then the date rules.
void SlipDocument::returnToSetRates()
{
    store(F::SlipZei, 0, text(F::TextdZei, 0));
    store(F::SlipZei, 1, text(F::TextdZei, 1));
    setColor(F::LabelQ, caption::StandardRow, kBlack);
    setColor(F::LabelQ, caption::ReducedRow, kBlack);
    setVisible(F::CommanddZei, 0, false);
    ApplySlipDate();
}

QString SlipDocument::lineOverflowText(int i)
{
    return QString::number(i + 1) + QStringLiteral("行目の金額欄が桁数オーバーです\n正しく印刷できません");
}

QString SlipDocument::totalsOverflowText()
{
    return QStringLiteral("合計欄が桁数オーバーです\n正しく印刷できません");
}

void SlipDocument::UpdateLineAmount(int i)
{
    if (i < 0 || i >= kLines)
        return;
    const double q = doubleValue(text(F::TextSuu, i));
    const double p = doubleValue(text(F::TextTanka, i));
    bool finite = true;
    const QString amount = amountText(q * p, &finite);
    setText(F::TextKingaku, i, amount);
    // A product beyond the range of numbers cannot be written at all: reported like an
    // amount with too many digits.
    if (amount.size() > 11 || !finite)
        warn(lineOverflowText(i));
}

qint64 SlipDocument::RoundTax(const ExactNumber& x) const
{
    return tax::roundTax(x, roundingMode());
}

void SlipDocument::RecalcTotals()
{
    qint64 sum[2] = {0, 0};
    for (int i = 0; i < kLines; ++i) {
        const int k = reducedRate(i) ? 1 : 0;
        sum[k] = tax::addToSum(sum[k], exactValue(text(F::TextKingaku, i)));
    }
    if (!tax::isTwoRateEra(slipDateNumber())) {
        sum[1] = tax::addToSum(sum[1], ExactNumber(sum[0]));
        sum[0] = 0;
    }
    if (plainNumberText(sum[0]).size() > 14 || plainNumberText(sum[1]).size() > 14)
        warn(totalsOverflowText());

    const TaxMode mode = taxMode();
    const tax::Rounding rounding = roundingMode();
    for (int r = 0; r < 2; ++r) {
        const tax::RowTotals t = tax::rowTotals(sum[r], exactValue(text(F::SlipZei, r)), mode, rounding);
        if (mode == OuterTax) {
            setText(F::LabelShoukei, r, plainNumberText(t.shoukei));
            setText(F::LabelZeikin, r, plainNumberText(t.zeikin));
            setText(F::LabelGoukei, r, plainNumberText(t.goukei));
        } else {
            setText(F::LabelZeikin, r, plainNumberText(t.zeikin));
            setText(F::LabelShoukei, r, plainNumberText(t.shoukei));
            setText(F::LabelGoukei, r, plainNumberText(t.goukei));
        }
    }
    for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei}) {
        const ExactNumber total = exactValue(text(f, 0)) + exactValue(text(f, 1));
        setText(f, 2, total.toPlainText());
    }
    if (notZei())
        ApplyNoTaxColumns();
    UpdateMenzeiKeika();
}

void SlipDocument::ApplySlipDate()
{
    const std::optional<qint64> date = slipDateNumber();
    setVisible(F::CheckMenzeiKeika, 0, tax::offersMenzeiKeika(date));
    UpdateMenzeiKeika();
    // Before the two-rate era the marks are hidden but keep their values: the totals fold both
    // rows for such a date anyway, and a date typed character by character passes through such
    // dates on its way (2, 20, 202 …) without losing the marks the user set. What is saved and
    // printed is markInEffect, which is off for such a date.
    refreshMarks();
    UpdateRateLabels();
    setColor(F::LabelQ, caption::StandardRow, kBlack);
    setColor(F::LabelQ, caption::ReducedRow, kBlack);
    const bool sameStandard = text(F::TextdZei, 0) == text(F::SlipZei, 0);
    const bool sameReduced = text(F::TextdZei, 1) == text(F::SlipZei, 1);
    if (sameStandard && sameReduced) {
        setVisible(F::CommanddZei, 0, false);
    } else {
        setVisible(F::CommanddZei, 0, true);
        if (!sameStandard)
            setColor(F::LabelQ, caption::StandardRow, kRed);
        if (!sameReduced)
            setColor(F::LabelQ, caption::ReducedRow, kRed);
    }
    LayoutForSlipSize(layout());
    if (notRTax())
        ApplyNoReducedRate();
    if (!loadingSlip())
        RecalcTotals();
}

void SlipDocument::UpdateRateLabels()
{
    const QString z0 = text(F::SlipZei, 0);
    const QString z1 = text(F::SlipZei, 1);
    auto readsAsTextualZero = [](const QString& z) { return exactValue(z).isZero() && z != kZero; };
    const QString s0 = readsAsTextualZero(z0) ? z0 + QStringLiteral("対象") : z0 + QStringLiteral("%対象");
    QString s1 = z1 + QStringLiteral("%対象");
    QString note = m_reducedRateNote;
    if (readsAsTextualZero(z1)) {
        s1 = z1 + QStringLiteral("対象");
        note = QStringLiteral("※") + z1 + QStringLiteral("適用商品");
    }
    setText(F::LabelQ, caption::StandardRow, s0);
    setText(F::LabelQ, caption::ReducedRateNote, note);
    setText(F::LabelQ, caption::ReducedRow, s1 + QStringLiteral("※"));
}

QString SlipDocument::commanddZeiToolTip()
{
    return QStringLiteral("現在、設定されている消費税率と異なる消費税率が表示されています\n既定の消費税率へ変更します");
}

void SlipDocument::commanddZeiClicked()
{
    if (!m_prompter)
        return;
    const Prompt prompt{commanddZeiToolTip() + QStringLiteral("か？"), QStringLiteral("消費税率"),
                        PromptButtons::YesNo, PromptIcon::Question, PromptAnswer::Yes};
    if (m_prompter->ask(prompt) != PromptAnswer::Yes)
        return;
    returnToSetRates();
}

void SlipDocument::kingakuKeyReleased(int i)
{
    if (i < 0 || i >= kLines)
        return;
    if (!loadingSlip())
        RecalcTotals();
}

void SlipDocument::ApplyNoReducedRate()
{
    if (notRTax()) {
        // Each cleared mark recalculates through its own change.
        for (int i = 0; i < kLines; ++i)
            setText(F::CheckZei, i, kZero);
    }
    refreshMarks();
}

void SlipDocument::ApplyNoTaxColumns()
{
    setTaxMode(InnerTax);  // recalculates in inner-tax mode at once when it was outer tax
    if (notZei()) {
        for (int i = 0; i < kLines; ++i)
            setText(F::CheckZei, i, kZero);
    }
    refreshMarks();
    for (int r = 0; r < 3; ++r) {
        setText(F::LabelShoukei, r, QString());
        setText(F::LabelZeikin, r, QString());
    }
    setText(F::LabelGoukei, 0, QString());
    setText(F::LabelGoukei, 1, QString());
}

void SlipDocument::UpdateMenzeiKeika()
{
    const std::optional<qint64> date = slipDateNumber();
    const int pct = tax::transitionalPercent(date);
    if (!menzeiKeika() || pct == 0) {
        setVisible(F::LabelMenzeiKeika, 0, false);
        setVisible(F::LabelMenzeiKeika, 2, false);
        return;
    }
    const qint64 amount = tax::transitionalAmount(pct, exactValue(text(F::LabelZeikin, 2)), roundingMode());
    setText(F::LabelMenzeiKeika, 0,
            QStringLiteral("免税事業者 経過措置(") + QString::number(pct) + QStringLiteral("%)による額"));
    setText(F::LabelMenzeiKeika, 2, plainNumberText(amount));
    setText(F::LabelMenzeiKeika, 1, QString());
    setText(F::LabelMenzeiKeika, 3, QString());
    setVisible(F::LabelMenzeiKeika, 0, true);
    setVisible(F::LabelMenzeiKeika, 2, true);
    setVisible(F::LabelMenzeiKeika, 1, false);
    setVisible(F::LabelMenzeiKeika, 3, false);
}

void SlipDocument::LayoutForSlipSize(int l)
{
    const bool full = l == FullSheet28;
    const int held = linesOf(l);
    for (int i = 0; i < kLines; ++i)
        setLineVisible(i, i < held);
    refreshMarks();
    if (!full && !loadingSlip()) {
        bool amountEmptied = false;
        for (int i = held; i < kLines; ++i) {
            setText(F::TextHinmei, i, QString());
            setText(F::TextSuu, i, QString());
            setText(F::TextTanka, i, QString());
            if (!text(F::TextKingaku, i).isEmpty()) {
                setText(F::TextKingaku, i, QString());
                amountEmptied = true;
            }
            setText(F::TextBikou, i, QString());
            setText(F::CheckZei, i, kZero);
        }
        // Emptying an amount recalculates nothing by itself; a typed amount that has just
        // gone must not stay in the totals.
        if (amountEmptied)
            RecalcTotals();
    }
    emit layoutApplied(l);
}

} // namespace ksrapo
