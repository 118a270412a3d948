#pragma once
// The qualified invoice (適格請求書): the registration number of the supplier and the items a
// qualified invoice has to show, checked on what a document is about to print.
//
// Registration number: "T" and 13 digits, written in half- or full-width characters, with
// blanks or hyphens allowed between the digit groups ("T1234567890123", "Ｔ１２３４－…",
// "T 1234-5678-9012-3"). The 13 digits are those of the corporate number (法人番号) for a
// company; its first digit is a check digit over the other twelve. Sole proprietors get
// numbers that need not follow that rule, so a mismatch is only a note. Nothing is ever
// rewritten: the user's text stays as typed.
//
// Everything here is pure (no file access), so the window may run it on every change of the
// supplier block.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace ksrapo {

class Prompter;

class SlipDocument;

struct RegistrationNumber {
    enum class Status {
        None,                // nothing that looks like a registration number
        Valid,               // T and 13 digits with a matching check digit
        CheckDigitMismatch,  // T and 13 digits; not a corporate number's check digit
        WrongLength,         // T and a number of digits other than 13
        MissingT,            // 13 digits without the T
    };
    Status status = Status::None;
    QString digits;  // the digits found, half-width
    int line = -1;   // index into the supplier lines given

    // A number that a qualified invoice may carry (a check-digit mismatch included).
    bool usable() const { return status == Status::Valid || status == Status::CheckDigitMismatch; }
};

// True when the 13 half-width digits carry the check digit of a corporate number: the first
// digit is 9 − (Σ digitᵢ × weightᵢ mod 9) over the other twelve, the weights 1, 2, 1, 2 …
// counted from the last digit.
bool corporateCheckDigitMatches(QStringView thirteenDigits);

// The registration number of the supplier lines (Text1(5) … Text1(10)): the first usable one,
// else the first one that is not. A T followed by a digit count other than 13 counts only
// when the line speaks of 登録 or the count is one off (12 or 14), so that a telephone number
// written "T 03-1234-5678" is not taken for one.
RegistrationNumber findRegistrationNumber(const QStringList& supplierLines);

// The note the window shows beside the supplier block, or an empty text (nothing found, or a
// valid number):
//   CheckDigitMismatch  "法人番号としては検査数字が合いません。番号をご確認ください"
//   WrongLength         "登録番号は「T」と13桁の数字です（n桁あります）"
//   MissingT            "登録番号の先頭に「T」がありません"
QString registrationNote(const RegistrationNumber& number);

// The supplier lines of the slip, Text1(5) … Text1(10).
QStringList slipSupplierLines(const SlipDocument& slip);

// The same six lines of any form that keeps the supplier block in Text1(5) to Text1(10)
// (the slip, the invoice, the receipt): textAt(i) gives Text1(i).
template <typename TextAt>
QStringList supplierTextsOf(TextAt textAt)
{
    QStringList lines;
    for (int i = 5; i <= 10; ++i)
        lines << textAt(i);
    return lines;
}
// The note the slip page shows for the registration number of the slip's supplier lines
// (empty when there is none).
QString slipRegistrationNote(const SlipDocument& slip);

// One item a qualified invoice lacks: what (the words the check shows) and the field that
// should carry it.
struct ComplianceGap {
    QString what;
    QString field;
    bool operator==(const ComplianceGap&) const = default;
};

namespace compliance {
// The fields the gaps name.
inline const QString kSupplierField = QStringLiteral("Text1(5..10)");
inline const QString kCustomerField = QStringLiteral("Text1(3)");

// No usable registration number in the supplier lines (missing, wrong length, no T).
QList<ComplianceGap> registrationGaps(const QStringList& supplierLines);
// "消費税欄を印刷しない" is on: no tax per rate is printed.
ComplianceGap taxColumnsOff(const QString& field);
// Reduced-rate lines are printed, but the legend of their ※ mark is not.
ComplianceGap reducedRateLegendMissing(const QString& field);
// No issue date.
ComplianceGap dateMissing(const QString& field);
// No customer name.
ComplianceGap customerMissing(const QString& field = kCustomerField);
} // namespace compliance

// What the slip lacks as it would print now, in this order: registration number, tax
// columns, the ※ legend of reduced-rate lines, the date, the customer's name.
QList<ComplianceGap> slipComplianceGaps(const SlipDocument& slip);

// The question before a print: the gaps, one per line, and whether to print anyway.
QString complianceQuestion(const QList<ComplianceGap>& gaps);
QString complianceQuestionTitle();  // "印刷前の確認"
// The question before the print (exclamation, はい/いいえ, いいえ the default); true to print
// (also when nothing is missing or nobody can be asked).
bool confirmPrintDespiteGaps(const QList<ComplianceGap>& gaps, Prompter* prompter);

} // namespace ksrapo
