// A slip as a digital invoice, in-process: the rows' figures, the inner-tax spreading, the
// refusal of a row the rules cannot hold, and the remembered addresses.
#include "../slip/SlipTestSupport.h"
#include "common/Folders.h"
#include "pint/PeppolAddressBook.h"
#include "pint/PintExport.h"
#include "pint/PintXml.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace ksrapo;
using namespace ksrapo::pint;

namespace {

// A slip of 2024/01/15, number 00000012, from ラポタ商事 (registered) to 山田商店.
void fillHeader(SlipDocument& doc)
{
    // Row 8 of Text1 holds the supplier name and row 10 the registration line; the cases below
    // clear row 8 to lose the supplier name, and the non-registered test clears row 10.
    test::typeSlip(doc, {.day = "2024/01/15", .number = "00000012"});
    doc.setText(SlipField::Text1, 8, QStringLiteral("ラポタ商事"));
    doc.setText(SlipField::Text1, 10, QStringLiteral("登録番号 T1234567890123"));
}

// Every test starts from the header above. The tests replace the seller and buyer endpoints in
// addresses one at a time.
struct PintSlip : test::SlipFixture {
    PintSlip() { fillHeader(doc); }
    // The reduced-rate flag is set on row i before its name, quantity and unit price are typed as
    // UTF-8 text. With reduced left out, the row is not reduced-rate.
    void line(int i, const char* name, const char* suu, const char* tanka, bool reduced = false)
    {
        doc.setReducedRate(i, reduced);
        type(F::TextHinmei, i, QString::fromUtf8(name));
        type(F::TextSuu, i, QString::fromUtf8(suu));
        type(F::TextTanka, i, QString::fromUtf8(tanka));
    }
    Addresses addresses{{QStringLiteral("0221"), QStringLiteral("T1234567890123")},
                        {QStringLiteral("0188"), QStringLiteral("1234567890123")}};
};

// Adds the amounts of the invoice lines whose row field equals row, so a row with no lines gives
// 0. The tests compare this sum with that row's taxable amount, which the split lines must reach
// exactly.
qint64 lineSum(const Document& d, int row)
{
    qint64 s = 0;
    for (const Line& l : d.lines)
        if (l.row == row)
            s += l.amount;
    return s;
}

// Rows 0 and 1 are reduced-rate and come to 3×333 + 1×1 = 1000. Rows 2 and 3 are not and come to
// 1100 + 4×27.5 = 1210. Each taxable amount therefore has to be split over uneven lines, down to a
// 1-yen one, and still add up.
TEST_F(PintSlip, InnerTaxLinesAddUpToEachRowsTaxableAmount)
{
    doc.setTaxMode(SlipDocument::InnerTax);
    doc.setRoundingMode(tax::Rounding::HalfUp);
    line(0, "弁当", "3", "333", true);
    line(1, "お茶", "1", "1", true);
    line(2, "配達料", "1", "1100");
    line(3, "容器", "4", "27.5");
    const Built b = fromSlip(doc, addresses);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // The header carries a registration number, so the build takes the Billing profile. The test
    // below clears it and gets NonTax.
    EXPECT_EQ(b.doc.profile, Profile::Billing);
    for (int r = 0; r < 2; ++r) {
        // The document's rows 0 and 1 must carry the same subtotal and tax as the slip's first two
        // summary rows. Row 2 of the total label holds the amount payable.
        EXPECT_EQ(b.doc.rows[r].taxable, doc.text(F::LabelShoukei, r).toLongLong());
        EXPECT_EQ(b.doc.rows[r].tax, doc.text(F::LabelZeikin, r).toLongLong());
        EXPECT_EQ(lineSum(b.doc, r), b.doc.rows[r].taxable);
    }
    EXPECT_EQ(b.doc.payable, doc.text(F::LabelGoukei, 2).toLongLong());
    // An empty result from checkInvoiceXml means the generated XML broke none of the rules it
    // checks.
    EXPECT_TRUE(checkInvoiceXml(invoiceXml(b.doc)).isEmpty());
}

TEST_F(PintSlip, ARowTheRulesCannotHoldIsRefusedWithoutAFile)
{
    doc.setTaxMode(SlipDocument::InnerTax);
    doc.setRoundingMode(tax::Rounding::Down);
    type(F::TextHinmei, 0, QStringLiteral("工具"));
    typeAmount(0, QStringLiteral("1110"));
    // Rounding down splits 1,110 into taxable 1,010 and tax 100.
    ASSERT_EQ(row(0), (QStringList{"1010", "100", "1110"}));
    const Built b = fromSlip(doc, addresses);
    // Building still succeeds. Only writeInvoiceFile refuses the document, naming the rule and the
    // 10% category.
    ASSERT_TRUE(b.ok);
    // The temporary folder and anything in it go away at the end of the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.xml"));
    const auto failure = writeInvoiceFile(path, b.doc);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->rule, QStringLiteral("aligned-ibrp-051-jp"));
    EXPECT_TRUE(failure->message.contains(QStringLiteral("10%対象")));
    // A refused write must leave no partial file at the path.
    EXPECT_FALSE(QFileInfo::exists(path));
    // With 四捨五入 the same amount holds: tax 101, taxable 1,009.
    doc.setRoundingMode(tax::Rounding::HalfUp);
    // The amount is typed again and the totals recalculated so the row shows the new rounding
    // before the document is rebuilt.
    typeAmount(0, QStringLiteral("1110"));
    doc.RecalcTotals();
    ASSERT_EQ(row(0), (QStringList{"1009", "101", "1110"}));
    // An empty optional means the file was written. The same path now exists, which it did not
    // after the refusal.
    EXPECT_FALSE(writeInvoiceFile(path, fromSlip(doc, addresses).doc).has_value());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(PintSlip, WithoutARegistrationNumberEveryAmountIsTaxableWithTaxZero)
{
    // Clearing the registration line is what turns the slip into a non-tax one.
    type(F::Text1, 10, QString());
    line(0, "りんご", "3", "335");
    line(1, "牛乳", "7", "143", true);
    // The seller endpoint no longer uses the T-prefixed value that matched the cleared
    // registration line.
    addresses.seller = {QStringLiteral("0188"), QStringLiteral("7000012050002")};
    const Built b = fromSlip(doc, addresses);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(b.doc.profile, Profile::NonTax);
    for (int r = 0; r < 2; ++r) {
        // With no tax split, each row's taxable amount is its whole total and its tax is 0.
        EXPECT_EQ(b.doc.rows[r].taxable, doc.text(F::LabelGoukei, r).toLongLong());
        EXPECT_EQ(b.doc.rows[r].tax, 0);
        EXPECT_EQ(lineSum(b.doc, r), b.doc.rows[r].taxable);
    }
    EXPECT_EQ(b.doc.payable, doc.text(F::LabelGoukei, 2).toLongLong());
    EXPECT_TRUE(checkInvoiceXml(invoiceXml(b.doc)).isEmpty());
}

TEST_F(PintSlip, WhatCannotBeAnInvoiceIsRefusedWithItsReason)
{
    // Each case names what it breaks, the change it makes to an otherwise valid slip or to the
    // addresses, and the rule id expected back.
    struct Case {
        const char* what;
        std::function<void(SlipDocument&, Addresses&)> change;
        const char* rule;
    };
    const QList<Case> cases = {
        {"no buyer address", [](SlipDocument&, Addresses& a) { a.buyer = {}; }, "ibr-080"},
        {"no seller address", [](SlipDocument&, Addresses& a) { a.seller = {}; }, "ibr-081"},
        {"bad address", [](SlipDocument&, Addresses& a) { a.buyer = {QStringLiteral("01"), QStringLiteral("1")}; }, "ibr-cl-25"},
        {"no customer", [](SlipDocument& d, Addresses&) { d.setText(F::Text1, 3, QString()); }, "ibr-007"},
        {"no supplier name", [](SlipDocument& d, Addresses&) { d.setText(F::Text1, 8, QString()); }, "ibr-006"},
        {"no number", [](SlipDocument& d, Addresses&) { d.setText(F::TextUserNo, 0, QString()); }, "ibr-002"},
        {"no date", [](SlipDocument& d, Addresses&) { d.setText(F::TextDay, 0, QStringLiteral("2024/13/01")); }, "ibr-003"},
        {"tax columns off", [](SlipDocument& d, Addresses&) { d.setNotZei(true); }, "ibr-co-14"},
    };
    // A fresh SlipDocument and a copy of the fixture's addresses are used for each case, so no
    // change carries into the next. Each slip has one valid row of 1 × 100.
    for (const Case& c : cases) {
        SlipDocument d;
        fillHeader(d);
        d.setText(F::TextHinmei, 0, QStringLiteral("りんご"));
        d.setText(F::TextSuu, 0, QStringLiteral("1"));
        d.setText(F::TextTanka, 0, QStringLiteral("100"));
        Addresses a = addresses;
        c.change(d, a);
        const Built b = fromSlip(d, a);
        // Every refusal must give both the rule and a non-empty message. c.what says which case
        // failed.
        EXPECT_FALSE(b.ok) << c.what;
        EXPECT_EQ(b.rule, QString::fromUtf8(c.rule)) << c.what;
        EXPECT_FALSE(b.message.isEmpty()) << c.what;
    }
}

// remember returns an empty string on success and a message on refusal. Entries are keyed by kind
// and name, so one name can hold a different endpoint as customer and as supplier.
TEST(PeppolAddresses, RememberedPerNameAndKindAndKeptOnRewrite)
{
    test::Sandbox box;
    const QString root = box.driveRoot();
    const Endpoint a{QStringLiteral("0188"), QStringLiteral("1234567890123")};
    const Endpoint b{QStringLiteral("0221"), QStringLiteral("T1234567890123")};
    // The trailing blank is stored under the name without it, as the lookup on the next lines
    // shows. The comma stays part of the name.
    EXPECT_EQ(PeppolAddressBook::remember(root, PeppolAddressBook::Kind::Customer, QStringLiteral("山田,商店 "), a), QString());
    EXPECT_EQ(PeppolAddressBook::remember(root, PeppolAddressBook::Kind::Supplier, QStringLiteral("山田,商店"), b), QString());
    PeppolAddressBook book = PeppolAddressBook::read(root);
    EXPECT_EQ(book.find(PeppolAddressBook::Kind::Customer, QStringLiteral("山田,商店")), a);
    EXPECT_EQ(book.find(PeppolAddressBook::Kind::Supplier, QStringLiteral("山田,商店")), b);
    // A lookup matches the whole name only: "山田" does not find "山田,商店".
    EXPECT_FALSE(book.find(PeppolAddressBook::Kind::Customer, QStringLiteral("山田")).has_value());
    // Changing one keeps the other; the lock is given back.
    EXPECT_EQ(PeppolAddressBook::remember(root, PeppolAddressBook::Kind::Customer, QStringLiteral("山田,商店"), b), QString());
    book = PeppolAddressBook::read(root);
    EXPECT_EQ(book.find(PeppolAddressBook::Kind::Customer, QStringLiteral("山田,商店")), b);
    EXPECT_EQ(book.find(PeppolAddressBook::Kind::Supplier, QStringLiteral("山田,商店")), b);
    // No lock file is left in the data folder after a write.
    EXPECT_FALSE(QFileInfo::exists(joinPath(rapoDataFolder(root), QStringLiteral("ksrapo-data.lock"))));
    // A name code page 932 cannot hold is refused and the file stays.
    const QByteArray before = test::readAll(PeppolAddressBook::pathFor(root));
    EXPECT_FALSE(PeppolAddressBook::remember(root, PeppolAddressBook::Kind::Customer, QStringLiteral("😀商店"), a).isEmpty());
    EXPECT_EQ(test::readAll(PeppolAddressBook::pathFor(root)), before);
}

} // namespace
