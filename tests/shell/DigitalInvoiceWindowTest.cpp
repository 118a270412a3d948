// 電子インボイス in the window: the toolbar button of the slip page and the button of the
// invoice window reach the digital invoice through their handlers, ask the addresses (the
// dialog is scripted here), propose the archive's name in the save dialog, remember the
// addresses in the data root and refuse in Japanese what the rules cannot hold.
#include "invoice/ui/InvoiceWindow.h"
#include "pint/PeppolAddressBook.h"
#include "pint/PintExport.h"
#include "pint/PintXml.h"
#include "pint/ui/PeppolAddressDialog.h"
#include "platform/FileDialogs.h"
#include "platform/ui/PictureButton.h"
#include "shell/Features.h"
#include "shell/Toolbar.h"
#include "slipfiles/SlipFiles.h"
#include "StartedWindow.h"
#include "support/CustomerSlips.h"
#include "PressButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Fixture for the digital invoice in the started window: it gives the window scripted file dialogs
// and replaces the address question with a script, so no real dialog opens and each test decides
// every answer in advance.
class DigitalInvoiceInWindow : public test::StartedWindow {
protected:
    // The ask callback records each question before answering. Answers are used in order, one per
    // question. An empty queue returns nullopt, which the tests treat as cancelling the question.
    DigitalInvoiceInWindow()
    {
        form.setFileDialogs(&dialogs);
        form.features().digitalInvoice().setAsk([this](const pint::AddressQuestion& q) -> std::optional<pint::AddressQuestion> {
            questions << q;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        });
    }
    // The window comes from the base fixture, which is destroyed after this fixture's members.
    // Detaching the dialogs here stops the window from keeping a pointer to the destroyed dialogs
    // member.
    ~DigitalInvoiceInWindow() override { form.setFileDialogs(nullptr); }

    void registeredSupplier()
    {
        doc.setText(F::Text1, 8, QStringLiteral("ラポタ商事"));
        doc.setText(F::Text1, 10, QStringLiteral("登録番号 T1234567890123"));
    }
    // The buyer is parsed from "scheme:id" text such as 0188:1234567890123. The seller is always
    // scheme 0221 with the number from registeredSupplier.
    pint::AddressQuestion answer(const QString& buyer)
    {
        pint::AddressQuestion a;
        a.buyer = *pint::parseEndpoint(buyer);
        a.seller = {QStringLiteral("0221"), QStringLiteral("T1234567890123")};
        return a;
    }
    // Joins every prompt as title|text, one per line. Assertions can then search for a title and
    // text together, and a failing check prints everything that was shown.
    QString warnings() const
    {
        QStringList t;
        for (const Prompt& p : prompter.prompts())
            t << p.title + u'|' + p.text;
        return t.join(u'\n');
    }

    // Each path queued here is what the next save dialog returns; requests() keeps what each
    // dialog was asked to propose.
    ScriptedFileDialogs dialogs;
    QList<pint::AddressQuestion> questions;
    QList<pint::AddressQuestion> answers;
};

// Exporting three times covers a new customer, a cancelled question, and a remembered address.
TEST_F(DigitalInvoiceInWindow, TheToolbarCommandWritesTheSlipAndRemembersTheAddress)
{
    ASSERT_NE(form.toolbar()->button(33), nullptr);
    EXPECT_EQ(form.toolbar()->button(33)->toolTip(), QStringLiteral("電子インボイス（JP PINT）出力"));
    test::typeYamadaSlip(doc, "2024/01/15", "00000012", "1000");
    registeredSupplier();
    const QString out = box.root() + QStringLiteral("/slip.xml");
    answers << answer(QStringLiteral("0188:1234567890123"));
    dialogs.queue(out);
    pressButton(form, Command::ExportDigitalInvoice);

    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].customerName, QStringLiteral("山田商店"));
    // A customer with no stored address is asked with scheme 0188 and an empty id.
    EXPECT_EQ(questions[0].buyer, (pint::Endpoint{QStringLiteral("0188"), QString()}));  // a new customer
    EXPECT_EQ(questions[0].seller, (pint::Endpoint{QStringLiteral("0221"), QStringLiteral("T1234567890123")}));
    ASSERT_EQ(dialogs.requests().size(), 1);
    // The proposed archive name begins with the slip's date in eight digits and holds the customer
    // name.
    const QString proposed = QFileInfo(dialogs.requests()[0].proposed).fileName();
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("20240115_1100_山田商店_")) && proposed.endsWith(QStringLiteral(".xml")))
        << proposed.toStdString();
    ASSERT_TRUE(QFileInfo::exists(out)) << warnings().toStdString();
    EXPECT_TRUE(pint::checkInvoiceXml(test::readAll(out)).isEmpty());
    EXPECT_TRUE(test::readAll(out).contains("<cbc:PayableAmount currencyID=\"JPY\">1100</cbc:PayableAmount>"));

    // The next time the address is there, and the save dialog starts in the folder used.
    const auto remembered = pint::PeppolAddressBook::read(form.dataRoot()).find(pint::PeppolAddressBook::Kind::Customer,
                                                                               QStringLiteral("山田商店"));
    EXPECT_EQ(remembered, (pint::Endpoint{QStringLiteral("0188"), QStringLiteral("1234567890123")}));
    // The answer queue is empty now, so the question is cancelled. The request count staying at 1
    // proves no save dialog followed.
    pressButton(form, Command::ExportDigitalInvoice);  // cancelled in the question: nothing asked further
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].buyer, *remembered);
    EXPECT_EQ(dialogs.requests().size(), 1);
    answers << answer(QStringLiteral("0188:1234567890123"));
    pressButton(form, Command::ExportDigitalInvoice);
    ASSERT_EQ(dialogs.requests().size(), 2);
    // The third export proposes the folder of the first file written.
    EXPECT_EQ(QFileInfo(dialogs.requests()[1].proposed).absolutePath(), QFileInfo(out).absolutePath());
}

TEST_F(DigitalInvoiceInWindow, RefusalsAreJapaneseMessagesAndWriteNothing)
{
    // With inner tax and rounding down, 1110 holds 1110 × 10 / 110 = 100.9 of tax, kept as 100.
    test::typeYamadaSlip(doc, "2024/01/15", "00000012", "1110");
    registeredSupplier();
    doc.setRoundingMode(tax::Rounding::Down);
    doc.setTaxMode(SlipDocument::InnerTax);
    ASSERT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("100"));
    const QString out = box.root() + QStringLiteral("/refused.xml");
    // A malformed address is asked again, with the message.
    answers << answer(QStringLiteral("188:1")) << answer(QStringLiteral("0188:1234567890123"));
    dialogs.queue(out);
    pressButton(form, Command::ExportDigitalInvoice);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(out));
    const QString shown = warnings();
    EXPECT_TRUE(shown.contains(QStringLiteral("電子インボイス|取引先のアドレス「188:1」"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("電子インボイスを出力できません。"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("aligned-ibrp-051-jp"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("10%対象"))) << shown.toStdString();
}

// Two saved slips of 1000 and 2000, gathered from the open panel, give one summary invoice of 1100
// + 2200 = 3300 with one line per slip.
TEST_F(DigitalInvoiceInWindow, TheInvoiceWindowsButtonWritesTheSummaryInvoice)
{
    for (const auto& [day, number, price] : {std::tuple{"2024/01/15", "1", "1000"}, {"2024/01/20", "2", "2000"}}) {
        test::typeYamadaSlip(doc, day, number, price);
        registeredSupplier();
        ASSERT_TRUE(form.slipFiles().SaveSlip(false).saved());
    }
    pressButton(form, Command::ShowOpenPanel);
    ASSERT_TRUE(form.slipFiles().list().selectName(QStringLiteral("240115_00000001_山田商店")));
    pressButton(form, Command::GatherCustomerSlips);
    const QString out = box.root() + QStringLiteral("/invoice.xml");
    answers << answer(QStringLiteral("0188:1234567890123"));
    dialogs.queue(out);
    bool shown = false;
    // The timer is set before the press so that its callback runs during the press, while the
    // invoice window is open. Closing the window lets the press return, and ASSERT_TRUE(shown)
    // proves the callback ran.
    QTimer::singleShot(0, [&] {
        auto* w = form.findChild<InvoiceWindow*>(QStringLiteral("Form2"));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->digitalInvoiceButton(), nullptr);
        EXPECT_TRUE(w->digitalInvoiceButton()->isVisible());
        w->digitalInvoiceCommand();
        shown = true;
        w->close();
    });
    pressButton(form, Command::HandOverToInvoice);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QFileInfo::exists(out)) << warnings().toStdString();
    const QByteArray xml = test::readAll(out);
    EXPECT_TRUE(pint::checkInvoiceXml(xml).isEmpty());
    EXPECT_EQ(xml.count("<cac:InvoiceLine>"), 2);
    EXPECT_TRUE(xml.contains("<cbc:PayableAmount currencyID=\"JPY\">3300</cbc:PayableAmount>"));
    // Each line carries its slip's number and date.
    EXPECT_EQ(xml.count("<cac:DocumentReference>"), 2);
    // The first line's reference carries slip number "1" as saved, without the zero padding of the
    // file name.
    EXPECT_TRUE(xml.contains("<cac:DocumentReference>\n            <cbc:ID>1</cbc:ID>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<cbc:StartDate>2024-01-15</cbc:StartDate>"));
}

// The dialog shows the question's endpoints as its starting values, and its answer is built from
// what is in the boxes.
TEST(PeppolAddressDialog, PrefilledAndAnsweredInJapanese)
{
    pint::AddressQuestion q;
    q.customerName = QStringLiteral("山田商店");
    q.buyer = {QStringLiteral("0188"), QString()};
    q.seller = {QStringLiteral("0221"), QStringLiteral("T1234567890123")};
    pint::PeppolAddressDialog dialog(q);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("電子インボイスのアドレス"));
    EXPECT_EQ(dialog.buyerScheme()->currentText(), QStringLiteral("0188"));
    EXPECT_EQ(dialog.sellerId()->text(), QStringLiteral("T1234567890123"));
    // Full-width digits typed into the buyer id come back as half-width digits in the answer.
    dialog.buyerId()->setText(QStringLiteral("１２３４５６７８９０１２３"));
    EXPECT_EQ(dialog.answer().buyer, (pint::Endpoint{QStringLiteral("0188"), QStringLiteral("1234567890123")}));
}

} // namespace
