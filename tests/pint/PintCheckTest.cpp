// The rule check of a digital invoice: a sound invoice holds, and each single fault is refused
// with the rule it breaks.
#include "pint/PintDocument.h"
#include "pint/PintXml.h"

#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::pint;

namespace {

// 10 % row 1,005 / 100 (rounded down) and 8 % row 500 / 40, two lines.
Document soundDocument(Profile profile = Profile::Billing)
{
    // Both profiles come to 1645 payable: Billing has 1005 + 500 taxable plus 100 + 40 tax, and
    // NonTax has 1105 + 540 taxable with no tax.
    Document d;
    d.profile = profile;
    d.id = QStringLiteral("00000012");
    // The chained assignment puts the issue date and both ends of the period on the same day.
    d.issueDate = d.periodStart = d.periodEnd = QDate(2024, 1, 15);
    d.seller = Party{QStringLiteral("ラポタ商事"), QStringLiteral("100-0001"), {QStringLiteral("東京都千代田区")},
                     {QStringLiteral("0221"), QStringLiteral("T1234567890123")}, QStringLiteral("T1234567890123")};
    // Under NonTax the seller loses its tax id and is addressed under scheme 0188 with a 13-digit
    // number, like the buyer.
    if (profile == Profile::NonTax) {
        d.seller.taxId.clear();
        d.seller.endpoint = {QStringLiteral("0188"), QStringLiteral("7000012050002")};
    }
    d.buyer = Party{QStringLiteral("山田商店"), {}, {}, {QStringLiteral("0188"), QStringLiteral("1234567890123")}, {}};
    const bool billing = profile == Profile::Billing;
    // Each row's taxable and tax depend on the profile; the category codes and rates are the same
    // in both.
    d.rows[0] = TaxRow{QStringLiteral("10%対象"), QStringLiteral("S"), ExactNumber(10), billing ? 1005 : 1105, billing ? 100 : 0, true};
    d.rows[1] = TaxRow{QStringLiteral("8%対象"), QStringLiteral("AA"), ExactNumber(8), billing ? 500 : 540, billing ? 40 : 0, true};
    Line a;
    a.name = QStringLiteral("りんご");
    a.quantity = ExactNumber(3);
    // Each line's amount is taken from its row, so the sum of the lines by rate agrees with the
    // rows.
    a.amount = d.rows[0].taxable;
    // fraction is needed because 1105 does not divide by 3 (1005 does, giving 335), whereas
    // b.amount / 5 is integer division that comes out whole for both 500 and 540 (100 and 108).
    a.price = ExactNumber::fraction(a.amount, 3);
    // row ties the line to its tax row by index: a to rows[0], b to rows[1].
    a.row = 0;
    Line b;
    b.name = QStringLiteral("牛乳");
    b.quantity = ExactNumber(5);
    b.amount = d.rows[1].taxable;
    b.price = ExactNumber(b.amount / 5);
    b.row = 1;
    d.lines = {a, b};
    // This gives 1505 for Billing and 1645 for NonTax.
    d.lineTotal = d.rows[0].taxable + d.rows[1].taxable;
    d.taxTotal = billing ? 140 : 0;
    // 1505 + 140 and 1645 + 0 both give 1645, so one figure fits both profiles.
    d.taxInclusive = d.payable = 1645;
    d.note = QStringLiteral("毎度ありがとうございます");
    return d;
}

// Keeps only the rule names, dropping the messages; a document that passes every check gives an
// empty list.
QStringList rulesOf(const QByteArray& xml)
{
    QStringList rules;
    for (const RuleFailure& f : checkInvoiceXml(xml))
        rules << f.rule;
    return rules;
}

TEST(PintCheck, SoundInvoicesOfBothProfilesHold)
{
    // Each failure is reported with its message, so a sound document that breaks a rule shows
    // which one and why.
    for (Profile p : {Profile::Billing, Profile::NonTax}) {
        const QByteArray xml = invoiceXml(soundDocument(p));
        const QList<RuleFailure> failures = checkInvoiceXml(xml);
        for (const RuleFailure& f : failures)
            ADD_FAILURE() << f.rule.toStdString() << " " << f.message.toStdString();
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE(xml.contains(customizationId(p).toUtf8()));
    }
}

// One fault: the text from is replaced by to in the sound XML (an empty to deletes it), and the
// check must then name rule; profile chooses which sound document is broken.
struct Fault {
    const char* what;
    const char* from;
    const char* to;
    const char* rule;
    Profile profile = Profile::Billing;
};

TEST(PintCheck, EachSingleFaultIsRefusedWithItsRule)
{
    // Each from must occur in invoiceXml's output exactly as written, indentation and newlines
    // included, so that a change in the XML layout shows up at the ASSERT below.
    const QList<Fault> faults = {
        {"customization", "urn:peppol:pint:billing-1@jp-1", "urn:peppol:pint:billing-1@sg-1", "aligned-ibrp-001-jp"},
        {"profile id", "urn:peppol:bis:billing", "urn:peppol:bis:other", "aligned-ibrp-002-jp"},
        {"type code", "<cbc:InvoiceTypeCode>380", "<cbc:InvoiceTypeCode>381", "aligned-ibrp-cl-02-jp"},
        {"type code without registration", "<cbc:InvoiceTypeCode>480", "<cbc:InvoiceTypeCode>380", "ibr-cl-01-jp-ntr",
         Profile::NonTax},
        {"currency", "<cbc:DocumentCurrencyCode>JPY", "<cbc:DocumentCurrencyCode>USD", "ibr-005"},
        {"invoice number", "<cbc:ID>00000012</cbc:ID>", "", "ibr-002"},
        {"issue date form", "<cbc:IssueDate>2024-01-15", "<cbc:IssueDate>2024/01/15", "ibr-073"},
        {"buyer endpoint", "<cbc:EndpointID schemeID=\"0188\">1234567890123</cbc:EndpointID>", "", "ibr-080"},
        {"buyer scheme", "schemeID=\"0188\">1234567890123", "schemeID=\"9999\">1234567890123", "ibr-cl-25"},
        {"corporate number length", "schemeID=\"0188\">1234567890123", "schemeID=\"0188\">123456789012", "ibr-cl-25"},
        {"registration number", "<cbc:CompanyID>T1234567890123", "<cbc:CompanyID>T123456789012", "aligned-ibr-jp-01"},
        {"registration scheme", "<cbc:CompanyID>T1234567890123</cbc:CompanyID>\n                <cac:TaxScheme>\n                    <cbc:ID>VAT",
         "<cbc:CompanyID>T1234567890123</cbc:CompanyID>\n                <cac:TaxScheme>\n                    <cbc:ID>GST", "aligned-ibr-jp-03"},
        {"country", "<cbc:IdentificationCode>JP", "<cbc:IdentificationCode>US", "ibr-009"},
        {"seller name", "<cbc:RegistrationName>ラポタ商事</cbc:RegistrationName>", "<cbc:RegistrationName></cbc:RegistrationName>", "ibr-006"},
        {"empty element", "<cbc:StreetName>東京都千代田区</cbc:StreetName>", "<cbc:StreetName> </cbc:StreetName>", "ibr-079"},
        {"sum of lines", "<cbc:LineExtensionAmount currencyID=\"JPY\">1505", "<cbc:LineExtensionAmount currencyID=\"JPY\">1504",
         "ibr-co-10"},
        {"line of a rate", "<cbc:LineExtensionAmount currencyID=\"JPY\">500</cbc:LineExtensionAmount>",
         "<cbc:LineExtensionAmount currencyID=\"JPY\">499</cbc:LineExtensionAmount>", "ibr-co-10"},
        {"without tax", "<cbc:TaxExclusiveAmount currencyID=\"JPY\">1505", "<cbc:TaxExclusiveAmount currencyID=\"JPY\">1500",
         "ibr-co-13"},
        {"total tax", "<cbc:TaxAmount currencyID=\"JPY\">140", "<cbc:TaxAmount currencyID=\"JPY\">141", "ibr-co-14"},
        {"with tax", "<cbc:TaxInclusiveAmount currencyID=\"JPY\">1645", "<cbc:TaxInclusiveAmount currencyID=\"JPY\">1646",
         "ibr-co-15"},
        {"payable", "<cbc:PayableAmount currencyID=\"JPY\">1645", "<cbc:PayableAmount currencyID=\"JPY\">1600", "ibr-co-16"},
        {"tax of a rate", "<cbc:TaxableAmount currencyID=\"JPY\">500</cbc:TaxableAmount>\n            <cbc:TaxAmount currencyID=\"JPY\">40",
         "<cbc:TaxableAmount currencyID=\"JPY\">500</cbc:TaxableAmount>\n            <cbc:TaxAmount currencyID=\"JPY\">38",
         "aligned-ibrp-051-jp"},
        {"yen fraction in tax", "<cbc:TaxAmount currencyID=\"JPY\">40<", "<cbc:TaxAmount currencyID=\"JPY\">40.0<", "aligned-ibr-jp-06"},
        {"yen fraction in an amount", "<cbc:PayableAmount currencyID=\"JPY\">1645", "<cbc:PayableAmount currencyID=\"JPY\">1645.00",
         "JPY-whole-yen"},
        {"amount currency", "<cbc:PayableAmount currencyID=\"JPY\">", "<cbc:PayableAmount currencyID=\"USD\">", "ibr-126"},
        {"tax category", "<cbc:ID>AA</cbc:ID>\n                <cbc:Percent>8", "<cbc:ID>K</cbc:ID>\n                <cbc:Percent>8",
         "aligned-ibrp-cl-01-jp"},
        {"line rate", "<cac:ClassifiedTaxCategory>\n                <cbc:ID>S</cbc:ID>\n                <cbc:Percent>10</cbc:Percent>",
         "<cac:ClassifiedTaxCategory>\n                <cbc:ID>S</cbc:ID>", "aligned-ibrp-050-jp"},
        {"unit code", "unitCode=\"H87\">3", "unitCode=\"XXX\">3", "ibr-cl-23"},
        {"negative price", "<cbc:PriceAmount currencyID=\"JPY\">100<", "<cbc:PriceAmount currencyID=\"JPY\">-100<", "ibr-027"},
        {"item name", "<cbc:Name>牛乳</cbc:Name>", "", "ibr-025"},
        {"two notes", "<cbc:Note>毎度ありがとうございます</cbc:Note>",
         "<cbc:Note>毎度ありがとうございます</cbc:Note><cbc:Note>もう一つ</cbc:Note>", "ibr-sr-51"},
        {"no period", "<cac:InvoicePeriod>\n        <cbc:StartDate>2024-01-15</cbc:StartDate>\n        <cbc:EndDate>2024-01-15</cbc:EndDate>\n    </cac:InvoicePeriod>",
         "", "aligned-ibrp-052"},
        {"schema order", "<cbc:ID>00000012</cbc:ID>\n    <cbc:IssueDate>2024-01-15</cbc:IssueDate>",
         "<cbc:IssueDate>2024-01-15</cbc:IssueDate>\n    <cbc:ID>00000012</cbc:ID>", "UBL-Invoice-2.1.xsd"},
        {"no lines", "cac:InvoiceLine>", "cac:InvoiceLineX>", "ibr-016"},
        {"not xml", "</Invoice>", "", "XML"},
        {"registration number without registration", "<cac:PostalAddress>", "<cac:PartyTaxScheme><cbc:CompanyID>T1234567890123</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme><cac:PostalAddress>",
         "aligned-ibr-jp-04-ntr", Profile::NonTax},
        {"tax without registration", "<cbc:TaxableAmount currencyID=\"JPY\">540</cbc:TaxableAmount>\n            <cbc:TaxAmount currencyID=\"JPY\">0",
         "<cbc:TaxableAmount currencyID=\"JPY\">540</cbc:TaxableAmount>\n            <cbc:TaxAmount currencyID=\"JPY\">43", "aligned-ibr-jp-07-ntr",
         Profile::NonTax},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        // A fresh sound document for each fault, so that faults never stack on one another.
        const QByteArray sound = invoiceXml(soundDocument(f.profile));
        // Without this check, a from that no longer occurs would leave the XML unchanged and the
        // test would check nothing.
        ASSERT_TRUE(sound.contains(f.from)) << "the fault's text is not in the sound invoice:\n" << sound.toStdString();
        QByteArray broken = sound;
        // replace changes every occurrence of from, not only the first.
        broken.replace(f.from, f.to);
        const QStringList rules = rulesOf(broken);
        // contains, not equality: one edit may break other rules too, for example an amount that
        // also upsets a sum, and only the named rule has to be among them.
        EXPECT_TRUE(rules.contains(QString::fromUtf8(f.rule))) << rules.join(u' ').toStdString();
    }
}

TEST(PintCheck, TheTaxOfARateMayLieBetweenFloorAndCeiling)
{
    // 1,005 at 10 % is 100.5: 100 and 101 hold, 99 and 102 do not.
    for (const auto& [tax, holds] : {std::pair{100, true}, {101, true}, {99, false}, {102, false}}) {
        // The total tax and the amounts payable follow the row's tax, so the sums stay right and
        // only the rule on the rate's tax can change. For example, tax 99 gives total tax 139 and
        // payable 1505 + 139 = 1644.
        Document d = soundDocument();
        d.rows[0].tax = tax;
        d.taxTotal = tax + 40;
        d.taxInclusive = d.payable = 1505 + tax + 40;
        EXPECT_EQ(rulesOf(invoiceXml(d)).contains(QStringLiteral("aligned-ibrp-051-jp")), !holds) << tax;
    }
    // A negative row: −1,005 at 10 % is −100.5, so −101 and −100 hold.
    Document d = soundDocument();
    d.rows[0].taxable = -1005;
    d.lines[0].amount = -1005;
    // The quantity goes negative while the price stays 335, so the line still comes to −3 × 335 =
    // −1005 and the price never becomes negative.
    d.lines[0].quantity = ExactNumber(-3);
    for (const auto& [tax, holds] : {std::pair{-101, true}, {-100, true}, {-102, false}, {-99, false}}) {
        d.rows[0].tax = tax;
        // −1005 + 500 = −505; with tax −101 the total tax is −61 and the amount payable −566.
        d.lineTotal = -1005 + 500;
        d.taxTotal = tax + 40;
        d.taxInclusive = d.payable = d.lineTotal + d.taxTotal;
        EXPECT_EQ(rulesOf(invoiceXml(d)).contains(QStringLiteral("aligned-ibrp-051-jp")), !holds) << tax;
    }
}

TEST(PintCheck, AddressesAreRefusedUnlessTheyCanBeUsed)
{
    // Accepted: scheme 0188 with a 13-digit number, and scheme 0221 with T followed by 13 digits.
    EXPECT_EQ(endpointProblem({QStringLiteral("0188"), QStringLiteral("1234567890123")}), QString());
    EXPECT_EQ(endpointProblem({QStringLiteral("0221"), QStringLiteral("T1234567890123")}), QString());
    // Refused, in order: a three-digit scheme, an empty number, 14 digits under 0188, 0221 without
    // its T, and an unknown scheme.
    for (const Endpoint& bad : {Endpoint{QStringLiteral("188"), QStringLiteral("1234567890123")},
                                Endpoint{QStringLiteral("0188"), QString()},
                                Endpoint{QStringLiteral("0188"), QStringLiteral("12345678901234")},
                                Endpoint{QStringLiteral("0221"), QStringLiteral("1234567890123")},
                                Endpoint{QStringLiteral("9999"), QStringLiteral("1234567890123")}})
        EXPECT_FALSE(endpointProblem(bad).isEmpty()) << bad.text().toStdString();
    // Full-width digits, a full-width colon and the spaces around them come back as ASCII scheme
    // and number.
    EXPECT_EQ(parseEndpoint(QStringLiteral(" ０１８８：１２３４５６７８９０１２３ ")),
              (Endpoint{QStringLiteral("0188"), QStringLiteral("1234567890123")}));
    // Without a scheme and its separator, no endpoint is read at all.
    EXPECT_FALSE(parseEndpoint(QStringLiteral("1234567890123")).has_value());
}

TEST(PintCheck, TheSupplierBlockGivesNameAddressAndPostalCode)
{
    // The lines the supplier block is given: 〒 is taken off the postal code, and the rest of that
    // line and the next one become the address. The empty line, the TEL line and the registration
    // line do not appear in the address.
    const Party p = supplierParty({QStringLiteral("〒100-0001 東京都千代田区千代田1-1"), QStringLiteral("ラポタビル2階"), QString(),
                                   QStringLiteral("ラポタ商事株式会社"), QStringLiteral("TEL 03-1234-5678"),
                                   QStringLiteral("登録番号 T1234567890123")});
    EXPECT_EQ(p.name, QStringLiteral("ラポタ商事株式会社"));
    EXPECT_EQ(p.postalCode, QStringLiteral("100-0001"));
    EXPECT_EQ(p.address, (QStringList{QStringLiteral("東京都千代田区千代田1-1"), QStringLiteral("ラポタビル2階")}));
    // A postal code without a hyphen is kept as given, and a first line that holds only the postal
    // code adds no address line.
    const Party alone = supplierParty({QStringLiteral("〒1500001"), QStringLiteral("東京都渋谷区"), QString(), QStringLiteral("こばる工房"),
                                       QString(), QString()});
    EXPECT_EQ(alone.postalCode, QStringLiteral("1500001"));
    EXPECT_EQ(alone.address, QStringList{QStringLiteral("東京都渋谷区")});
}

} // namespace
