// ksrapo-cli export and lines.
#include "CliRun.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::CliRun;
using ksrapo::test::runCliWith;

namespace {

const QByteArray kSlip = R"({"OptionZ": 0, "TextDay": "2024/01/15", "ComboDenpyou": "納品書", "TextUserNo": "12",
  "Text1": ["", "", "", "山田商店"],
  "lines": [{"TextHinmei": "りんご", "TextSuu": "10", "TextTanka": "100"},
            {"TextHinmei": "みかん", "CheckZei": 1, "TextSuu": "5", "TextTanka": "100"}]})";

TEST(ExportLinesCommand, ExportsASavedSlipAndFillsLinesFromAFile)
{
    test::Sandbox box;
    QTemporaryDir dir;
    ASSERT_EQ(runCliWith({"save", dir.path()}, kSlip).rc, cli::ExitOk);
    const QString slip = dir.filePath(QStringLiteral("240115_00000012_山田商店"));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    const CliRun exported = runCliWith({"export", slip, "--csv", csv});
    ASSERT_EQ(exported.rc, cli::ExitOk) << exported.err.toStdString();
    EXPECT_EQ(exported.out, (QJsonObject{{"file", csv}}));
    const QStringList lines = readCp932Lines(csv).lines;
    EXPECT_TRUE(lines.contains(QStringLiteral("みかん※,5,100,500,")));
    EXPECT_TRUE(lines.contains(QStringLiteral("(8%対象※),500,40,540")));
    EXPECT_TRUE(QDir(box.desktop()).entryList(QDir::Files).isEmpty());  // nothing on the desktop

    const CliRun text = runCliWith({"export", slip, "--text", dir.filePath(QStringLiteral("out.txt"))});
    EXPECT_EQ(text.rc, cli::ExitOk);
    EXPECT_TRUE(readCp932Lines(dir.filePath(QStringLiteral("out.txt")))
                    .lines.contains(QStringLiteral("みかん (数量)5※ (単価)100 (金額)500 (備考)")));

    const CliRun filled = runCliWith({"lines", csv});
    ASSERT_EQ(filled.rc, cli::ExitOk) << filled.err.toStdString();
    // The export's own lines come back as rows: its heading rows are lines too.
    EXPECT_EQ(filled.out["lines"].toArray().at(11)["TextHinmei"].toString(), QStringLiteral("りんご"));
    EXPECT_EQ(filled.out["OptionEx"].toInt(), 1);  // more than seven rows: 28 lines

    // A UTF-8 file from a spreadsheet on Linux fills the lines as well.
    const QString utf8 = dir.filePath(QStringLiteral("utf8.csv"));
    ASSERT_TRUE(test::writeAll(utf8, QByteArray("\xEF\xBB\xBF") + QStringLiteral("ぶどう,2,300\n").toUtf8()));
    const CliRun fromUtf8 = runCliWith({"lines", utf8});
    ASSERT_EQ(fromUtf8.rc, cli::ExitOk) << fromUtf8.err.toStdString();
    EXPECT_EQ(fromUtf8.out["lines"].toArray().at(0)["TextHinmei"].toString(), QStringLiteral("ぶどう"));
    EXPECT_EQ(fromUtf8.out["lines"].toArray().at(0)["TextKingaku"].toString(), QStringLiteral("600"));

    // Usage errors and messages.
    EXPECT_EQ(runCliWith({"export", slip}).rc, cli::ExitUsage);
    EXPECT_EQ(runCliWith({"export", slip, "--csv", csv, "--text", csv}).rc, cli::ExitUsage);
    const CliRun missing = runCliWith({"lines", dir.filePath(QStringLiteral("none.csv"))});
    EXPECT_EQ(missing.rc, cli::ExitMessage);
    EXPECT_FALSE(missing.out["messages"].toArray().isEmpty());
}

} // namespace

namespace {

// A bare CR inside a line's product name (from a file of rows) or a product remark is cleaned
// away as a line break, so that neither is saved with a break its file cannot hold.
TEST(ExportLinesCommand, ABareCrInANameOrARemarkIsCleanedAsALineBreak)
{
    ksrapo::test::Sandbox box;
    QTemporaryDir dir;
    const QString rows = dir.filePath(QStringLiteral("rows.csv"));
    ASSERT_TRUE(ksrapo::test::writeAll(rows, encodeCp932(QStringLiteral("あ\rい,1,100\r\n"))));
    const CliRun filled = runCliWith({"lines", rows});
    ASSERT_EQ(filled.rc, cli::ExitOk) << filled.raw.toStdString();
    const QJsonObject line = filled.out["lines"].toArray().at(0).toObject();
    EXPECT_EQ(line["TextHinmei"].toString(), QStringLiteral("あい"));

    ASSERT_EQ(runCliWith({"products", "check"}).rc, cli::ExitOk);
    const QString csv = dir.filePath(QStringLiteral("products.csv"));
    ASSERT_TRUE(ksrapo::test::writeAll(csv, encodeCp932(QStringLiteral("001,りんご,120,あ\rい\r\n"))));
    ASSERT_EQ(runCliWith({"products", "import", csv}).rc, cli::ExitOk);
    const QJsonArray list = QJsonDocument::fromJson(runCliWith({"products", "list"}).raw).array();
    EXPECT_EQ(list.at(1)["remark"].toString(), QStringLiteral("あい"));
}

} // namespace
