// Digital invoices (JP PINT) through the built ksrapo-cli: each scenario saves a slip, writes
// it with `pint`, checks the file with the program's own rule check and compares its figures
// with the slip state that `open` prints. When KSRAPO_PINT_EXPORT_DIR names a folder, every
// file written is also copied there, so that it can be run through other validators by hand.
#include "common/Folders.h"
#include "pint/PeppolAddressBook.h"
#include "pint/PintXml.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "ProgramRun.h"
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <optional>

using namespace ksrapo;

namespace {

using PintRun = test::ProcessRun;

// Runs the built ksrapo-cli in the given folder with the input bytes, or empty bytes when none are
// given.
PintRun runCli(const QStringList& args, const std::optional<QByteArray>& input, const QString& folder)
{
    return test::runProcess(QStringLiteral(KSRAPO_CLI_BINARY), args, input.value_or(QByteArray()), folder);
}

// The texts of an XML file by element path ("Invoice/TaxTotal/TaxSubtotal/TaxAmount"), in order,
// and the attributes as "path@name".
QMultiMap<QString, QString> xmlValues(const QByteArray& xml)
{
    // Walks the XML once. path is a stack of element local names, pushed at each start and popped
    // at each end. text collects the characters since the last start element and is saved under
    // the ending element's path only when it is not blank after trimming. So <A><B>x</B></A> gives
    // "A/B" → "x" and nothing for "A". Attributes are stored at the start element as "path@name".
    // A parse error fails the test but still returns what was read.
    QMultiMap<QString, QString> values;
    QXmlStreamReader r(xml);
    QStringList path;
    QString text;
    QList<QMap<QString, QString>> pending;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            text.clear();
            for (const QXmlStreamAttribute& a : r.attributes())
                values.insert(path.join(u'/') + u'@' + a.name().toString(), a.value().toString());
        } else if (r.isCharacters()) {
            text += r.text();
        } else if (r.isEndElement()) {
            if (!text.trimmed().isEmpty())
                values.insert(path.join(u'/'), text.trimmed());
            text.clear();
            path.removeLast();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return values;
}

// In document order (QMultiMap keeps the latest first).
QStringList all(const QMultiMap<QString, QString>& v, const QString& path)
{
    // QMultiMap::values gives the most recently inserted value first, so reversing restores the
    // order in the file. Two subtotals read as 100 then 8 come back as [8, 100] and leave here as
    // [100, 8].
    QStringList list = v.values(path);
    std::reverse(list.begin(), list.end());
    return list;
}

// The first value at path in the order of the file, or an empty string when the path is absent.
QString one(const QMultiMap<QString, QString>& v, const QString& path) { return all(v, path).value(0); }

// Path prefixes that xmlValues keys begin with, for the per-rate tax subtotals, the document
// totals and the invoice lines.
const QString kSubtotal = QStringLiteral("Invoice/TaxTotal/TaxSubtotal");
const QString kTotals = QStringLiteral("Invoice/LegalMonetaryTotal");
const QString kLine = QStringLiteral("Invoice/InvoiceLine");

// The supplier block of a registered business and of one that is not.
const QString kRegisteredSupplier =
    QStringLiteral(R"("〒100-0001 東京都千代田区千代田1-1", "ラポタビル2階", "", "ラポタ商事株式会社", "TEL 03-1234-5678", "登録番号 T1234567890123")");
// The same six fields with an empty registration number. The scenarios that use it pass --seller
// and expect the nontaxinvoice profile.
const QString kUnregisteredSupplier = QStringLiteral(R"("〒150-0001", "東京都渋谷区神宮前1-1", "", "こばる工房", "TEL 03-9999-0000", "")");

// Fills the placeholders in order. .arg(settings) and .arg(taxMode) take %1 and %2. The
// five-argument arg takes the lowest five left, %3 to %7, so %7 becomes an empty string.
// .arg(layout) then fills %8, the OptionEx value. Text1 is the customer's fields followed by the
// supplier's, eleven entries with kCustomer.
QByteArray slipInput(const QString& settings, int taxMode, const QString& customer, const QString& supplier, const QString& lines,
                     const QString& day = QStringLiteral("2024/01/15"), int layout = 0)
{
    return QStringLiteral(R"({"settings": {%1}, "OptionZ": %2, "OptionEx": %8, "TextDay": "%3", "ComboDenpyou": "納品書",
        "TextUserNo": "00000012", "Text1": [%4, %5], "TextMss": "毎度ありがとうございます", "lines": [%6]%7})")
        .arg(settings)
        .arg(taxMode)
        .arg(day, customer, supplier, lines, QString())
        .arg(layout)
        .toUtf8();
}

// Five Text1 fields of the customer: postal code, address, an empty field, the name and the phone.
const QString kCustomer = QStringLiteral(R"("100-0002", "東京都千代田区皇居外苑1-1", "", "山田商店", "03-0000-0000")");
// A --buyer value in "scheme:identifier" form. The remembered-address test shows the part before
// the colon written as the schemeID and the rest as the EndpointID.
const QString kBuyer = QStringLiteral("0188:1234567890123");

// One pint run. With ok set, the run must succeed and report profile. Without it, the run must end
// with status 1 and a message that contains refusal, and it must leave no file.
struct Scenario {
    const char* name;
    QByteArray input;
    QStringList extraArgs;  // besides FILE --out OUT
    bool ok;
    const char* profile;    // "billing" / "nontaxinvoice"
    const char* refusal;    // a text the refusal names
};

QString linesOf(const QStringList& lines) { return lines.join(u','); }

QString manyDecimalLines()
{
    QStringList lines;
    for (int i = 0; i < 28; ++i) {
        lines << QStringLiteral(R"({"TextHinmei": "部品%1", "CheckZei": %2, "TextSuu": "%3", "TextTanka": "%4"})")
                     .arg(i + 1)
                     .arg(i % 3 == 0 ? 1 : 0)
                     .arg(QString::number(1.25 + i * 0.5))
                     .arg(QString::number(33.3 + i * 7.15));
    }
    return lines.join(u',');
}

class Pint : public ::testing::Test {
protected:
    // Each test gets its own Sandbox, and the slip folder and data folder exist before the first
    // save.
    Pint()
    {
        QDir().mkpath(slipFolder());
        QDir().mkpath(box.dataFolder());
    }
    PintRun cli(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt)
    {
        return runCli(args, input, box.root());
    }
    // Slips go to a plain folder under the sandbox root.
    QString slipFolder() const { return box.root() + QStringLiteral("/slips"); }
    QString file(const QString& name) const { return box.root() + u'/' + name; }

    // Every scenario saves with the same number and customer and, bar the summary test, on the
    // same day. Without --replace a later save would meet the name an earlier one took. The full
    // path is built from the bare file name the command reports.
    QString save(const QByteArray& input)
    {
        const PintRun r = cli({QStringLiteral("save"), slipFolder(), QStringLiteral("--replace")}, input);
        EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
        return slipFolder() + u'/' + r.object().value(QStringLiteral("file")).toString();
    }

    // Checks a written file with the program's own rules and keeps a copy when asked to.
    QMultiMap<QString, QString> checked(const QString& path, const char* scenario)
    {
        const QByteArray xml = test::readAll(path);
        // Each rule the program's own check finds broken becomes a separate test failure that
        // names the scenario and the rule.
        const QList<pint::RuleFailure> failures = pint::checkInvoiceXml(xml);
        for (const pint::RuleFailure& f : failures)
            ADD_FAILURE() << scenario << ": " << f.rule.toStdString() << " " << f.message.toStdString();
        const QString keep = qEnvironmentVariable("KSRAPO_PINT_EXPORT_DIR");
        // QFile::copy does not overwrite an existing file, so a copy kept from an earlier run is
        // removed first.
        if (!keep.isEmpty()) {
            QFile::remove(keep + u'/' + QString::fromUtf8(scenario) + QStringLiteral(".xml"));
            QFile::copy(path, keep + u'/' + QString::fromUtf8(scenario) + QStringLiteral(".xml"));
        }
        return xmlValues(xml);
    }

    // The figures of the file against the slip state of `open`.
    void compareWithSlip(const QMultiMap<QString, QString>& x, const QString& slip, bool billing, const char* scenario)
    {
        SCOPED_TRACE(scenario);
        // `open` prints the slip state. row(key, r) is the r-th string of that key's array: rows 0
        // and 1 hold the two tax rates, and row 2 the slip's totals.
        const QJsonObject state = cli({QStringLiteral("open"), slip}).object();
        auto row = [&](const char* key, int r) { return state.value(QLatin1String(key)).toArray().at(r).toString(); };
        const QStringList taxable = all(x, kSubtotal + QStringLiteral("/TaxableAmount"));
        const QStringList tax = all(x, kSubtotal + QStringLiteral("/TaxAmount"));
        const QStringList percent = all(x, kSubtotal + QStringLiteral("/TaxCategory/Percent"));
        QStringList expectedTaxable, expectedTax, expectedPercent;
        const QStringList rates = {row("SlipZei", 0), row("SlipZei", 1)};
        for (int r = 0; r < 2; ++r) {
            // A rate row whose total and subtotal are both "0" is not on the slip, and the file is
            // expected to have no TaxSubtotal for it. The remaining rows keep the order of rows 0
            // and 1.
            if (row("LabelGoukei", r) == QLatin1String("0") && row("LabelShoukei", r) == QLatin1String("0"))
                continue;
            // A billing file takes the subtotal as its taxable amount and the row's tax. The other
            // profile takes the tax-inclusive total as taxable, with a tax of 0.
            expectedTaxable << (billing ? row("LabelShoukei", r) : row("LabelGoukei", r));
            expectedTax << (billing ? row("LabelZeikin", r) : QStringLiteral("0"));
            expectedPercent << rates.at(r);
        }
        EXPECT_EQ(taxable, expectedTaxable);
        EXPECT_EQ(tax, expectedTax);
        EXPECT_EQ(percent, expectedPercent);
        EXPECT_EQ(one(x, QStringLiteral("Invoice/TaxTotal/TaxAmount")), billing ? row("LabelZeikin", 2) : QStringLiteral("0"));
        EXPECT_EQ(one(x, kTotals + QStringLiteral("/TaxInclusiveAmount")), row("LabelGoukei", 2));
        EXPECT_EQ(one(x, kTotals + QStringLiteral("/PayableAmount")), row("LabelGoukei", 2));
        EXPECT_EQ(one(x, kTotals + QStringLiteral("/TaxExclusiveAmount")), billing ? row("LabelShoukei", 2) : row("LabelGoukei", 2));
        EXPECT_EQ(one(x, QStringLiteral("Invoice/ID")), state.value(QStringLiteral("TextUserNo")).toString());
        EXPECT_EQ(one(x, QStringLiteral("Invoice/InvoiceTypeCode")), billing ? QStringLiteral("380") : QStringLiteral("480"));
        // The slip day in slashes becomes the ISO form with dashes, as in 2024/01/15 → 2024-01-15.
        EXPECT_EQ(one(x, QStringLiteral("Invoice/IssueDate")),
                  QString(state.value(QStringLiteral("TextDay")).toString()).replace(u'/', u'-'));
        // Every JPY amount is whole yen.
        for (auto it = x.begin(); it != x.end(); ++it)
            if (it.key().endsWith(QLatin1String("Amount")) && !it.key().endsWith(QLatin1String("PriceAmount")))
                EXPECT_FALSE(it.value().contains(u'.')) << it.key().toStdString() << " " << it.value().toStdString();
        // A line with a negative quantity, such as the return line of -2 at 180, still has to give
        // its price as a positive number.
        for (const QString& price : all(x, kLine + QStringLiteral("/Price/PriceAmount")))
            EXPECT_FALSE(price.startsWith(u'-')) << price.toStdString();
    }

    test::Sandbox box;
};

// Each scenario saves its slip, writes it with pint and checks the outcome. The three outer-*
// scenarios differ only in ComboZHashiSuu 0, 1 and 2. The inner-* ones set the tax mode to 1. The
// refused ones name the text their message must contain.
TEST_F(Pint, ScenariosWriteFilesThatHoldTheRulesAndTheSlipsFigures)
{
    const QString mixed = linesOf({R"({"TextHinmei": "りんご", "TextSuu": "3", "TextTanka": "335"})",
                                   R"({"TextHinmei": "牛乳", "CheckZei": 1, "TextSuu": "7", "TextTanka": "143", "TextBikou": "冷蔵"})"});
    const QList<Scenario> scenarios = {
        {"outer-down-mixed", slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kRegisteredSupplier, mixed), {"--buyer", kBuyer},
         true, "billing", ""},
        {"outer-halfup-mixed", slipInput(R"("ComboZHashiSuu": 1)", 0, kCustomer, kRegisteredSupplier, mixed), {"--buyer", kBuyer},
         true, "billing", ""},
        {"outer-up-mixed", slipInput(R"("ComboZHashiSuu": 2)", 0, kCustomer, kRegisteredSupplier, mixed), {"--buyer", kBuyer},
         true, "billing", ""},
        {"28-decimal-lines", slipInput(R"("ComboZHashiSuu": 1)", 0, kCustomer, kRegisteredSupplier, manyDecimalLines(),
                                       QStringLiteral("2024/01/15"), 1),
         {"--buyer", kBuyer, "--due", "2024/02/29"}, true, "billing", ""},
        {"discount-line", slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kRegisteredSupplier,
                                    linesOf({R"({"TextHinmei": "作業代", "TextSuu": "2", "TextTanka": "15000"})",
                                             R"({"TextHinmei": "値引", "TextKingaku": "-1234"})",
                                             R"({"TextHinmei": "返品", "CheckZei": 1, "TextSuu": "-2", "TextTanka": "180"})",
                                             R"({"TextHinmei": "お菓子", "CheckZei": 1, "TextSuu": "10", "TextTanka": "180"})",
                                             R"({"TextHinmei": "※次回納品は月末です"})"})),
         {"--buyer", kBuyer}, true, "billing", ""},
        {"inner-holds", slipInput(R"("ComboZHashiSuu": 1)", 1, kCustomer, kRegisteredSupplier,
                                  linesOf({R"({"TextHinmei": "弁当", "CheckZei": 1, "TextSuu": "3", "TextTanka": "333"})",
                                           R"({"TextHinmei": "お茶", "CheckZei": 1, "TextSuu": "1", "TextTanka": "1"})",
                                           R"({"TextHinmei": "配達料", "TextKingaku": "1100"})",
                                           R"({"TextHinmei": "容器", "TextSuu": "4", "TextTanka": "27.5"})"})),
         {"--buyer", kBuyer}, true, "billing", ""},
        {"inner-refused", slipInput(R"("ComboZHashiSuu": 0)", 1, kCustomer, kRegisteredSupplier,
                                    linesOf({R"({"TextHinmei": "工具", "TextKingaku": "1110"})"})),
         {"--buyer", kBuyer}, false, "", "aligned-ibrp-051-jp"},
        {"names-with-markup", slipInput(R"("ComboZHashiSuu": 0)", 0,
                                        QStringLiteral(R"("", "大阪市 <北区> & \"梅田\"", "", "A&B <商店> \"本店\"", "")"),
                                        QStringLiteral(R"("", "", "", "ラポタ&コ <株>", "", "T1234567890123")"),
                                        linesOf({R"({"TextHinmei": "<ねじ> & \"ボルト\"", "TextSuu": "1", "TextTanka": "1000", "TextBikou": "a<b&c"})"})),
         {"--buyer", kBuyer}, true, "billing", ""},
        {"unregistered-supplier", slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kUnregisteredSupplier, mixed),
         {"--buyer", kBuyer, "--seller", "0188:7000012050002"}, true, "nontaxinvoice", ""},
        {"unregistered-inner", slipInput(R"("ComboZHashiSuu": 0)", 1, kCustomer, kUnregisteredSupplier,
                                         linesOf({R"({"TextHinmei": "工具", "TextKingaku": "1110"})"})),
         {"--buyer", kBuyer, "--seller", "0188:7000012050002"}, true, "nontaxinvoice", ""},
        {"new-customer-without-address", slipInput(R"("ComboZHashiSuu": 0)", 0,
                                                   QStringLiteral(R"("", "", "", "初めての商店", "")"), kRegisteredSupplier, mixed),
         {}, false, "", "ibr-080"},
        {"malformed-address", slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kRegisteredSupplier, mixed),
         {"--buyer", "188:1234567890123"}, false, "", "4桁"},
        {"empty-address", slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kRegisteredSupplier, mixed),
         {"--buyer", "0188:"}, false, "", "ibr-cl-25"},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const QString slip = save(s.input);
        const QString out = file(QString::fromUtf8(s.name) + QStringLiteral(".xml"));
        // The output is removed before each run, so the check that a refused run wrote no file
        // cannot be misled by a file left from an earlier run.
        QFile::remove(out);
        const PintRun r = cli(QStringList{QStringLiteral("pint"), slip, QStringLiteral("--out"), out} + s.extraArgs);
        if (!s.ok) {
            EXPECT_EQ(r.rc, 1) << r.out.toStdString();
            EXPECT_TRUE(r.messageText().contains(QString::fromUtf8(s.refusal))) << r.messageText().toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
            EXPECT_FALSE(r.object().contains(QStringLiteral("file")));
            continue;
        }
        ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.object().value(QStringLiteral("file")).toString(), out);
        EXPECT_EQ(r.object().value(QStringLiteral("profile")).toString(), QString::fromUtf8(s.profile));
        const auto x = checked(out, s.name);
        // Only the billing profile compares taxable amounts with subtotals and carries tax;
        // nontaxinvoice files are compared with zero tax.
        compareWithSlip(x, slip, QByteArray(s.profile) == "billing", s.name);
    }
}

TEST_F(Pint, TheRefusedInnerTaxRowIsNamedAndAnOldFileIsKept)
{
    const QString slip = save(slipInput(R"("ComboZHashiSuu": 0)", 1, kCustomer, kRegisteredSupplier,
                                        R"({"TextHinmei": "工具", "TextKingaku": "1110"})"));
    // A file already at the output path must keep its content "old" after the refusal.
    const QString out = file(QStringLiteral("old.xml"));
    ASSERT_TRUE(test::writeAll(out, "old"));
    const PintRun r = cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), out, QStringLiteral("--buyer"), kBuyer});
    EXPECT_EQ(r.rc, 1);
    // 1,110 yen at 10 % inner tax rounded down: tax 100, taxable 1,010, and the rule wants 101.
    EXPECT_TRUE(r.messageText().contains(QStringLiteral("10%対象"))) << r.messageText().toStdString();
    EXPECT_TRUE(r.messageText().contains(QStringLiteral("100"))) << r.messageText().toStdString();
    EXPECT_TRUE(r.messageText().contains(QStringLiteral("1010"))) << r.messageText().toStdString();
    EXPECT_EQ(test::readAll(out), QByteArray("old"));
    // The refused export remembered nothing.
    EXPECT_FALSE(QFileInfo::exists(pint::PeppolAddressBook::pathFor(box.driveRoot())));
}

TEST_F(Pint, TheCustomersAddressIsRememberedByName)
{
    const QString slip = save(slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kRegisteredSupplier,
                                        R"({"TextHinmei": "りんご", "TextSuu": "1", "TextTanka": "100"})"));
    const QString first = file(QStringLiteral("first.xml"));
    // The first run passes --buyer and, by succeeding, creates the address book under the drive
    // root.
    ASSERT_EQ(cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), first, QStringLiteral("--buyer"),
                   QStringLiteral("0221:T9876543210987")}).rc, 0);
    EXPECT_TRUE(QFileInfo::exists(pint::PeppolAddressBook::pathFor(box.driveRoot())));

    const QString second = file(QStringLiteral("second.xml"));
    // This run gives no --buyer; the customer's address must come from the book. The endpoint
    // "0221:T9876543210987" comes back as schemeID 0221 and EndpointID T9876543210987.
    const PintRun r = cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), second});
    ASSERT_EQ(r.rc, 0) << r.out.toStdString();
    const auto x = checked(second, "remembered-address");
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingCustomerParty/Party/EndpointID")), QStringLiteral("T9876543210987"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingCustomerParty/Party/EndpointID@schemeID")), QStringLiteral("0221"));
    // The supplier's address defaults to 0221 with the registration number.
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingSupplierParty/Party/EndpointID")), QStringLiteral("T1234567890123"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingSupplierParty/Party/PostalAddress/PostalZone")), QStringLiteral("100-0001"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingSupplierParty/Party/PostalAddress/StreetName")),
              QStringLiteral("東京都千代田区千代田1-1"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingCustomerParty/Party/PostalAddress/PostalZone")), QStringLiteral("100-0002"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/AccountingCustomerParty/Party/PartyLegalEntity/RegistrationName")),
              QStringLiteral("山田商店"));
    // A new --buyer replaces it.
    ASSERT_EQ(cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), second, QStringLiteral("--buyer"), kBuyer}).rc, 0);
    ASSERT_EQ(cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), second}).rc, 0);
    EXPECT_EQ(one(xmlValues(test::readAll(second)), QStringLiteral("Invoice/AccountingCustomerParty/Party/EndpointID")),
              QStringLiteral("1234567890123"));
}

TEST_F(Pint, LinesNotesAndSignsAreWrittenAsTheSlipHasThem)
{
    // Three lines: a fractional quantity, a discount given only as an amount, with a remark, and a
    // line with a name alone.
    const QString slip = save(slipInput(R"("ComboZHashiSuu": 1)", 1, kCustomer, kRegisteredSupplier,
                                        linesOf({R"({"TextHinmei": "弁当", "CheckZei": 1, "TextSuu": "2.5", "TextTanka": "540"})",
                                                 R"({"TextHinmei": "値引", "CheckZei": 1, "TextKingaku": "-100", "TextBikou": "雨の日"})",
                                                 R"({"TextHinmei": "お届けは午前中"})"})));
    const QString out = file(QStringLiteral("lines.xml"));
    const PintRun r = cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), out, QStringLiteral("--buyer"), kBuyer});
    ASSERT_EQ(r.rc, 0) << r.out.toStdString();
    const auto x = checked(out, "lines-notes-signs");
    EXPECT_EQ(all(x, kLine + QStringLiteral("/Item/Name")), (QStringList{"弁当", "値引"}));
    // The discount line has no quantity on the slip and is written with quantity -1. The name-only
    // line becomes no invoice line at all.
    EXPECT_EQ(all(x, kLine + QStringLiteral("/InvoicedQuantity")), (QStringList{"2.5", "-1"}));
    EXPECT_EQ(all(x, kLine + QStringLiteral("/Note")), QStringList{"雨の日"});
    EXPECT_EQ(all(x, kLine + QStringLiteral("/Item/ClassifiedTaxCategory/ID")), (QStringList{"AA", "AA"}));
    // 1,250 at 8 % inner tax, half up: tax 93, taxable 1,157, spread over the two lines.
    EXPECT_EQ(all(x, kSubtotal + QStringLiteral("/TaxableAmount")), QStringList{"1157"});
    const QStringList amounts = all(x, kLine + QStringLiteral("/LineExtensionAmount"));
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[0].toLongLong() + amounts[1].toLongLong(), 1157);
    EXPECT_LT(amounts[1].toLongLong(), 0);
    // The name-only line is joined to the slip's TextMss with a newline in the invoice note.
    EXPECT_EQ(one(x, QStringLiteral("Invoice/Note")), QStringLiteral("毎度ありがとうございます\nお届けは午前中"));
    compareWithSlip(x, slip, true, "lines-notes-signs");
}

TEST_F(Pint, UsageErrors)
{
    const QString slip = save(slipInput(R"("ComboZHashiSuu": 0)", 0, kCustomer, kRegisteredSupplier,
                                        R"({"TextHinmei": "りんご", "TextSuu": "1", "TextTanka": "100"})"));
    // Status 2 for three usage errors: no --out, a --due date with dashes where the other runs use
    // slashes, and no slip.
    EXPECT_EQ(cli({QStringLiteral("pint"), slip}).rc, 2);
    EXPECT_EQ(cli({QStringLiteral("pint"), slip, QStringLiteral("--out"), file("a.xml"), QStringLiteral("--due"),
                   QStringLiteral("2024-02-01")}).rc, 2);
    EXPECT_EQ(cli({QStringLiteral("pint"), QStringLiteral("--out"), file("a.xml")}).rc, 2);
}

// The consolidated invoice of a period closing on the 20th, as a summary invoice.
TEST_F(Pint, TheConsolidatedInvoiceOfAPeriodIsASummaryInvoice)
{
    // Saves a slip that differs from slipInput's only in day, number, lines and tax mode. The
    // number replaces the default "00000012" in the input bytes.
    auto slipOf = [&](const char* day, const char* number, const QString& lines, int taxMode = 0) {
        QByteArray in = slipInput(R"("ComboZHashiSuu": 0)", taxMode, kCustomer, kRegisteredSupplier, lines, QString::fromUtf8(day));
        in.replace("00000012", number);
        return save(in);
    };
    // With closing on the 20th and the chosen slip on 2024/01/20, the period runs from 2023/12/21
    // to 2024/01/20. The slips of 12/20 and 1/21 fall outside it, and their items must not appear.
    slipOf("2023/12/20", "00000001", R"({"TextHinmei": "前期間", "TextSuu": "1", "TextTanka": "999"})");
    slipOf("2023/12/21", "00000002", linesOf({R"({"TextHinmei": "りんご", "TextSuu": "3", "TextTanka": "335"})",
                                              R"({"TextHinmei": "牛乳", "CheckZei": 1, "TextSuu": "7", "TextTanka": "143"})"}));
    slipOf("2024/01/05", "00000003", linesOf({R"({"TextHinmei": "作業代", "TextKingaku": "5000"})",
                                              R"({"TextHinmei": "値引", "TextKingaku": "-500"})"}));
    const QString chosen = slipOf("2024/01/20", "00000004", R"({"TextHinmei": "パン", "CheckZei": 1, "TextSuu": "4", "TextTanka": "150"})");
    slipOf("2024/01/21", "00000005", R"({"TextHinmei": "次期間", "TextSuu": "1", "TextTanka": "777"})");

    // Closing day 20 with a carried-over amount of 12,000. The same arguments give the JSON state
    // first and then, with --pint, the file, so both describe the same gathering.
    const QStringList invoiceArgs = {QStringLiteral("invoice"), chosen, QStringLiteral("--closing"), QStringLiteral("20"),
                                     QStringLiteral("--carry"), QStringLiteral("12000")};
    const QJsonObject state = cli(invoiceArgs).object();
    const QJsonObject invoice = state.value(QStringLiteral("invoice")).toObject();
    const QString out = file(QStringLiteral("summary.xml"));
    const PintRun r = cli(invoiceArgs + QStringList{QStringLiteral("--pint"), out, QStringLiteral("--buyer"), kBuyer,
                                                    QStringLiteral("--due"), QStringLiteral("2024/02/10")});
    ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("profile")).toString(), QStringLiteral("billing"));
    const auto x = checked(out, "summary-20th");
    EXPECT_EQ(one(x, QStringLiteral("Invoice/InvoicePeriod/StartDate")), QStringLiteral("2023-12-21"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/InvoicePeriod/EndDate")), QStringLiteral("2024-01-20"));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/DueDate")), QStringLiteral("2024-02-10"));
    EXPECT_EQ(all(x, kLine + QStringLiteral("/Item/Name")), (QStringList{"りんご", "牛乳", "作業代", "値引", "パン"}));
    // Each invoice line refers back to the number of the slip it came from, and its own period
    // starts on that slip's day.
    EXPECT_EQ(all(x, kLine + QStringLiteral("/DocumentReference/ID")),
              (QStringList{"00000002", "00000002", "00000003", "00000003", "00000004"}));
    EXPECT_EQ(all(x, kLine + QStringLiteral("/InvoicePeriod/StartDate")),
              (QStringList{"2023-12-21", "2023-12-21", "2024-01-05", "2024-01-05", "2024-01-20"}));
    auto column = [&](const char* key) {
        QStringList s;
        for (const QJsonValue& v : invoice.value(QLatin1String(key)).toArray())
            s << v.toString();
        return s;
    };
    // The two per-rate subtotals and taxes must match rows 0 and 1 of the invoice's columns, in
    // that order; row 2 holds the total tax.
    EXPECT_EQ(all(x, kSubtotal + QStringLiteral("/TaxableAmount")), (QStringList{column("LabelShoukei")[0], column("LabelShoukei")[1]}));
    EXPECT_EQ(all(x, kSubtotal + QStringLiteral("/TaxAmount")), (QStringList{column("LabelZeikin")[0], column("LabelZeikin")[1]}));
    EXPECT_EQ(one(x, QStringLiteral("Invoice/TaxTotal/TaxAmount")), column("LabelZeikin")[2]);
    // The payable amount is Text2[1], while Text2[3] differs from it. The carried 12,000 appears
    // only in the note, formatted with a thousands comma.
    EXPECT_EQ(one(x, kTotals + QStringLiteral("/PayableAmount")), column("Text2")[1]);
    EXPECT_EQ(one(x, kTotals + QStringLiteral("/TaxInclusiveAmount")), column("LabelGoukei")[2]);
    // The carried-over amount is not billed again: it is told in the note.
    EXPECT_NE(one(x, kTotals + QStringLiteral("/PayableAmount")), column("Text2")[3]);
    EXPECT_TRUE(one(x, QStringLiteral("Invoice/Note")).contains(QStringLiteral("繰越額 12,000円"))) << one(x, QStringLiteral("Invoice/Note")).toStdString();
}

} // namespace
