// ksrapo-cli exchange and takeover: the exchange files of a saved slip and the take-overs,
// as the window's commands make them.
#include "CliRun.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::test;

namespace {

class ExchangeCommands : public ::testing::Test {
protected:
    // The data folder is created up front, so the tests can drop exchange files into it before
    // running a command.
    ExchangeCommands() { QDir().mkpath(box.dataFolder()); }
    QString dataFile(const QString& name) const { return box.dataFolder() + u'/' + name; }
    QString savedSlip(const QByteArray& input)
    {
        const QString folder = box.root() + QStringLiteral("/slips");
        QDir().mkpath(folder);
        // The slip is saved through the CLI. The returned path joins the folder with the "file"
        // name that save reports.
        const CliRun saved = runCliWith({QStringLiteral("save"), folder}, input);
        EXPECT_EQ(saved.rc, 0) << saved.raw.toStdString();
        return folder + u'/' + saved.out.value(QStringLiteral("file")).toString();
    }
    test::Sandbox box;
};

TEST_F(ExchangeCommands, WritesTheBookkeepingFileOfASavedSlip)
{
    const QString slip = savedSlip(R"({"TextDay": "2024/01/15", "ComboDenpyou": "納品書", "TextUserNo": "00000007",
        "Text1": ["", "", "", "山田商店"], "lines": [{"TextHinmei": "りんご", "TextSuu": "10", "TextTanka": "100"}]})");
    const CliRun r = runCliWith({QStringLiteral("exchange"), slip, QStringLiteral("--for"), QStringLiteral("bine")});
    EXPECT_EQ(r.rc, 0) << r.raw.toStdString();
    EXPECT_EQ(r.out.value(QStringLiteral("file")).toString(), dataFile(QStringLiteral("ntok.sys")));
    // The file is compared byte for byte with the CP932 encoding of the expected text, CRLF
    // endings included. 1000 is 10 × 100 of the single line, and the slip number is joined to the
    // customer name.
    EXPECT_EQ(readAll(dataFile(QStringLiteral("ntok.sys"))),
              encodeCp932(QStringLiteral("2024/01/15\r\n08\r\n40\r\n＃00000007山田商店\r\n1000\r\n")));

    for (const char* target : {"zefu", "moru"}) {
        const CliRun other = runCliWith({QStringLiteral("exchange"), slip, QStringLiteral("--for"), QLatin1String(target)});
        EXPECT_EQ(other.rc, 0);
        // The zefu file has 27 lines and the moru file 26.
        EXPECT_EQ(readCp932Lines(other.out.value(QStringLiteral("file")).toString()).lines.size(),
                  QLatin1String(target) == QLatin1String("zefu") ? 27 : 26);
    }
    // An unknown target and a missing --for both end with status 2.
    EXPECT_EQ(runCliWith({QStringLiteral("exchange"), slip, QStringLiteral("--for"), QStringLiteral("tapi")}).rc, 2);
    EXPECT_EQ(runCliWith({QStringLiteral("exchange"), slip}).rc, 2);
}

TEST_F(ExchangeCommands, TakesOverTheAddressBookAndTheGiftOrder)
{
    // The hand-over file is padded to 22 lines and then gets "[TextEnd]" and "-". Its entries 2, 3
    // and 6 land in Text1(0), Text1(1) and Text1(3). The "-" honorific comes back as an empty
    // ComboKeisyou.
    QStringList handOver{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("150-0001"), QStringLiteral("渋谷区"),
                         QString(), QString(), QStringLiteral("鈴木一郎")};
    while (handOver.size() < 22)
        handOver << QString();
    handOver << QStringLiteral("[TextEnd]") << QStringLiteral("-");
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("add5.sys")), handOver).ok);
    // The file's content does not matter here, only its presence. Removing it below turns the
    // take-over into status 1 with one message.
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("add28L.ini")), {}).ok);
    CliRun r = runCliWith({QStringLiteral("takeover"), QStringLiteral("address")});
    EXPECT_EQ(r.rc, 0) << r.raw.toStdString();
    EXPECT_EQ(strings(r.out.value(QStringLiteral("Text1"))).mid(0, 5),
              (QStringList{QStringLiteral("150-0001"), QStringLiteral("渋谷区"), QString(), QStringLiteral("鈴木一郎"), QString()}));
    EXPECT_EQ(r.out.value(QStringLiteral("ComboKeisyou")).toString(), QString());

    // Without the address book's version file the program would end after its message.
    QFile::remove(dataFile(QStringLiteral("add28L.ini")));
    r = runCliWith({QStringLiteral("takeover"), QStringLiteral("address")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out.value(QStringLiteral("messages")).toArray().size(), 1);

    // A gift order whose announced total differs from the slip's.
    QStringList slip{QStringLiteral("品"), QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("1000"), QString()};
    while (slip.size() < 10)
        slip << QString();
    slip << QStringLiteral("2024/05/01");
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("fromKV.sys")), slip).ok);
    QStringList order(31, QString());
    order[0] = QStringLiteral("品");
    order[1] = QStringLiteral("1");
    order[2] = QStringLiteral("1000");
    order[3] = QStringLiteral("1000");
    // The order announces 1900 while the take-over computes a slip total of 1880. The mismatch
    // gives a message and status 1.
    order << QString() << QStringLiteral("880") << QStringLiteral("1900");
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("rp_gift.sys")), order).ok);
    r = runCliWith({QStringLiteral("takeover"), QStringLiteral("gift")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(strings(r.out.value(QStringLiteral("LabelGoukei"))).value(2), QStringLiteral("1880"));
    const QJsonArray messages = r.out.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("合計金額をご確認下さい\n 伝票の合計金額 = 1900"));
    // The gift file is removed even though the take-over ended with a message.
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("rp_gift.sys"))));
}

TEST_F(ExchangeCommands, PostalTakeOverAnswersItsQuestionWithNo)
{
    // The saved slip already holds an address. The take-over fills in the postal code but keeps
    // that address, and the one message is the question it answered.
    const QString slip = savedSlip(R"({"TextDay": "2024/01/15", "Text1": ["", "東京都千代田区1-2-3", "", "山田商店"]})");
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("ynoC.sys")), {QStringLiteral("100-0001"), QStringLiteral("東京都千代田区")}).ok);
    const CliRun r = runCliWith({QStringLiteral("takeover"), QStringLiteral("postal"), slip});
    EXPECT_EQ(r.rc, 0) << r.raw.toStdString();
    const QStringList block = strings(r.out.value(QStringLiteral("Text1")));
    EXPECT_EQ(block.value(0), QStringLiteral("100-0001"));
    EXPECT_EQ(block.value(1), QStringLiteral("東京都千代田区1-2-3"));
    EXPECT_EQ(r.out.value(QStringLiteral("messages")).toArray().size(), 1);
    // "zip" is not a take-over kind, so the run ends with status 2.
    EXPECT_EQ(runCliWith({QStringLiteral("takeover"), QStringLiteral("zip")}).rc, 2);
}

} // namespace

namespace {

// A FIFO where an exchange file, a product file or the product CSV belongs is refused as a
// file that cannot be read, at once: opening it would wait for a writer for ever.
TEST_F(ExchangeCommands, AFifoInPlaceOfAFileIsRefusedWithoutWaiting)
{
    const QString fifo = dataFile(QStringLiteral("ynoC.sys"));
    ASSERT_TRUE(makeFifo(fifo));
    CliRun postal;
    // finishesWithin is given the FIFO paths as well as the work. It fails if the runs do not
    // finish within its limit.
    EXPECT_TRUE(finishesWithin([&] { postal = runCliWith({QStringLiteral("takeover"), QStringLiteral("postal")}); }, {fifo}));
    EXPECT_EQ(postal.rc, cli::ExitMessage) << postal.raw.toStdString();
    EXPECT_EQ(postal.out.value(QStringLiteral("messages")).toArray().at(0)[QStringLiteral("text")].toString(),
              QStringLiteral("タピエの検索結果を読み込めません\nファイルを読めません: ") + fifo);

    // This must succeed before a FIFO is placed among the product files.
    ASSERT_EQ(runCliWith({QStringLiteral("products"), QStringLiteral("check")}).rc, cli::ExitOk);
    const QString product = box.driveRoot() + QStringLiteral("ラポタ_Data/登録商品_Data/012りんご");
    ASSERT_TRUE(makeFifo(product));
    const QString csv = box.root() + QStringLiteral("/products.csv");
    ASSERT_TRUE(makeFifo(csv));
    CliRun list, imported;
    EXPECT_TRUE(finishesWithin(
        [&] {
            list = runCliWith({QStringLiteral("products"), QStringLiteral("list")});
            imported = runCliWith({QStringLiteral("products"), QStringLiteral("import"), csv});
        },
        {product, csv}));
    EXPECT_EQ(list.rc, cli::ExitOk);
    // The listing still succeeds. The entry at index 12 takes its name from the file name
    // "012りんご", even though the file itself is a FIFO.
    EXPECT_EQ(QJsonDocument::fromJson(list.raw).array().at(12)[QStringLiteral("name")].toString(), QStringLiteral("りんご"));
    EXPECT_EQ(imported.rc, cli::ExitMessage);
    const QJsonArray said = imported.out.value(QStringLiteral("messages")).toArray();
    // The import's last message names the CSV twice, with the read failure on its second line.
    EXPECT_EQ(said.last()[QStringLiteral("text")].toString(),
              QStringLiteral("ファイル ") + csv + QStringLiteral(" を読み込めませんでした\nファイルを読めません: ") + csv);
}

} // namespace

namespace {

// Control characters of a damaged exchange file stay out of the customer block, and the user
// learns that the file held some.
TEST_F(ExchangeCommands, ControlCharactersOfADamagedFileAreLeftOutAndNamed)
{
    const QString postal = dataFile(QStringLiteral("ynoC.sys"));
    // A BEL byte in the postal code and an ESC in the address are dropped, and the message names
    // the file that held them.
    ASSERT_TRUE(writeAll(postal, QByteArray("100-\x07" "0001\r\n") + encodeCp932(QStringLiteral("東京都\x1b千代田区")) + "\r\n"));
    const CliRun r = runCliWith({QStringLiteral("takeover"), QStringLiteral("postal")});
    const QStringList block = strings(r.out.value(QStringLiteral("Text1")));
    EXPECT_EQ(block.value(0), QStringLiteral("100-0001"));
    EXPECT_EQ(block.value(1), QStringLiteral("東京都千代田区"));
    EXPECT_EQ(r.out.value(QStringLiteral("messages")).toArray().at(0)[QStringLiteral("text")].toString(),
              QStringLiteral("ファイルに取り込めない文字が含まれていたため、その文字を除いて取り込みました\n") + postal);

    // A tab in the address, a DEL in the name and a control byte in the honorific are dropped in
    // the same way in the address-book take-over.
    QStringList lines{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("100-0005"), QStringLiteral("丸の内\t1-1"),
                      QString(), QString(), QStringLiteral("山田\x7f商店")};
    while (lines.size() < 22)
        lines << QString();
    lines << QStringLiteral("[TextEnd]") << QStringLiteral("御中\x01");
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("add5.sys")), lines).ok);
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("add28L.ini")), {}).ok);
    const CliRun address = runCliWith({QStringLiteral("takeover"), QStringLiteral("address")});
    const QStringList customer = strings(address.out.value(QStringLiteral("Text1")));
    EXPECT_EQ(customer.value(1), QStringLiteral("丸の内1-1"));
    EXPECT_EQ(customer.value(3), QStringLiteral("山田商店"));
    EXPECT_EQ(address.out.value(QStringLiteral("ComboKeisyou")).toString(), QStringLiteral("御中"));
    EXPECT_EQ(address.out.value(QStringLiteral("messages")).toArray().at(0)[QStringLiteral("text")].toString(),
              QStringLiteral("ファイルに取り込めない文字が含まれていたため、その文字を除いて取り込みました\n") +
                  dataFile(QStringLiteral("add5.sys")));
}

} // namespace
