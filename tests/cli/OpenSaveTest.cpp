// ksrapo-cli open and save, run in-process.
#include "CliRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo::cli;
using ksrapo::test::readAll;
using ksrapo::test::testData;
using ksrapo::test::writeAll;

namespace {

using ksrapo::test::CliRun;

// Runs the tool in-process with args and optional standard input, and returns its exit code and
// output.
CliRun run(const QStringList& args, const QByteArray& input = {})
{
    return ksrapo::test::runCliWith(args, input);
}

// The slip puts a comma in an address and a remark, a CRLF in the message, and six empty lines
// before a ninth line with only an amount, so saving and opening must keep each of these.
const QByteArray kSlip = R"({
    "settings": {"TextdZei": ["10", "8"]},
    "OptionZ": 0, "OptionEx": 1, "TextDay": "2024/01/15",
    "ComboDenpyou": "納品書", "TextUserNo": "00000012",
    "Text1": ["100-0001", "東京都千代田区1,2", "", "山田商店", "", "", "", "", "小林商会", "", "最下行"],
    "ComboKeisyou": "御中",
    "TextMss": "毎度ありがとうございます\r\nまたどうぞ",
    "lines": [
        {"TextHinmei": "りんご", "CheckZei": 0, "TextSuu": "10", "TextTanka": "100", "TextBikou": "産地,直送"},
        {"TextHinmei": "牛乳", "CheckZei": 1, "TextSuu": "2", "TextTanka": "200"},
        {}, {}, {}, {}, {}, {},
        {"TextHinmei": "手数料", "TextKingaku": "500"}
    ]})";

TEST(OpenSaveCommand, SavedSlipOpensAsTheSameSlip)
{
    QTemporaryDir dir;
    const CliRun saved = run({"save", dir.path()}, kSlip);
    ASSERT_EQ(saved.rc, ExitOk) << saved.err.toStdString();
    // The file name comes from the date 2024/01/15 as 240115, the number and the customer in
    // Text1[3].
    EXPECT_EQ(saved.out, (QJsonObject{{"file", "240115_00000012_山田商店"}}));
    const QString file = dir.filePath(QStringLiteral("240115_00000012_山田商店"));
    ASSERT_TRUE(QFileInfo::exists(file));

    // calc on the same JSON gives the slip as typed, the reference the opened file must equal.
    const CliRun typed = run({"calc"}, kSlip);
    ASSERT_EQ(typed.rc, ExitOk);
    const CliRun opened = run({"open", file});
    ASSERT_EQ(opened.rc, ExitOk) << opened.err.toStdString();
    // Every field, total, mark, visibility and caption of the typed slip comes back.
    EXPECT_EQ(opened.out, typed.out);
    // 2082 comes from 1000 + 500 with a tenth added (1650) and the 400 of 牛乳, whose CheckZei is 1,
    // with 8 percent added (432).
    EXPECT_EQ(opened.out["LabelGoukei"].toArray().at(2).toString(), QStringLiteral("2082"));  // outer tax: 1650 + 432
    EXPECT_EQ(opened.out["lines"].toArray().at(8)["TextHinmei"].toString(), QStringLiteral("手数料"));

    // Saving again under the same date, number and customer replaces the file when asked to.
    EXPECT_EQ(run({"save", dir.path(), "--replace"}, kSlip).rc, ExitOk);
    // With --replace the second save overwrites the first file instead of adding one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// The sample files under testData hold slips in older formats; the 28-line one opens with OptionEx
// 1.
TEST(OpenSaveCommand, OpensTheOlderForms)
{
    const CliRun r = run({"open", testData(QStringLiteral("slips/oldest_28lines"))});
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out["TextUserNo"].toString(), QStringLiteral("00000034"));
    EXPECT_EQ(r.out["OptionEx"].toInt(), 1);
    EXPECT_EQ(r.out["lines"].toArray().at(7)["TextHinmei"].toString(), QStringLiteral("A4,B5用紙"));

    const CliRun v2019 = run({"open", testData(QStringLiteral("slips/ver20191001"))});
    ASSERT_EQ(v2019.rc, ExitOk);
    EXPECT_EQ(v2019.out["SlipZei"].toArray(), (QJsonArray{"10", "8"}));
    // The 2019 file brings its own tax rates, and CommanddZei is reported as hidden.
    EXPECT_FALSE(v2019.out["visible"]["CommanddZei"].toBool());
}

TEST(OpenSaveCommand, ErrorsAndUsage)
{
    QTemporaryDir dir;
    // Each case gives the arguments, standard input, expected exit code and the start of the first
    // message, or nullptr when only a usage error on stderr is expected.
    struct Case {
        const char* what;
        QStringList args;
        QByteArray input;
        int rc;
        const char* message;  // first message, when the command ran
    } cases[] = {
        {"a file that ends after its blocks", {"open", testData(QStringLiteral("slips/ends_after_blocks"))}, {},
         ExitMessage, "ファイル読込エラー62-13"},
        {"a missing file", {"open", dir.filePath(QStringLiteral("none"))}, {}, ExitMessage, "ファイル読込エラー53-"},
        {"a character the file cannot hold", {"save", dir.path()},
         R"({"TextDay": "2024/01/15", "lines": [{}, {}, {"TextHinmei": "ケーキ😀"}]})", ExitMessage,
         "3行目の品名に保存できない文字「😀」"},
        {"a folder that is not there", {"save", dir.filePath(QStringLiteral("none"))}, "{}", ExitMessage,
         "ファイル "},
        {"open without a file", {"open"}, {}, ExitUsage, nullptr},
        {"open with two files", {"open", "a", "b"}, {}, ExitUsage, nullptr},
        {"save without a folder", {"save"}, "{}", ExitUsage, nullptr},
        {"save of no JSON", {"save", dir.path()}, "not json", ExitUsage, nullptr},
        {"an unknown option", {"open", "--pdf", "x", "y"}, {}, ExitUsage, nullptr},
        {"a settings file that is not there", {"open", "--settings", dir.filePath(QStringLiteral("none.ini")), "x"}, {},
         ExitUsage, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = run(c.args, c.input);
        EXPECT_EQ(r.rc, c.rc);
        // A usage error writes no JSON messages, so only a non-empty stderr is checked.
        if (!c.message) {
            EXPECT_FALSE(r.err.isEmpty());
            continue;
        }
        const QJsonArray messages = r.out["messages"].toArray();
        ASSERT_FALSE(messages.isEmpty());
        // Messages are matched by prefix because some go on after the fixed part, as with
        // "ファイル読込エラー53-" or "ファイル ".
        EXPECT_TRUE(messages.at(0)["text"].toString().startsWith(QString::fromUtf8(c.message)))
            << messages.at(0)["text"].toString().toStdString();
        if (c.args.first() == QLatin1String("save")) {
            // A save that fails reports its file as null.
            EXPECT_TRUE(r.out["file"].isNull());
        }
    }
    // None of the cases, failed saves included, leaves a file in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());  // nothing was written
}

TEST(OpenSaveCommand, AFullDiskKeepsTheSavedSlipAndSaysSo)
{
    ksrapo::test::SmallFileSystem disk;
    // Mounting a small file system can fail on the machine running the tests, so the test is
    // skipped with the reason.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const CliRun first = run({"save", disk.path()}, kSlip);
    ASSERT_EQ(first.rc, ExitOk) << first.err.toStdString();
    const QString file = QDir(disk.path()).filePath(first.out["file"].toString());
    const QByteArray saved = readAll(file);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_TRUE(disk.fill());

    // The same slip with a longer message, over the saved one; then a slip of its own.
    QJsonObject changed = QJsonDocument::fromJson(kSlip).object();
    // A 3000-character message makes the rewritten slip larger than the saved one, so it cannot
    // fit once the disk is full.
    changed.insert(QStringLiteral("TextMss"), QString(3000, u'長'));
    const CliRun over = run({"save", disk.path(), "--replace"}, QJsonDocument(changed).toJson());
    changed.insert(QStringLiteral("TextUserNo"), QStringLiteral("00000013"));
    const CliRun fresh = run({"save", disk.path()}, QJsonDocument(changed).toJson());
    for (const CliRun& r : {over, fresh}) {
        EXPECT_EQ(r.rc, ExitMessage);
        EXPECT_TRUE(r.out["file"].isNull());
        const QString message = r.out["messages"].toArray().at(0)["text"].toString();
        EXPECT_TRUE(message.contains(QStringLiteral("ディスクがいっぱいの可能性があります"))) << message.toStdString();
    }
    // The failed replacement leaves the first save's bytes untouched.
    EXPECT_EQ(readAll(file), saved);
    // Hidden files are listed too, so a temporary file left by either failed save would show up;
    // only the slip and the disk's filler remain.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{first.out["file"].toString(), QStringLiteral("filler")}));
}

} // namespace
