#pragma once
// A digital invoice in the Japanese Peppol form (JP PINT, UBL 2.1 Invoice), as data: made from
// a slip, or from the consolidated invoice after its hand-over, with exactly the figures they
// print. PintXml writes it and checks what it wrote.
//
// Figures. Each rate row's taxable amount and tax are the row's own texts (本体 and 消費税額
// of the slip or of the invoice's 今回お買上額 rows); nothing is recomputed per line. The
// lines carry whole yen: a line's amount is the step its line makes in the slip's own running
// per-rate sum (which rounds after each line), so the lines of a rate add up to that sum. When
// the row's taxable amount is not that sum (inner tax: the sum holds the tax; the profile of
// businesses not registered for tax: the taxable amount is the amount with tax), the
// difference is spread over the rate's lines in proportion to their amounts, so that they add
// up exactly to the row's taxable amount.
#include "common/Numeric.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ksrapo {

class SlipDocument;
class InvoiceForm;
class ClosingPeriod;

namespace pint {

// The two profiles: the qualified invoice of a registered business, and the invoice of a
// business not registered for tax (every amount taxable amount with tax 0).
enum class Profile { Billing, NonTax };

QString customizationId(Profile profile);
QString profileName(Profile profile);  // "billing", "nontaxinvoice"
inline const QString kProfileId = QStringLiteral("urn:peppol:bis:billing");
// The invoice type code: 380 (commercial invoice) for the qualified invoice; the invoice of a
// business not registered for tax must carry 480 (the rules of that profile refuse 380).
QString invoiceTypeCode(Profile profile);

// A Peppol address: the scheme (four digits) and the identifier.
struct Endpoint {
    QString scheme;
    QString id;
    bool isEmpty() const { return scheme.isEmpty() && id.isEmpty(); }
    QString text() const { return scheme + QLatin1Char(':') + id; }
    bool operator==(const Endpoint&) const = default;
};

// The schemes this program writes: the corporate number and the registration number.
inline const QString kCorporateNumberScheme = QStringLiteral("0188");
inline const QString kRegistrationNumberScheme = QStringLiteral("0221");

// "0188:1234567890123" → {0188, 1234567890123}; blanks around the parts are dropped, full-width
// digits and letters are read as half-width. Nothing without a ":".
std::optional<Endpoint> parseEndpoint(const QString& text);
// Why an address cannot be used, in Japanese, or empty when it can: the scheme must be 0188
// (13 digits) or 0221 ("T" and 13 digits).
QString endpointProblem(const Endpoint& endpoint);
// The supplier's default address: 0221 with the registration number of the supplier lines,
// when they carry one that a qualified invoice may carry; else nothing.
std::optional<Endpoint> defaultSellerEndpoint(const QStringList& supplierLines);

struct Party {
    QString name;
    QString postalCode;     // digits and "-" only, no "〒"
    QStringList address;    // up to two lines
    Endpoint endpoint;
    QString taxId;          // the registration number "T" + 13 digits (billing profile, seller)
};

struct Line {
    QString name;           // 品名
    QString note;           // 備考
    ExactNumber quantity;   // signed: a negative line has a negative quantity
    qint64 amount = 0;      // whole yen, tax excluded in the billing profile
    ExactNumber price;      // never negative
    int row = 0;            // index into Document::rows
    QDate date;             // the line's period (consolidated invoice: the slip's date)
    QString documentId;     // the slip number (consolidated invoice)
};

struct TaxRow {
    QString caption;        // 10%対象 …, for messages
    QString category;       // S, AA or E
    ExactNumber percent;
    qint64 taxable = 0;
    qint64 tax = 0;
    bool used = false;      // written: it has lines or amounts
};

struct Document {
    Profile profile = Profile::Billing;
    QString id;
    QDate issueDate, dueDate;
    QDate periodStart, periodEnd;
    QString note;
    Party seller, buyer;
    QList<Line> lines;
    TaxRow rows[2];
    qint64 lineTotal = 0;     // Σ lines
    qint64 taxTotal = 0;
    qint64 taxInclusive = 0;
    qint64 payable = 0;
};

// A made document, or the reason it cannot be made (rule: the official rule it would break,
// or empty for a plain reason).
struct Built {
    bool ok = false;
    Document doc;
    QString rule;
    QString message;
};

struct Addresses {
    Endpoint seller;
    Endpoint buyer;
};

// The slip as the window holds it. The profile follows the supplier lines: a registration
// number that a qualified invoice may carry gives the billing profile.
Built fromSlip(const SlipDocument& slip, const Addresses& addresses, const QDate& dueDate = {});

// The consolidated invoice after the hand-over: the selected slips of the period (their lines,
// each with its slip's date and number), the invoice's 今回お買上額 rows, the supplier block of
// the invoice, the rates of the slip (the chosen slip of the panel). The period is the closing
// period of the selection, or the first and last slip dates when the slips were picked by hand.
Built fromInvoice(const InvoiceForm& form, const ClosingPeriod& period, const SlipDocument& slip,
                  const Addresses& addresses, const QDate& issueDate, const QDate& dueDate = {});

// The two-line postal code and address of a supplier block: the postal code of a line that
// holds one ("〒100-0001 東京都…" gives 100-0001 and 東京都…), the other address lines before the
// name line, without the registration number's line and telephone lines.
Party supplierParty(const QStringList& supplierLines);

} // namespace pint
} // namespace ksrapo
