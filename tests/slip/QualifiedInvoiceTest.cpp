// The registration number of the supplier block and what a slip lacks as a qualified invoice.
#include "slip/QualifiedInvoice.h"
#include "slip/SlipGlossary.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"

#include <functional>

#include <gtest/gtest.h>

using namespace ksrapo;
using Status = RegistrationNumber::Status;

namespace {

// 7000012050002 is the corporate number of the National Tax Agency: over 000012050002 the
// weighted sum from the last digit is 2·1 + 5·1 + 2·1 + 1·2 = 11, 11 mod 9 = 2, 9 − 2 = 7.
struct RegistrationCase {
    // Label used only in failure messages.
    const char16_t* name;
    QStringList lines;
    Status status;
    QString digits;
    // Index into lines of the reported number, or -1 for Status::None.
    int line;
};

// Each RegistrationCase below runs as its own instance of IsRecognisedAndChecked.
class RegistrationNumberTest : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(RegistrationNumberTest, IsRecognisedAndChecked)
{
    const RegistrationCase& c = GetParam();
    const RegistrationNumber found = findRegistrationNumber(c.lines);
    EXPECT_EQ(found.status, c.status) << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(found.digits, c.digits) << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(found.line, c.line) << QString::fromUtf16(c.name).toStdString();
}

const QString kNta = QStringLiteral("7000012050002");

// Full-width digits and letters, hyphens, the long vowel mark and blanks all read through to the
// same 13 digits. For 9000000000009 the weighted sum is 9, and 9 mod 9 = 0, so 9 − 0 = 9. Since 9
// − (sum mod 9) lies between 1 and 9, a check digit of 0 can never match. Telephone and postal
// lines report None. A 13-digit find is reported over an earlier wrong-length one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationNumberTest,
    ::testing::Values(
        RegistrationCase{u"plain", {QStringLiteral("T7000012050002")}, Status::Valid, kNta, 0},
        RegistrationCase{u"full width with hyphens",
                         {QString(), QStringLiteral("登録番号：Ｔ７０００－０１２０－５０００２")}, Status::Valid, kNta, 1},
        RegistrationCase{u"blanks between groups and after T", {QStringLiteral("T 7000 0120 50002")}, Status::Valid, kNta, 0},
        RegistrationCase{u"long vowel mark typed for a hyphen", {QStringLiteral("Ｔ７０００ー０１２０ー５０００２")}, Status::Valid,
                         kNta, 0},
        RegistrationCase{u"wrong check digit", {QStringLiteral("T8000012050002")}, Status::CheckDigitMismatch,
                         QStringLiteral("8000012050002"), 0},
        RegistrationCase{u"sum divisible by 9 gives check digit 9", {QStringLiteral("T9000000000009")}, Status::Valid,
                         QStringLiteral("9000000000009"), 0},
        RegistrationCase{u"check digit 0 never matches", {QStringLiteral("T0000000000009")}, Status::CheckDigitMismatch,
                         QStringLiteral("0000000000009"), 0},
        RegistrationCase{u"twelve digits", {QStringLiteral("T700001205000")}, Status::WrongLength,
                         QStringLiteral("700001205000"), 0},
        RegistrationCase{u"fourteen digits", {QStringLiteral("T70000120500021")}, Status::WrongLength,
                         QStringLiteral("70000120500021"), 0},
        RegistrationCase{u"short but called a registration", {QStringLiteral("登録番号 T12345")}, Status::WrongLength,
                         QStringLiteral("12345"), 0},
        RegistrationCase{u"missing T", {QStringLiteral("登録番号 7000012050002")}, Status::MissingT, kNta, 0},
        RegistrationCase{u"T ending a word is no T", {QStringLiteral("ST7000012050002")}, Status::MissingT, kNta, 0},
        RegistrationCase{u"telephone numbers are none",
                         {QStringLiteral("TEL 03-1234-5678"), QStringLiteral("T 03-1234-5678 F 03-1234-5679"),
                          QStringLiteral("〒100-0002 東京都中央区銀座4-5-6")},
                         Status::None, QString(), -1},
        RegistrationCase{u"a usable number wins over an earlier problem",
                         {QStringLiteral("T700001205000"), QString(), QStringLiteral("T8000012050002")},
                         Status::CheckDigitMismatch, QStringLiteral("8000012050002"), 2},
        RegistrationCase{u"the first problem is reported", {QStringLiteral("7000012050002"), QStringLiteral("T12345678901")},
                         Status::MissingT, kNta, 0}));

// The note reports on the single line given. A valid number and a line with no number both give an
// empty note.
TEST(RegistrationNote, SaysWhatIsWrongAndNothingForAValidNumber)
{
    const auto note = [](const QString& line) { return registrationNote(findRegistrationNumber({line})); };
    EXPECT_EQ(note(QStringLiteral("T7000012050002")), QString());
    EXPECT_EQ(note(QStringLiteral("株式会社コバル")), QString());
    EXPECT_EQ(note(QStringLiteral("T8000012050002")), QStringLiteral("法人番号としては検査数字が合いません。番号をご確認ください"));
    EXPECT_EQ(note(QStringLiteral("T700001205000")), QStringLiteral("登録番号は「T」と13桁の数字です（12桁あります）"));
    EXPECT_EQ(note(QStringLiteral("7000012050002")), QStringLiteral("登録番号の先頭に「T」がありません"));
}

// A slip that lacks nothing: supplier with a registration number, a reduced-rate line with its
// legend, a date and a customer.
struct CompliantSlip {
    using F = SlipField;
    // The prompter is declared before doc, so it is built first and destroyed last and outlives
    // the document that holds its address.
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};

    // Fills what slipComplianceGaps checks: the date, the customer in Text1(3), the supplier name
    // and registration line in Text1(8) and Text1(10), and one line of 1 × 100 marked at the
    // reduced rate.
    CompliantSlip()
    {
        doc.setText(F::TextDay, QStringLiteral("2024/01/15"));
        doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
        doc.setText(F::Text1, 8, QStringLiteral("株式会社コバル"));
        doc.setText(F::Text1, 10, QStringLiteral("登録番号 T7000012050002"));
        doc.setText(F::TextSuu, 0, QStringLiteral("1"));
        doc.setText(F::TextTanka, 0, QStringLiteral("100"));
        doc.setReducedRate(0, true);
    }
    // Reduces the gaps to their field names so that each case can compare one list.
    QStringList fields() const
    {
        QStringList f;
        for (const ComplianceGap& gap : slipComplianceGaps(doc))
            f << gap.field;
        return f;
    }
};

TEST(SlipCompliance, EachMissingItemIsListedAlone)
{
    using F = SlipField;
    // The baseline must show no gap, or every case below would report extra fields.
    ASSERT_EQ(CompliantSlip().fields(), QStringList());
    // Each case breaks one item. A missing registration number and a too-short one both report the
    // supplier field. A full-width blank customer counts as empty. A note text the check does not
    // accept is reported on LabelQ(6) while a reduced line exists.
    const struct {
        const char* name;
        std::function<void(SlipDocument&)> breakIt;
        QString field;
    } cases[] = {
        {"no registration number", [](SlipDocument& d) { d.setText(F::Text1, 10, QString()); }, compliance::kSupplierField},
        {"registration number too short",
         [](SlipDocument& d) { d.setText(F::Text1, 10, QStringLiteral("T700001205000")); }, compliance::kSupplierField},
        {"tax columns not printed", [](SlipDocument& d) { d.setNotZei(true); }, QStringLiteral("CheckNotZei")},
        {"reduced-rate line without the legend",
         [](SlipDocument& d) { d.setReducedRateNote(QStringLiteral("軽減税率適用商品")); }, QStringLiteral("LabelQ(6)")},
        {"no date", [](SlipDocument& d) { d.setText(F::TextDay, QString()); }, QStringLiteral("TextDay")},
        {"no customer", [](SlipDocument& d) { d.setText(F::Text1, 3, QStringLiteral("　")); }, QStringLiteral("Text1(3)")},
    };
    for (const auto& c : cases) {
        // A fresh slip per case keeps one break from leaking into the next.
        CompliantSlip slip;
        c.breakIt(slip.doc);
        EXPECT_EQ(slip.fields(), QStringList{c.field}) << c.name;
    }
}

TEST(SlipCompliance, ALegendWithoutReducedLinesAndAMismatchedCheckDigitAreNoGaps)
{
    CompliantSlip slip;
    // With no reduced line left, the note no longer matters. A check-digit mismatch appears in
    // registrationNote but is no compliance gap.
    slip.doc.setReducedRate(0, false);
    slip.doc.setReducedRateNote(QStringLiteral("軽減税率適用商品"));
    // A sole proprietor's number need not follow the corporate number's rule.
    slip.doc.setText(SlipField::Text1, 10, QStringLiteral("T8000012050002"));
    EXPECT_EQ(slip.fields(), QStringList());
}

TEST(SlipCompliance, TheQuestionListsEveryGap)
{
    CompliantSlip slip;
    slip.doc.setText(SlipField::Text1, 3, QString());
    slip.doc.setText(SlipField::Text1, 10, QString());
    // Two gaps: the customer and the registration number.
    const QList<ComplianceGap> gaps = slipComplianceGaps(slip.doc);
    ASSERT_EQ(gaps.size(), 2);
    // complianceQuestion puts one bulleted line per gap before the closing question.
    const QString question = complianceQuestion(gaps);
    EXPECT_TRUE(question.contains(QStringLiteral("・登録番号（T＋13桁）がありません")));
    EXPECT_TRUE(question.contains(QStringLiteral("・取引先名（宛名）がありません")));
    EXPECT_TRUE(question.endsWith(QStringLiteral("このまま印刷しますか？（「いいえ」で入力に戻ります）")));
}

} // namespace
