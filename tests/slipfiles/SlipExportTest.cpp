// The slip's text and CSV exports, and the slip filled from clipboard rows and dropped files.
#include "common/TextFile.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipExport.h"
#include "slipfiles/SlipExportController.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Each test gets a fresh sandbox, a prompter whose answers are queued ahead and whose prompts are
// recorded, and a slip that asks its questions through that prompter.
struct SlipExportTest : ::testing::Test {
    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};

    // 納品書 No.00000012 of 2024/01/15 for 山田商店: りんご 10 × 100 and みかん※ 5 × 100, outer tax.
    void fillExample()
    {
        doc.setTaxMode(SlipDocument::OuterTax);
        test::typeSlip(doc, {.day = "2024/01/15", .number = "00000012", .item = "りんご", .quantity = "10", .price = "100"});
        doc.setText(F::ComboDenpyou, QStringLiteral("納品書"));
        doc.setText(F::TextHinmei, 1, QStringLiteral("みかん"));
        doc.setReducedRate(1, true);
        doc.setText(F::TextSuu, 1, QStringLiteral("5"));
        doc.setText(F::TextTanka, 1, QStringLiteral("100"));
        doc.setText(F::TextMss, QStringLiteral("毎度どうも\r\nまたどうぞ"));
    }
};

TEST_F(SlipExportTest, TextFileLineForLine)
{
    fillExample();
    const QStringList expected = {
        "納品書   No.00000012", "2024/01/15", "", "〒", "", "", "山田商店 様", "", "",
        "(品名) (数量) (単価) (金額) (備考)", QString(40, u'-'),
        "りんご (数量)10 (単価)100 (金額)1000 (備考)",
        "みかん (数量)5※ (単価)100 (金額)500 (備考)", "",
        "※軽減税率適用商品", "",
        "(10%対象)", "本　 体 1000", "消費税額 100", "税　 込 \\1100-",
        "(8%対象※)", "本　 体 500", "消費税額 40", "税　 込 \\540-",
        "(合　 計)", "本　 体 1500", "消費税額 140", "税　 込 \\1640-",
        QString(40, u'-'), "外税表示です", "", "毎度どうも\r\nまたどうぞ",
    };
    // Worked through: 1000 at 10% gives 100 and 1100, 500 at 8% gives 40 and 540, together 1500,
    // 140 and 1640. In the text form the reduced-rate mark follows the quantity, and the message
    // keeps its CR LF inside one list item.
    EXPECT_EQ(slipExportText(doc, SlipExportKind::Text).lines, expected);
}

TEST_F(SlipExportTest, CsvFileLineForLine)
{
    fillExample();
    const QStringList expected = {
        "納品書,   No.,00000012", "2024/01/15", "", "〒", "", "", "山田商店, 様", "", "",
        "(品　　　　名),(数　量),(単　価),(金　　額),(備　　考)", "",
        "りんご,10,100,1000,", "みかん※,5,100,500,", "",
        "※軽減税率適用商品", "", ",本　 体,消費税額,税　 込",
        "(10%対象),1000,100,1100", "(8%対象※),500,40,540", "(合　 計),1500,140,1640", "",
        "外税表示です", "", "毎度どうも\r\nまたどうぞ",
    };
    // The CSV puts the mark after the name instead, and gathers body, tax and total into one row
    // per rate under a heading row; where the text form has a rule after the item heading, the CSV
    // has an empty line.
    EXPECT_EQ(slipExportText(doc, SlipExportKind::Csv).lines, expected);
}

TEST_F(SlipExportTest, WhatTheSlipShowsDecidesEachLine)
{
    fillExample();
    // The slip's own honorific; a line without an amount stays out, an amount of 0 goes in;
    // a value with a comma or a quote keeps its column.
    doc.setText(F::ComboKeisyou, QStringLiteral("御中"));
    doc.setText(F::TextSuu, 2, QStringLiteral("3"));
    doc.setText(F::TextKingaku, 2, QString());
    doc.setText(F::TextHinmei, 3, QStringLiteral("箱,大\"特\""));
    doc.setText(F::TextSuu, 3, QStringLiteral("0"));
    const QStringList csv = slipExportText(doc, SlipExportKind::Csv).lines;
    EXPECT_EQ(csv.at(6), QStringLiteral("山田商店, 御中"));
    // A value holding a comma is quoted with its inner quotes doubled; the empty price leaves an
    // empty column between quantity 0 and amount 0.
    EXPECT_TRUE(csv.contains(QStringLiteral("\"箱,大\"\"特\"\"\",0,,0,")));
    EXPECT_EQ(csv.filter(QStringLiteral(",3,")).size(), 0);
    EXPECT_EQ(slipExportText(doc, SlipExportKind::Text).lines.at(6), QStringLiteral("山田商店 御中"));

    // Before the two-rate era only the total, with its rate; no mark.
    doc.setText(F::TextDay, QStringLiteral("2019/09/30"));
    // On 2019/09/30 a single 8% applies to the whole 1500: 120 in tax, 1620 in all.
    const QStringList text = slipExportText(doc, SlipExportKind::Text).lines;
    EXPECT_TRUE(text.contains(QStringLiteral("消費税額 120 (税率8%)")));
    EXPECT_TRUE(text.contains(QStringLiteral("税　 込 \\1620-")));
    EXPECT_FALSE(text.join(QString()).contains(QStringLiteral("※")));
    const QStringList csvOld = slipExportText(doc, SlipExportKind::Csv).lines;
    EXPECT_TRUE(csvOld.contains(QStringLiteral(",,消費税額,120, (税率8%)")));

    // Without tax columns the tax reads 0 and no mark is written.
    doc.setText(F::TextDay, QStringLiteral("2024/01/15"));
    doc.setNotZei(true);
    // With tax columns off, body and tax both read 0 and the total is the plain sum of the lines,
    // 1500.
    const QStringList noTax = slipExportText(doc, SlipExportKind::Csv).lines;
    EXPECT_TRUE(noTax.contains(QStringLiteral("(合　 計),0,0,1500")));
    EXPECT_FALSE(noTax.contains(QStringLiteral("みかん※,5,100,500,")));
}

TEST_F(SlipExportTest, AFullWidthCommaOfTheCustomerIsExportedHalfWidth)
{
    fillExample();
    // Text1(3) is the customer name that fills list item 6 in both exports.
    doc.setText(F::Text1, 3, QStringLiteral("山田，商店"));
    EXPECT_EQ(slipExportText(doc, SlipExportKind::Text).lines.at(6), QStringLiteral("山田,商店 様"));
    // Once the comma is half-width, the CSV must quote the name to keep it in one column.
    EXPECT_EQ(slipExportText(doc, SlipExportKind::Csv).lines.at(6), QStringLiteral("\"山田,商店\", 様"));

    // The command changes the field itself, as saving does.
    RecordingLauncher launcher;
    SlipExportController exports(doc);
    exports.setPrompter(&prompter);
    exports.setLauncher(&launcher);
    // Yes answers the export question.
    prompter.queue(PromptAnswer::Yes);
    const QString path = exports.exportSlip(SlipExportKind::Csv);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("山田,商店"));
    EXPECT_EQ(readCp932Lines(path).lines.at(6), QStringLiteral("\"山田,商店\", 様"));
}

TEST_F(SlipExportTest, NamesAndQuestions)
{
    fillExample();
    // The name joins the date as yyMMdd, the number padded to eight digits and the customer,
    // separated by spaces.
    EXPECT_EQ(slipExportFileName(doc, SlipExportKind::Text), QStringLiteral("240115 00000012 山田商店.txt"));
    doc.setText(F::Text1, 3, QStringLiteral("A/B，商店"));
    doc.setText(F::TextUserNo, QStringLiteral("7"));
    // A half-width slash and letters become full-width and a full-width comma becomes 、 in the
    // name, while the number 7 is padded to 00000007.
    EXPECT_EQ(slipExportFileName(doc, SlipExportKind::Csv), QStringLiteral("240115 00000007 Ａ／Ｂ、商店.csv"));
    doc.setText(F::TextDay, QString());
    // An empty date leaves nothing before the first space.
    EXPECT_EQ(slipExportFileName(doc, SlipExportKind::Csv), QStringLiteral(" 00000007 Ａ／Ｂ、商店.csv"));
    // Passing true adds the second sentence, which asks whether to overwrite the file already
    // there.
    EXPECT_EQ(slipExportQuestion(QStringLiteral("x.csv"), true),
              QStringLiteral("デスクトップにファイル名を x.csv として出力します\nすでに x.csv は出力されています。上書きしますか？"));
}

TEST_F(SlipExportTest, TheCommandAsksWritesAndOpens)
{
    fillExample();
    RecordingLauncher launcher;
    SlipExportController exports(doc);
    exports.setPrompter(&prompter);
    exports.setLauncher(&launcher);
    // The file is expected on the sandbox desktop under the name slipExportFileName gives.
    const QString path = QDir(box.desktop()).filePath(QStringLiteral("240115 00000012 山田商店.csv"));

    prompter.queue(PromptAnswer::Yes);
    // The first export asks once, titled for CSV, with no icon, and nothing yet says the file
    // exists.
    EXPECT_EQ(exports.exportSlip(SlipExportKind::Csv), path);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("CSV出力"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::None);
    EXPECT_FALSE(prompter.prompts()[0].text.contains(QStringLiteral("すでに")));
    EXPECT_EQ(readCp932Lines(path).lines.at(11), QStringLiteral("りんご,10,100,1000,"));
    EXPECT_TRUE(test::readAll(path).contains("\r\n"));
    // After writing, the launcher is asked exactly once, to open the written file.
    ASSERT_EQ(launcher.requests().size(), 1);
    EXPECT_EQ(launcher.requests()[0].target, path);

    // The second time it says so; No keeps the first file.
    doc.setText(F::TextSuu, 0, QStringLiteral("20"));
    prompter.clear();
    prompter.queue(PromptAnswer::No);
    EXPECT_EQ(exports.exportSlip(SlipExportKind::Csv), QString());
    EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("すでに ")));
    EXPECT_EQ(readCp932Lines(path).lines.at(11), QStringLiteral("りんご,10,100,1000,"));

    // A character the code page cannot hold: said with its place, nothing written.
    doc.setText(F::TextHinmei, 0, QStringLiteral("りんご😀"));
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    EXPECT_EQ(exports.exportSlip(SlipExportKind::Text), QString());
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts()[1].text.contains(QStringLiteral("1行目に出力できない文字「😀」(U+1F600)")))
        << prompter.prompts()[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(box.desktop()).filePath(QStringLiteral("240115 00000012 山田商店.txt"))));
    EXPECT_EQ(launcher.requests().size(), 1);
}

TEST_F(SlipExportTest, ClipboardRowsFillANewSlip)
{
    const struct {
        const char16_t* text;
        int filled;
    } cases[] = {
        {u"りんご\t10\t100\r\n", 1},
        {u"りんご\t10\t100", 1},       // the last row needs no line break
        {u"りんご\t10\t100\n", 1},      // a line feed alone ends a row here
        {u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        doc.setText(F::TextHinmei, 5, QStringLiteral("古い行"));
        fillLinesFromRows(doc, clipboardRows(QString::fromUtf16(c.text)), QLatin1Char('\t'));
        EXPECT_EQ(doc.text(F::TextHinmei, 5), QString());  // always a new slip
        EXPECT_EQ(doc.text(F::TextKingaku, 0), c.filled ? QStringLiteral("1000") : QString());
    }
}

TEST_F(SlipExportTest, RowsFillLinesMarksAmountsAndTheLayout)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    doc.setText(F::TextDay, QStringLiteral("2024/01/15"));
    // A ※ at the end of a name turns the reduced rate on; the second row brings its own amount 999
    // in place of 10 × 100, a note, and a sixth column that is not read.
    QStringList rows = {"みかん※\t5\t100", "箱\t10\t100\t999\t特注\tignored"};
    fillLinesFromRows(doc, rows, QLatin1Char('\t'));
    EXPECT_TRUE(doc.markInEffect(0));
    EXPECT_EQ(doc.text(F::TextKingaku, 1), QStringLiteral("999"));
    EXPECT_EQ(doc.text(F::TextBikou, 1), QStringLiteral("特注"));
    // 999 at 10% is 99.9, shown as 99.
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1638"));  // 999 + 99 and 500 + 40
    EXPECT_EQ(doc.layout(), SlipDocument::HalfSheet7);

    // Seven rows still fit the half sheet and an eighth switches to the 28-line layout; either way
    // the last filled line is shown.
    for (int n : {7, 8}) {
        SlipDocument d(&prompter);
        QStringList many;
        for (int i = 0; i < n; ++i)
            many << QStringLiteral("品%1,1,10").arg(i);
        fillLinesFromRows(d, many, QLatin1Char(','));
        EXPECT_EQ(d.layout(), n == 8 ? SlipDocument::FullSheet28 : SlipDocument::HalfSheet7) << n;
        EXPECT_EQ(d.text(F::TextHinmei, n - 1), QStringLiteral("品%1").arg(n - 1));
        EXPECT_TRUE(d.lineVisible(n - 1));
    }
}

TEST_F(SlipExportTest, DroppedFiles)
{
    const QString csv = QDir(box.root()).filePath(QStringLiteral("lines.csv"));
    QStringList lines;
    // Thirty rows are two more than the slip's 28 lines, so index 27 is the last line filled.
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("品%1,2,50").arg(i + 1);
    lines[1] = QStringLiteral("箱,大,3,100");  // a comma in the name moves it into the quantity
    lines[2] = QString();                      // an empty line gives an empty slip line
    ASSERT_TRUE(writeCp932Lines(csv, lines).ok);
    // The file is written in code page 932 and its rows are split on commas, as the quantity and
    // price of row 1 show.
    EXPECT_TRUE(loadLinesFile(doc, csv).ok);
    EXPECT_EQ(doc.text(F::TextHinmei, 27), QStringLiteral("品28"));
    EXPECT_EQ(doc.text(F::TextSuu, 1), QStringLiteral("大"));
    EXPECT_EQ(doc.text(F::TextTanka, 1), QStringLiteral("3"));
    EXPECT_EQ(doc.text(F::TextKingaku, 1), QStringLiteral("100"));  // the price column's 100 is the amount
    EXPECT_EQ(doc.text(F::TextHinmei, 2), QString());
    EXPECT_EQ(doc.layout(), SlipDocument::FullSheet28);

    // Not text, or not there: a message, the slip as it was.
    const QString binary = QDir(box.root()).filePath(QStringLiteral("picture.png"));
    // The bytes of an image header, which is not text.
    ASSERT_TRUE(test::writeAll(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    for (const QString& path : {binary, QDir(box.root()).filePath(QStringLiteral("missing.csv"))}) {
        const LinesFileResult r = loadLinesFile(doc, path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QFileInfo(path).fileName())) << r.error.toStdString();
        EXPECT_EQ(doc.text(F::TextHinmei, 27), QStringLiteral("品28"));
    }
}

} // namespace
