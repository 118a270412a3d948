/*
 * Finds the supplier's registration number in the supplier lines and lists what a slip lacks as a
 * qualified invoice before it prints. candidatesOf splits each line into digit runs and marks
 * those a T leads. findRegistrationNumber grades those runs into a RegistrationNumber, which
 * registrationNote turns into the note text and compliance::registrationGaps turns into a gap.
 * slipComplianceGaps reads the slip's fields and adds the tax, legend, date and customer gaps
 * after it. complianceQuestion joins the gaps into one question, and confirmPrintDespiteGaps asks
 * it through the Prompter; nothing keeps state between calls.
 */
#include "slip/QualifiedInvoice.h"

#include "platform/Prompter.h"

#include "common/Formats.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"

namespace ksrapo {

namespace {

// Both a run after T and a bare run are measured against this count; in findRegistrationNumber, 12
// or 14 digits after a T count as a near miss.
constexpr int kRegistrationDigits = 13;

// 0 to 9 for a half- or full-width digit, else -1.
int digitOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９')
        return c.unicode() - u'０';
    return -1;
}

bool isRegistrationT(QChar c)
{
    return c == u'T' || c == u'Ｔ';
}

// Used only to tell a T that ends a word ("ST…") from a T that starts a number.
bool isLatinLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'Ａ' && c <= u'Ｚ') ||
           (c >= u'ａ' && c <= u'ｚ');
}

// Blanks and the hyphens people type between digit groups (the long-vowel mark ー included,
// which an input method easily gives for a hyphen).
bool isGroupSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'　':
    case u'-':
    case u'－':
    case u'‐':
    case u'‑':
    case u'–':
    case u'—':
    case u'―':
    case u'−':
    case u'ー':
    case u'ｰ':
        return true;
    default:
        return false;
    }
}

// withT is true only when a T leads the run, alone or followed by separators; digits holds the run
// as half-width digits with every separator dropped.
struct Candidate {
    bool withT = false;
    QString digits;
};

// The candidates of one line: digit runs (digit groups joined by separators), each with
// whether a T stands right before it (separators allowed in between) and not as the end of
// a word ("ST1234…" has no T of its own).
QList<Candidate> candidatesOf(const QString& s)
{
    QList<Candidate> found;
    qsizetype i = 0;
    while (i < s.size()) {
        Candidate c;
        qsizetype start = i;
        // A T counts only at the line start or after a non-letter. A T after a letter falls to the
        // next branch, which skips it as a non-digit, so "ST1234" still yields the bare run
        // "1234".
        if (isRegistrationT(s.at(i)) && (i == 0 || !isLatinLetter(s.at(i - 1)))) {
            qsizetype j = i + 1;
            while (j < s.size() && isGroupSeparator(s.at(j)))
                ++j;
            // A T with no digit after its separators is skipped on its own, so a word such as
            // "Tel" gives no candidate.
            if (j >= s.size() || digitOf(s.at(j)) < 0) {
                ++i;
                continue;
            }
            c.withT = true;
            start = j;
        } else if (digitOf(s.at(i)) < 0) {
            ++i;
            continue;
        }
        // Separators are crossed only when a digit follows them: "T 1234-5678-9012-3" gives withT
        // and "1234567890123", while in "12- x" the run stops at the hyphen.
        qsizetype k = start;
        while (k < s.size()) {
            const int d = digitOf(s.at(k));
            if (d >= 0) {
                c.digits += QChar(u'0' + d);
                ++k;
                continue;
            }
            qsizetype m = k;
            while (m < s.size() && isGroupSeparator(s.at(m)))
                ++m;
            if (m == k || m >= s.size() || digitOf(s.at(m)) < 0)
                break;
            k = m;
        }
        found.append(c);
        // k always lies beyond i here, so each pass moves forward and the loop ends.
        i = k;
    }
    return found;
}

} // namespace

// The weights alternate 1, 2, starting from the last digit, over the twelve digits after the
// first. A weighted sum of 40 gives 40 % 9 = 4, so the first digit must be 5. Because 9 − sum % 9
// is 1 to 9, a first digit of 0 never matches; a non-digit or a length other than 13 gives false.
bool corporateCheckDigitMatches(QStringView digits)
{
    if (digits.size() != kRegistrationDigits)
        return false;
    int sum = 0;
    for (int n = 0; n < kRegistrationDigits - 1; ++n) {
        const int d = digitOf(digits.at(kRegistrationDigits - 1 - n));  // from the last digit
        if (d < 0)
            return false;
        sum += d * (n % 2 == 0 ? 1 : 2);
    }
    return digitOf(digits.at(0)) == 9 - sum % 9;
}

RegistrationNumber findRegistrationNumber(const QStringList& supplierLines)
{
    RegistrationNumber firstProblem;
    for (int line = 0; line < supplierLines.size(); ++line) {
        const QString& text = supplierLines.at(line);
        const bool speaksOfRegistration = text.contains(QStringLiteral("登録"));
        for (const Candidate& c : candidatesOf(text)) {
            const qsizetype n = c.digits.size();
            RegistrationNumber r;
            r.digits = c.digits;
            r.line = line;
            // The first T with 13 digits ends the search whether or not its check digit matches,
            // so later runs and lines are never looked at.
            if (c.withT && n == kRegistrationDigits) {
                r.status = corporateCheckDigitMatches(c.digits) ? RegistrationNumber::Status::Valid
                                                                : RegistrationNumber::Status::CheckDigitMismatch;
                return r;
            }
            // A T with another count is kept only on a line containing 登録 or at 12 or 14 digits,
            // so "T 03-1234-5678" (10 digits) is passed over. Thirteen bare digits mean a missing
            // T, and every other run is ignored.
            if (c.withT && (speaksOfRegistration || n == kRegistrationDigits - 1 || n == kRegistrationDigits + 1))
                r.status = RegistrationNumber::Status::WrongLength;
            else if (!c.withT && n == kRegistrationDigits)
                r.status = RegistrationNumber::Status::MissingT;
            else
                continue;
            // Only the first problem is kept and later ones cannot replace it; with no candidate
            // at all the result stays None with line -1.
            if (firstProblem.status == RegistrationNumber::Status::None)
                firstProblem = r;
        }
    }
    return firstProblem;
}

QString registrationNote(const RegistrationNumber& number)
{
    switch (number.status) {
    case RegistrationNumber::Status::CheckDigitMismatch:
        return QStringLiteral("法人番号としては検査数字が合いません。番号をご確認ください");
    case RegistrationNumber::Status::WrongLength:
        // %1 is the count of digits found, so a T with 12 digits shows 12桁.
        return QStringLiteral("登録番号は「T」と13桁の数字です（%1桁あります）").arg(number.digits.size());
    case RegistrationNumber::Status::MissingT:
        return QStringLiteral("登録番号の先頭に「T」がありません");
    case RegistrationNumber::Status::None:
    case RegistrationNumber::Status::Valid:
        break;
    }
    return {};
}

namespace compliance {

QList<ComplianceGap> registrationGaps(const QStringList& supplierLines)
{
    const RegistrationNumber number = findRegistrationNumber(supplierLines);
    if (number.usable())
        return {};
    const QString note = registrationNote(number);
    // A usable number has already returned, so the note is empty only for None; the gap then says
    // the number is missing.
    return {ComplianceGap{note.isEmpty() ? QStringLiteral("登録番号（T＋13桁）がありません") : note, kSupplierField}};
}

ComplianceGap taxColumnsOff(const QString& field)
{
    return {QStringLiteral("「消費税欄を印刷しない」がオンのため、税率ごとの消費税額が印刷されません"), field};
}

ComplianceGap reducedRateLegendMissing(const QString& field)
{
    return {QStringLiteral("軽減税率の品目の「※」の説明（※軽減税率適用商品）が印刷されません"), field};
}

ComplianceGap dateMissing(const QString& field)
{
    return {QStringLiteral("発行日（日付）がありません"), field};
}

ComplianceGap customerMissing(const QString& field)
{
    return {QStringLiteral("取引先名（宛名）がありません"), field};
}

} // namespace compliance

QStringList slipSupplierLines(const SlipDocument& slip)
{
    return supplierTextsOf([&slip](int i) { return slip.text(SlipField::Text1, i); });
}

QString slipRegistrationNote(const SlipDocument& slip)
{
    return registrationNote(findRegistrationNumber(slipSupplierLines(slip)));
}

QList<ComplianceGap> slipComplianceGaps(const SlipDocument& slip)
{
    using F = SlipField;
    QList<ComplianceGap> gaps = compliance::registrationGaps(slipSupplierLines(slip));
    if (slip.notZei())
        gaps << compliance::taxColumnsOff(SlipDocument::fieldName(F::CheckNotZei));

    bool reducedLinePrinted = false;
    // The loop stops at the first line that is visible, shows its CheckZei box and carries the
    // reduced rate; one such line is enough to require the legend.
    for (int r = 0; r < SlipDocument::kLines && !reducedLinePrinted; ++r)
        reducedLinePrinted = slip.lineVisible(r) && slip.visible(F::CheckZei, r) && slip.reducedRate(r);
    // The legend counts only when its caption is shown and contains ※; a visible caption without
    // the mark still adds the gap.
    const bool legendPrinted = slip.visible(F::LabelQ, caption::ReducedRateNote) &&
                               slip.text(F::LabelQ, caption::ReducedRateNote).contains(u'※');
    if (reducedLinePrinted && !legendPrinted)
        gaps << compliance::reducedRateLegendMissing(SlipDocument::controlName(F::LabelQ, caption::ReducedRateNote));

    // An empty or unreadable TextDay fails parseDateText and adds the date gap.
    if (!parseDateText(slip.text(F::TextDay)).isValid())
        gaps << compliance::dateMissing(SlipDocument::fieldName(F::TextDay));
    // A Text1(3) holding only whitespace counts as no customer; the gap names kCustomerField by
    // default.
    if (slip.text(F::Text1, 3).trimmed().isEmpty())
        gaps << compliance::customerMissing();
    return gaps;
}

// Each gap's text goes on its own bulleted line, between the heading and the closing yes/no
// question.
QString complianceQuestion(const QList<ComplianceGap>& gaps)
{
    QString text = QStringLiteral("適格請求書として、次の記載事項が足りません。\n");
    for (const ComplianceGap& gap : gaps)
        text += QStringLiteral("\n・") + gap.what;
    text += QStringLiteral("\n\nこのまま印刷しますか？（「いいえ」で入力に戻ります）");
    return text;
}

QString complianceQuestionTitle()
{
    return QStringLiteral("印刷前の確認");
}

bool confirmPrintDespiteGaps(const QList<ComplianceGap>& gaps, Prompter* prompter)
{
    // With no gaps or no prompter the print goes ahead unasked; otherwise No is the preselected
    // answer.
    if (gaps.isEmpty() || !prompter)
        return true;
    return prompter->askYesNo(complianceQuestion(gaps), complianceQuestionTitle(), PromptIcon::Exclamation,
                              PromptAnswer::No);
}

} // namespace ksrapo
