// The receipt's fields: the fill from the slip and from the consolidated invoice, the text
// rules of its boxes, and the receipt settings file.
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "common/TextFile.h"
#include "printing/Seal.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptForm.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ksrapo;
using F = SlipField;

namespace {

// A slip of one line, 10 × 1,000.
void fillSlip(SlipDocument& slip)
{
    // Ten at 1,000 makes the slip total of 10000 checked below. Text1(0), Text1(8) and the
    // honorific are set so the fill has them to copy.
    test::typeSlip(slip, {.day = "2026/12/01", .number = "00000012", .item = "りんご", .quantity = "10", .price = "1000"});
    slip.setText(F::Text1, 0, QStringLiteral("123-4567"));
    slip.setText(F::Text1, 8, QStringLiteral("鈴木商事"));
    slip.setText(F::ComboKeisyou, QStringLiteral("御中"));
}

class ReceiptFormTest : public ::testing::Test {
protected:
    test::Sandbox sandbox;
    SlipDocument slip;
    SlipSettings settings;
    ReceiptSettings receiptSettings;
    SealState seal;
    ReceiptForm form;
};

// The slip's unformatted 10000 appears on the receipt as 10,000. The slip date lands in Text2(5),
// and each of the three cells of the subtotal, tax and total rows is copied one to one.
TEST_F(ReceiptFormTest, FillFromSlipCopiesBlocksAmountDateAndTotals)
{
    fillSlip(slip);
    form.fillFromSlip(slip, settings, receiptSettings, seal);
    EXPECT_EQ(form.text1(0), QStringLiteral("123-4567"));
    EXPECT_EQ(form.text1(3), QStringLiteral("山田商店"));
    EXPECT_EQ(form.text1(8), QStringLiteral("鈴木商事"));
    EXPECT_EQ(form.keisyou(), QStringLiteral("御中"));
    EXPECT_EQ(slip.text(F::LabelGoukei, 2), QStringLiteral("10000"));
    EXPECT_EQ(form.text2(0), QStringLiteral("10,000"));
    EXPECT_EQ(form.text2(5), QStringLiteral("2026/12/01"));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(form.shoukei(j), slip.text(F::LabelShoukei, j));
        EXPECT_EQ(form.zeikin(j), slip.text(F::LabelZeikin, j));
        EXPECT_EQ(form.goukei(j), slip.text(F::LabelGoukei, j));
    }
    EXPECT_EQ(form.caption(14), slip.text(F::LabelQ, 14));
    EXPECT_EQ(form.colour(), settings.ruledLineColour());
}

TEST_F(ReceiptFormTest, AmountIsGroupedAndEmptyForZero)
{
    slip.setText(F::TextKingaku, 0, QStringLiteral("12000"));
    slip.setText(F::TextSuu, 1, QStringLiteral("1"));
    settings.setRuledLineColour(kWhite);  // ECO print: the receipt takes the ECO line colour
    form.fillFromSlip(slip, settings, receiptSettings, seal);
    // A typed amount waits for its key release; the total follows the quantity and price.
    slip.setText(F::TextKingaku, 0, QString());
    slip.setText(F::TextSuu, 0, QStringLiteral("12"));
    slip.setText(F::TextTanka, 0, QStringLiteral("1000"));
    slip.setText(F::TextSuu, 1, QString());
    settings.setEcoLineColour(0x123456);
    slip.setTaxMode(SlipDocument::InnerTax);
    form.fillFromSlip(slip, settings, receiptSettings, seal);
    EXPECT_EQ(slip.text(F::LabelGoukei, 2), QStringLiteral("12000"));
    EXPECT_EQ(form.text2(0), QStringLiteral("12,000"));
    EXPECT_EQ(form.colour(), ColorValue(0x123456));

    // With no quantity the total is "0". The amount box is then left empty, and the amount line
    // keeps only the two default marks, "\\-".
    slip.setText(F::TextSuu, 0, QString());
    form.fillFromSlip(slip, settings, receiptSettings, seal);
    EXPECT_EQ(slip.text(F::LabelGoukei, 2), QStringLiteral("0"));
    EXPECT_EQ(form.text2(0), QString());
    EXPECT_EQ(form.amountLine(), QStringLiteral("\\-"));
}

// The rows run in order on the same form. The −1 row passes only because the row before it left
// "00000012 2026/12/01" in Text2(1). Choice 0 empties the note.
TEST_F(ReceiptFormTest, NoteFollowsTheReceiptNoteChoice)
{
    fillSlip(slip);
    const struct {
        int choice;
        const char16_t* note;
    } cases[] = {
        {1, u"りんご"},
        {2, u"00000012"},
        {3, u"00000012 2026/12/01"},
        {-1, u"00000012 2026/12/01"},  // no choice: the previous text stays
        {0, u""},
    };
    for (const auto& c : cases) {
        receiptSettings.setComboTadashi(c.choice);
        form.fillFromSlip(slip, settings, receiptSettings, seal);
        EXPECT_EQ(form.text2(1), QString::fromUtf16(c.note)) << c.choice;
    }
}

// The amount is grouped from grandTotal, and the closing period gets 締分 appended. The date is the
// QDate passed in, since there is no slip to take one from.
TEST_F(ReceiptFormTest, FillFromInvoiceTakesItsPeriodAndToday)
{
    InvoiceReceiptSource source;
    source.text1[3] = QStringLiteral("山田商店");
    source.keisyou = QStringLiteral("様");
    source.grandTotal = QStringLiteral("33000");
    source.closingPeriod = QStringLiteral("2026年11月");
    source.goukei = {QStringLiteral("22000"), QStringLiteral("11000"), QStringLiteral("33000")};
    form.fillFromInvoice(source, settings, seal, QDate(2026, 12, 13));
    EXPECT_EQ(form.text2(0), QStringLiteral("33,000"));
    EXPECT_EQ(form.text2(1), QStringLiteral("2026年11月締分"));
    EXPECT_EQ(form.text2(5), QStringLiteral("2026/12/13"));
    EXPECT_EQ(form.goukei(1), QStringLiteral("11000"));
}

// CR and LF are removed, not turned into spaces, and a trailing lone CR goes too.
TEST_F(ReceiptFormTest, TextBoxesDropLineBreaks)
{
    form.setText1(1, QStringLiteral("東京都\r\n千代田区\r"));
    form.setText2(1, QStringLiteral("品代\r\nとして"));
    EXPECT_EQ(form.text1(1), QStringLiteral("東京都千代田区"));
    EXPECT_EQ(form.text2(1), QStringLiteral("品代として"));
}

TEST_F(ReceiptFormTest, SealIsCopiedAndPlacedBesideTheSupplierLines)
{
    // 15.875 mm is 60 × 25.4 / 96.
    QImage picture(60, 60, QImage::Format_RGB32);  // 15.875 mm square
    picture.fill(Qt::red);
    seal.setSeal(picture, QString());
    form.fillFromSlip(slip, settings, receiptSettings, seal);
    ASSERT_TRUE(form.seal().shown());
    const SealPlacement p = form.sealPlacement();
    ASSERT_TRUE(p.shown);
    // Here 122.767 + 51.065 − 15.875 = 157.957, so the seal's right edge meets 173.832. Its
    // bottom, y + 15.875, is 121.18.
    EXPECT_NEAR(p.topLeft.x.value(), 122.767 + 51.065 - 15.875, 1e-6);
    EXPECT_NEAR(p.topLeft.y.value() + 15.875, 116.417 + 4.763, 1e-6);  // bottom flush with Text1(9)
    // Clearing the seal and filling again hides the placement, so the fill must read the SealState
    // each time.
    seal.clear();
    form.fillFromSlip(slip, settings, receiptSettings, seal);
    EXPECT_FALSE(form.sealPlacement().shown);
}

TEST_F(ReceiptFormTest, ControllerFillsAndShowsTheWindow)
{
    fillSlip(slip);
    ReceiptController controller(slip);
    controller.setSources(settings, receiptSettings, seal);
    QString shownAmount;
    // The show callback receives the form already filled, so "10,000" shows that HandOverToReceipt
    // fills from the slip before showing.
    controller.setShowWindow([&](ReceiptForm& f) { shownAmount = f.text2(0); });
    CommandRegistry registry;
    controller.registerCommands(registry);
    registry.run(Command::HandOverToReceipt);
    EXPECT_EQ(shownAmount, QStringLiteral("10,000"));
}

// ---- Settings file ---------------------------------------------------------------------------

TEST_F(ReceiptFormTest, SettingsAreWrittenOnlyWhileShownAndReadBack)
{
    const QString path = form.settingsPath();
    EXPECT_TRUE(path.startsWith(sandbox.dataFolder()));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/rapoR.ini")));
    QDir().mkpath(sandbox.dataFolder());

    form.setMark(0, QStringLiteral("金"));
    // Until setShown(true) the setters change only memory, so loading a form cannot rewrite the
    // file it is reading.
    EXPECT_FALSE(QFile::exists(path));  // being filled, not shown: nothing is written

    form.setShown(true);
    form.setMark(1, QStringLiteral("也"));
    form.setZoom(true);
    // The file has six CRLF-ended lines: the two marks, "1" for zoom, then three empty lines.
    EXPECT_EQ(test::readAll(path), QByteArray("\x8b\xe0\r\n\x96\xe7\r\n" "1\r\n\r\n\r\n\r\n"));

    ReceiptForm loaded;
    loaded.loadSettings();
    EXPECT_EQ(loaded.mark(0), QStringLiteral("金"));
    EXPECT_EQ(loaded.mark(1), QStringLiteral("也"));
    EXPECT_TRUE(loaded.zoom());
}

TEST_F(ReceiptFormTest, ShortBrokenOrMissingFilesKeepTheDefaults)
{
    const QString path = form.settingsPath();
    QDir().mkpath(sandbox.dataFolder());
    // The rows show the file is read line by line. Missing lines keep their defaults, "1" counts
    // without a final CRLF, and any other zoom text, such as "x", leaves zoom off. The 2 MiB file
    // changes nothing.
    const struct {
        QByteArray bytes;  // empty: no file
        const char16_t* amountMark;
        const char16_t* endMark;
        bool zoom;
    } cases[] = {
        {QByteArray(), u"\\", u"-", false},
        {QByteArray("\x8b\xe0\r\n"), u"金", u"-", false},
        {QByteArray("\x8b\xe0\r\n\x81\xa6\r\n"), u"金", u"※", false},
        {QByteArray("\\\r\n-\r\n1"), u"\\", u"-", true},
        {QByteArray("\\\r\n-\r\nx\r\n"), u"\\", u"-", false},
        {QByteArray(2 * 1024 * 1024, 'x'), u"\\", u"-", false},  // far too large: not read
    };
    for (const auto& c : cases) {
        // Each row starts from a removed file so an earlier row's file cannot remain; an empty
        // byte array means no file at all.
        QFile::remove(path);
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(test::writeAll(path, c.bytes));
        }
        ReceiptForm f;
        f.loadSettings();
        EXPECT_EQ(f.mark(0), QString::fromUtf16(c.amountMark)) << c.bytes.left(20).toStdString();
        EXPECT_EQ(f.mark(1), QString::fromUtf16(c.endMark));
        EXPECT_EQ(f.zoom(), c.zoom);
    }
}

TEST_F(ReceiptFormTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const QString path = form.settingsPath();
    QDir().mkpath(sandbox.dataFolder());
    ASSERT_TRUE(test::writeAll(path, "\\\r\n-\r\n0\r\n\r\n\r\n\r\n"));
    int failed = 0;
    QObject::connect(&form, &ReceiptForm::settingsWriteFailed, [&] { ++failed; });
    form.setShown(true);
    // A single failed write emits settingsWriteFailed once and leaves the previous file byte for
    // byte.
    form.setMark(0, QStringLiteral("€"));  // not in code page 932
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(test::readAll(path), QByteArray("\\\r\n-\r\n0\r\n\r\n\r\n\r\n"));
}

} // namespace
