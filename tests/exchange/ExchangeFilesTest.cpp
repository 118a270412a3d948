// The exchange files written for the companions, byte for byte, and the readers of the files
// they leave.
#include "common/TextFile.h"
#include "exchange/ExchangeController.h"
#include "exchange/ExchangeFiles.h"
#include "platform/Prompter.h"
#include "exchange/ExchangeSettings.h"
#include "printing/ComplianceSettings.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "startup/Startup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::exchange;
using F = SlipField;

namespace {

// Each expected file in these tests is built from a list of lines passed through this helper, so a
// test compares the exact bytes written, line endings included.
const auto crlf = test::cp932File;

// A slip with a customer, three lines that have a quantity and one that has none.
void fillSlip(SlipDocument& doc)
{
    doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
    doc.setText(F::TextUserNo, QStringLiteral("00000012"));
    // The comma in the customer name never reaches the files as written: customerLines and the
    // bookkeeping case expect "山田#$%&商店" in its place.
    const QString customer[5] = {QStringLiteral("100-0001"), QStringLiteral("東京都千代田区1-2-3"),
                                 QStringLiteral("丸の内ビル"), QStringLiteral("山田,商店"), QStringLiteral("03-1234-5678")};
    for (int k = 0; k < 5; ++k)
        doc.setText(F::Text1, k, customer[k]);
    // The total comes from three priced lines and one typed amount: 1200×3 + 12.5×2 + 500 +
    // 12×1,000 = 3600 + 25 + 500 + 12000 = 16125, which the first test asserts before writing. The
    // "1,000" quantity shows that a grouped number is read as a quantity.
    const QString lines[4][3] = {{QStringLiteral("りんご"), QStringLiteral("3"), QStringLiteral("1200")},
                                 {QStringLiteral("みかん"), QStringLiteral("2"), QStringLiteral("12.5")},
                                 {QStringLiteral("手数料"), QString(), QString()},
                                 {QStringLiteral("梨"), QStringLiteral("1,000"), QStringLiteral("12")}};
    for (int i = 0; i < 4; ++i) {
        doc.setText(F::TextHinmei, i, lines[i][0]);
        doc.setText(F::TextSuu, i, lines[i][1]);
        doc.setText(F::TextTanka, i, lines[i][2]);
    }
    doc.setText(F::TextKingaku, 2, QStringLiteral("500"));
    doc.kingakuKeyReleased(2);
    // Only the fourth line, 梨, is marked for the reduced rate.
    doc.setReducedRate(3, true);
}

// The customer block is 21 lines: seven filled from the slip's five fields, with empty slots at
// positions 3 and 5, then 14 empty lines.
QStringList customerLines()
{
    QStringList lines{QStringLiteral("100-0001"), QStringLiteral("東京都千代田区1-2-3"), QStringLiteral("丸の内ビル"), QString(),
                      QStringLiteral("山田#$%&商店"), QString(), QStringLiteral("03-1234-5678")};
    // The 21 lines plus the four closing lines make 25, and the leading tag makes the 26 that the
    // second test checks.
    for (int k = 0; k < 14; ++k)
        lines << QString();
    return lines;
}

// Members are built in declaration order. prompter must come before doc, which takes its address,
// and doc before exchange, which holds it. The constructor body then fills the slip and wires the
// controller to the settings and the prompter.
class ExchangeFiles : public ::testing::Test {
protected:
    ExchangeFiles()
    {
        fillSlip(doc);
        exchange.setSources(context, exchangeSettings, compliance);
        exchange.setPrompter(&prompter);
    }
    QByteArray dataFile(const QString& name) const { return test::readAll(box.dataFolder() + u'/' + name); }

    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    SlipSettings settings;
    ExchangeSettings exchangeSettings;
    ComplianceSettings compliance;
    StartupContext context;
    ExchangeController exchange{doc};
};

// With send data checked, the slip's text follows the total. The third line, which has no
// quantity, is left out of the item lines. Each item shows its price formatted by
// exchangeAmountText, then "x" and the quantity as typed.
TEST_F(ExchangeFiles, AddressBookFileCarriesTheSlipTextWhenAsked)
{
    ASSERT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("16125"));
    exchangeSettings.setCheckSendData(1);
    ASSERT_FALSE(exchange.writeAddressBookFile().isEmpty());
    const QStringList expected = QStringList{kSendDataTag} + customerLines() +
                                 QStringList{QStringLiteral("16125"),
                                             QStringLiteral("伝票No : 00000012　　年月日 : 2024/05/01"),
                                             QStringLiteral(" りんご \\1,200 x 3"),
                                             QStringLiteral(" みかん \\12.5 x 2"),
                                             QStringLiteral(" 梨 \\12 x 1,000"),
                                             QString(55, QLatin1Char('-')),
                                             QStringLiteral("本体:\\14,862　消費税:\\1,263　税込:\\16,125"),
                                             QString(),
                                             QString(),
                                             kTextEndTag};
    EXPECT_EQ(dataFile(kAddressBookFile), crlf(expected));
}

// Without send data, the block ends with total, date, slip number and end tag. The transfer form
// file carries the same block after two "0" lines and without the send-data tag.
TEST_F(ExchangeFiles, WithoutTheSlipTextTheBlockEndsWithDateAndNumber)
{
    ASSERT_FALSE(exchange.writeAddressBookFile().isEmpty());
    const QStringList block = customerLines() + QStringList{QStringLiteral("16125"), QStringLiteral("年月日 : 2024/05/01"),
                                                            QStringLiteral("伝票No : 00000012"), kTextEndTag};
    EXPECT_EQ(block.size() + 1, 26);
    EXPECT_EQ(dataFile(kAddressBookFile), crlf(QStringList{kSendDataTag} + block));

    ASSERT_FALSE(exchange.writeTransferFormFile().isEmpty());
    EXPECT_EQ(dataFile(kTransferFormFile), crlf(QStringList{QStringLiteral("0"), QStringLiteral("0")} + block));
}

// The slip title picks the kind code. Both titles with 領収 give "00", and the delivery slip and the
// invoice give "08". The name line is prefixed with "＃" and the slip number.
TEST_F(ExchangeFiles, BookkeepingFileTellsReceiptsFromDeliveries)
{
    const struct {
        QString title;
        QString kind;
    } cases[] = {{QStringLiteral("納品・領収証"), QStringLiteral("00")},
                 {QStringLiteral("領収証"), QStringLiteral("00")},
                 {QStringLiteral("納品書"), QStringLiteral("08")},
                 {QStringLiteral("請求書"), QStringLiteral("08")}};
    for (const auto& c : cases) {
        doc.setText(F::ComboDenpyou, c.title);
        ASSERT_FALSE(exchange.writeBookkeepingFile().isEmpty());
        EXPECT_EQ(dataFile(kBookkeepingFile),
                  crlf({QStringLiteral("2024/05/01"), c.kind, QStringLiteral("40"),
                        QStringLiteral("＃00000012山田#$%&商店"), QStringLiteral("16125")}))
            << c.title.toStdString();
    }
}

// An emoji has no code page 932 form. The write returns empty and leaves the earlier file byte for
// byte, and exactly one exclamation prompt names the character.
TEST_F(ExchangeFiles, ACharacterTheCompanionsCannotReadIsNamedAndTheOldFileKept)
{
    ASSERT_FALSE(exchange.writeTransferFormFile().isEmpty());
    const QByteArray before = dataFile(kTransferFormFile);
    doc.setText(F::Text1, 3, QStringLiteral("山田🍎商店"));
    EXPECT_TRUE(exchange.writeTransferFormFile().isEmpty());
    EXPECT_EQ(dataFile(kTransferFormFile), before);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().first().text.contains(QStringLiteral("🍎"))) << prompter.prompts().first().text.toStdString();
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);
}

// Amounts get thousands separators, are rounded to at most two decimals with trailing zeros
// dropped ("1234.567" → "1,234.57", "0.001" → "0"), and text with letters passes through
// unchanged.
TEST(ExchangeAmounts, UnitPricesAndQuantitiesKeepUpToTwoDecimals)
{
    const struct {
        QString in, out;
    } cases[] = {{"1200", "1,200"},   {"12.5", "12.5"}, {"12", "12"},     {"1234.567", "1,234.57"},
                 {"0.001", "0"},      {"-3", "-3"},     {"12kg", "12kg"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(exchangeAmountText(c.in), c.out) << c.in.toStdString();
}

TEST(AddressBookHandOverFile, ReadsCustomerBottomLineAndHonorific)
{
    QStringList lines{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("150-0001"), QStringLiteral("渋谷区神宮前1"),
                      QStringLiteral("2F"), QStringLiteral("x"), QStringLiteral("鈴木#$%&一郎"), QStringLiteral("x"),
                      QStringLiteral("03-0000-1111"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")};
    for (int k = 1; k <= 10; ++k)
        lines << QStringLiteral("項目%1").arg(k);
    lines << QStringLiteral("伝票の文") << kTextEndTag;

    struct Case {
        int choice;
        std::optional<QString> bottom;
    } choices[] = {{0, std::nullopt}, {1, QStringLiteral("03-0000-1111")}, {2, QStringLiteral("項目1")},
                   {11, QStringLiteral("項目10")}};
    for (const Case& c : choices) {
        const AddressBookHandOver h = readAddressBookHandOver(lines, c.choice);
        EXPECT_EQ(h.record.name, QStringLiteral("鈴木,一郎"));
        EXPECT_EQ(h.record.address2, QStringLiteral("2F"));
        EXPECT_EQ(h.record.bottomLine, c.bottom) << c.choice;
        EXPECT_EQ(h.groupNumber, QStringLiteral("3"));
    }

    // The honorific follows "[TextEnd]": none → 様, "-" → no honorific, else as written.
    EXPECT_EQ(readAddressBookHandOver(lines, 0).honorific, QStringLiteral("様"));
    EXPECT_EQ(readAddressBookHandOver(lines + QStringList{QStringLiteral("-")}, 0).honorific, QString());
    EXPECT_EQ(readAddressBookHandOver(lines + QStringList{QStringLiteral("御中")}, 0).honorific, QStringLiteral("御中"));
    EXPECT_EQ(readAddressBookHandOver(lines + QStringList{QString()}, 0).honorific, QStringLiteral("様"));
    // A short file without "[TextEnd]" reads what it has.
    const AddressBookHandOver shortFile = readAddressBookHandOver(lines.mid(0, 8), 1);
    EXPECT_EQ(shortFile.record.name, QStringLiteral("鈴木,一郎"));
    EXPECT_EQ(shortFile.record.bottomLine, QString());
    EXPECT_EQ(shortFile.honorific, QStringLiteral("様"));
}

TEST(AddressBookHandOverFile, OnlyAWholeNumberNamesAGroupAndTheModeStaysInItsRange)
{
    const struct {
        QString mode, group;
        bool modeValid;
        QString groupNumber;
    } cases[] = {
        {"1", "12", true, "12"},  {"2", "７", true, "7"},  {"0", " 3 ", true, "3"}, {"1", "-1", true, ""},
        {"1", "2.5", true, ""},   {"1", "../1", true, "0"}, {"255", "1", true, "1"}, {"256", "1", false, "1"},
        {"-1", "1", false, "1"},
    };
    for (const auto& c : cases) {
        const AddressBookHandOver h = readAddressBookHandOver({c.mode, c.group}, 0);
        EXPECT_EQ(h.modeValid, c.modeValid) << c.mode.toStdString();
        EXPECT_EQ(h.groupNumber, c.groupNumber) << c.group.toStdString();
    }
}

TEST(GiftOrderFile, ShippingFeeLosesItsTaxWithHalvesToEven)
{
    // The tax is taken out and the result is rounded half to even: 880 / 1.10 = 800, 2.75 / 1.10 =
    // 2.5 → 2, 3.85 / 1.10 = 3.5 → 4.
    EXPECT_EQ(netShippingFee(QStringLiteral("880"), QStringLiteral("10")), 800);
    EXPECT_EQ(netShippingFee(QStringLiteral("864"), QStringLiteral("8")), 800);
    EXPECT_EQ(netShippingFee(QStringLiteral("5.5"), QStringLiteral("10")), 5);   // exactly 5
    EXPECT_EQ(netShippingFee(QStringLiteral("16.5"), QStringLiteral("10")), 15);
    EXPECT_EQ(netShippingFee(QStringLiteral("2.75"), QStringLiteral("10")), 2);  // 2.5 → 2
    EXPECT_EQ(netShippingFee(QStringLiteral("3.85"), QStringLiteral("10")), 4);  // 3.5 → 4
    EXPECT_EQ(netShippingFee(QStringLiteral("110000"), QStringLiteral("10")), 100000);  // no 16-bit limit
    EXPECT_EQ(netShippingFee(QStringLiteral("100"), QStringLiteral("-100")), 0);
}

TEST(GiftOrderFile, AShortFileIsNotTaken)
{
    GiftOrder order;
    QStringList lines;
    for (int n = 1; n <= kGiftOrderLines; ++n)
        lines << QString::number(n);
    // One line fewer than kGiftOrderLines is refused.
    EXPECT_FALSE(readGiftOrder(lines.mid(0, kGiftOrderLines - 1), order));
    ASSERT_TRUE(readGiftOrder(lines, order));
    EXPECT_EQ(order.items[5].hinmei, QStringLiteral("26"));
    EXPECT_EQ(order.items[5].kingaku, QStringLiteral("29"));
    EXPECT_TRUE(order.outerTax);
    EXPECT_EQ(order.shippingFee, QStringLiteral("33"));
    EXPECT_EQ(order.expectedTotal, 34);
}

} // namespace
