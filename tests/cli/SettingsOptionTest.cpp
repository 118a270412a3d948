// --settings FILE of the commands that build a slip: the settings file is read first, as
// start-up reads it, and the slip input is typed over it.
#include "CliRun.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ksrapo::cli;
using ksrapo::test::Sandbox;
using ksrapo::test::testData;

namespace {

using ksrapo::test::calc;
using ksrapo::test::CliRun;
using ksrapo::test::strings;

// kFull is resolved once, at static initialisation, and shared by both tests.
const QString kFull = testData(QStringLiteral("settings/full.ini"));

TEST(SettingsOption, CalcStartsFromTheSettingsAndTypesTheInputOverThem)
{
    Sandbox box;
    // Without --settings the built-in defaults apply: tax rates 10 and 8, OptionZ 1.
    const CliRun plain = calc("{}", {});
    ASSERT_EQ(plain.rc, ExitOk) << plain.err.toStdString();
    EXPECT_EQ(strings(plain.out["TextdZei"]), (QStringList{"10", "8"}));
    EXPECT_EQ(plain.out["OptionZ"].toInt(), 1);

    // With full.ini the rates become 12 and 6, and SlipZei carries the same pair. OptionZ,
    // OptionEx, rounding, the tax check, the slip title and the company name all come from the
    // file, and no message is raised.
    const CliRun r = calc(R"({"TextDay": "2024/01/15",
                               "lines": [{"TextHinmei": "りんご", "TextSuu": "3", "TextTanka": "100"}]})",
                          {"--settings", kFull});
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out["messages"].toArray().isEmpty());
    EXPECT_EQ(strings(r.out["TextdZei"]), (QStringList{"12", "6"}));
    EXPECT_EQ(strings(r.out["SlipZei"]), (QStringList{"12", "6"}));
    EXPECT_EQ(r.out["OptionZ"].toInt(), 0);
    EXPECT_EQ(r.out["OptionEx"].toInt(), 1);
    EXPECT_EQ(r.out["ComboZHashiSuu"].toInt(), 2);
    EXPECT_EQ(r.out["CheckNotRTax"].toInt(), 1);
    EXPECT_EQ(r.out["ComboDenpyou"].toString(), QStringLiteral("見積書"));
    EXPECT_EQ(strings(r.out["Text1"]).value(8), QStringLiteral("株式会社コバル"));
    // Outer tax at 12 %, rounded up: 300 + 36.
    EXPECT_EQ(strings(r.out["LabelGoukei"]).value(2), QStringLiteral("336"));

    // The input's own settings come after the file.
    const CliRun over = calc(R"({"settings": {"TextdZei": ["10", "8"]}, "OptionZ": 1})", {"--settings", kFull});
    ASSERT_EQ(over.rc, ExitOk) << over.err.toStdString();
    EXPECT_EQ(strings(over.out["TextdZei"]), (QStringList{"10", "8"}));
    EXPECT_EQ(over.out["OptionZ"].toInt(), 1);
}

TEST(SettingsOption, ABrokenFileIsAMessageAndAMissingOneAUsageError)
{
    Sandbox box;
    const QStringList lines = ksrapo::readCp932Lines(kFull).lines;
    const QString cut = QDir(box.root()).filePath(QStringLiteral("cut.ini"));
    // Keeps only the file's first 50 lines, so reading ends early with a warning rather than a
    // failure.
    ASSERT_TRUE(ksrapo::writeCp932Lines(cut, lines.mid(0, 50)).ok);
    const CliRun r = calc("{}", {"--settings", cut});
    EXPECT_EQ(r.rc, ExitMessage);
    const QJsonArray messages = r.out["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    // One message with the exclamation icon and exit ExitMessage. The values read before the cut,
    // such as the company name, are still applied.
    EXPECT_EQ(messages[0]["text"].toString(),
              QStringLiteral("設定ファイル読込みで、一部の旧バージョンの設定項目がリセットされます -3"));
    EXPECT_EQ(messages[0]["icon"].toString(), QStringLiteral("exclamation"));
    EXPECT_EQ(strings(r.out["Text1"]).value(8), QStringLiteral("株式会社コバル"));  // read before the cut

    // A settings file that does not exist, or --settings with no file after it, is a usage error;
    // the error text names the missing file.
    const CliRun missing = calc("{}", {"--settings", QDir(box.root()).filePath(QStringLiteral("none.ini"))});
    EXPECT_EQ(missing.rc, ExitUsage);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.ini")));
    EXPECT_EQ(calc("{}", {"--settings"}).rc, ExitUsage);
}

} // namespace
