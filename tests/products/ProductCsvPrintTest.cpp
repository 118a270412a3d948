// The product CSV (lines, file name, export and import) and the product list print.
#include "ProductsTestSupport.h"

#include "platform/Launcher.h"
#include "printing/RecordingPrintSurface.h"
#include "products/core/ProductCsv.h"
#include "products/ProductListPrint.h"

using namespace ksrapo;
using namespace ksrapo::test;

namespace {

// Three products are put into the register: 012 with the price line " 120" and no remark, 013 and
// 005 with a trailing "※" in the name and a remark.
struct CsvTest : RegisterFixture {
    void SetUp() override
    {
        RegisterFixture::SetUp();
        put(12, QStringLiteral("012りんご"), {QStringLiteral(" 120"), QString()});
        put(13, QStringLiteral("013牛乳※"), {QStringLiteral("198"), QStringLiteral("冷蔵")});
        put(5, QStringLiteral("005ぶどう※"), {QStringLiteral(" 300"), QStringLiteral("山梨")});
    }
    // Writes the lines as CP932 to in.csv. EXPECT is used rather than ASSERT because ASSERT can
    // only return from a void function.
    QString csv(const QStringList& lines)
    {
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        EXPECT_TRUE(writeCp932Lines(path, lines).ok);
        return path;
    }
    // A per-product snapshot of file name, price and remark; the defaulted == lets two snapshots
    // be compared field by field.
    struct Seen {
        QString file, price, remark;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> snapshot() const
    {
        QList<Seen> all;
        for (const Product& p : reg.products())
            all.append({p.fileName, p.price(), p.remark});
        return all;
    }
};

TEST_F(CsvTest, LinesAndFileName)
{
    // The CSV has 1001 lines: the header plus one line for each product number from 000 to 999, so
    // product n sits at index 1 + n.
    const QStringList lines = productCsvLines(reg.products());
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines[0], QStringLiteral("商品No,商品名,単価,備考"));
    // The stored " 120" is written as "120", and the name is split from the number prefix "012".
    EXPECT_EQ(lines[1 + 12], QStringLiteral("012,りんご,120,"));
    EXPECT_EQ(lines[1 + 13], QStringLiteral("013,牛乳※,198,冷蔵"));
    // Product 014, which was never registered, comes out with an empty name, price 0 and an empty
    // remark.
    EXPECT_EQ(lines[1 + 14], QStringLiteral("014,,0,"));
    // "2024/01/15" becomes the prefix "240115" (two-digit year, month, day) before " 登録商品リスト.csv".
    EXPECT_EQ(productCsvFileName(QStringLiteral("2024/01/15")), QStringLiteral("240115 登録商品リスト.csv"));
    EXPECT_EQ(productCsvQuestion(QStringLiteral("a.csv"), true),
              QStringLiteral("デスクトップにファイル名を a.csv として出力します\nすでに a.csv は出力されています。上書きしますか？"));
}

TEST_F(CsvTest, ExportThenImportLeavesTheRegisterUnchanged)
{
    const QList<Seen> before = snapshot();
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(form.exportCsv(path).ok);
    // Importing its own export counts all 1000 products and skips none. Every snapshot entry is
    // unchanged, yet the form still reports changed().
    const ProductCsvImport r = form.ImportProductCsv(path);
    EXPECT_TRUE(r.read);
    EXPECT_EQ(r.imported, 1000);  // the header is no product
    EXPECT_TRUE(r.skipped.isEmpty());
    const QList<Seen> after = snapshot();
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(after[n], before[n]) << n;
    EXPECT_TRUE(form.changed());
}

TEST_F(CsvTest, ImportRows)
{
    const ProductCsvImport r = form.ImportProductCsv(csv({"商品No,商品名,単価,備考", "5,みかん,80", "", "7", "abc,x,1",
                                                          "1000,y,2", "-1,z,3", "13,牛乳※,200,冷蔵,extra",
                                                          QStringLiteral("20,%1,1").arg(QString(200, QChar(0x3042)))}));
    EXPECT_EQ(reg.fileNameOf(5), QStringLiteral("005みかん"));
    EXPECT_EQ(linesOf(QStringLiteral("005みかん")).mid(0, 2), QStringList({" 80", ""}));
    EXPECT_EQ(reg.fileNameOf(7), QStringLiteral("007"));
    EXPECT_EQ(reg.product(7).price(), QStringLiteral("0"));
    // A first cell without a number is no product: nothing falls to product 000.
    EXPECT_EQ(reg.fileNameOf(0), QStringLiteral("000"));
    EXPECT_EQ(reg.fileNameOf(13), QStringLiteral("013牛乳※"));
    EXPECT_EQ(reg.product(13).price(), QStringLiteral("200"));
    EXPECT_EQ(reg.fileNameOf(20), QStringLiteral("020"));
    EXPECT_EQ(reg.fileNameOf(999), QStringLiteral("999"));
    EXPECT_EQ(r.imported, 3);
    ASSERT_EQ(r.skipped.size(), 4);
    EXPECT_EQ(r.skipped[0].line, 5);
    EXPECT_EQ(r.skipped[0].why, QStringLiteral("商品Noがありません"));
    EXPECT_EQ(r.skipped[1].line, 6);
    EXPECT_EQ(r.skipped[2].line, 7);
    EXPECT_EQ(r.skipped[3].line, 9);
    // The product folder still holds exactly one file per number, 1000 files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1000);
    // The first prompt is the import confirmation; the second reports the skipped lines, each
    // quoting its line number and text.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts()[0].text.endsWith(QStringLiteral("\n をインポートします")));
    EXPECT_TRUE(prompter.prompts()[1].text.contains(QStringLiteral("6行目 1000,y,2")));
}

// Two rows of one number, imported twice: the later row is the product each time. The batch
// once wrote both files and let each remove the other as the number's old file.
TEST_F(CsvTest, RowsRepeatingANumberImportedTwiceKeepTheLaterRow)
{
    const QString path = csv({"5,みかん,80", "5,りんご,90", "13,一,1", "13,二,2", "13,三※,3,冷凍"});
    for (int round = 1; round <= 2; ++round) {
        // All 5 rows count as imported each time. reload() re-reads the register from disk, so the
        // checks see the files that were written.
        const ProductCsvImport r = form.ImportProductCsv(path);
        EXPECT_EQ(r.imported, 5) << round;
        EXPECT_TRUE(r.skipped.isEmpty()) << round;
        reg.reload();
        EXPECT_EQ(reg.fileNameOf(5), QStringLiteral("005りんご")) << round;
        EXPECT_EQ(reg.product(5).price(), QStringLiteral("90"));
        EXPECT_EQ(reg.fileNameOf(13), QStringLiteral("013三※")) << round;
        EXPECT_EQ(reg.product(13).remark, QStringLiteral("冷凍"));
        // Each number still has exactly one file after both rounds.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1000) << round;
    }
    // A later row that cannot be written leaves the earlier one, as one after the other would.
    const ProductCsvImport refused = form.ImportProductCsv(csv({"20,まる,10", QStringLiteral("20,%1,1").arg(QString(200, QChar(0x3042)))}));
    EXPECT_EQ(refused.imported, 1);
    ASSERT_EQ(refused.skipped.size(), 1);
    EXPECT_EQ(refused.skipped[0].line, 2);
    EXPECT_EQ(reg.fileNameOf(20), QStringLiteral("020まる"));
}

// Cells as a spreadsheet writes them: a quoted cell holds its commas and doubled quotation
// marks; the name's final "※" is the mark as in an unquoted name; a line whose quotation mark
// does not close, or that has text after a closing mark, is reported and not counted.
TEST_F(CsvTest, QuotedCellsAreOneCell)
{
    const ProductCsvImport r = form.ImportProductCsv(
        csv({"\"商品No\",\"商品名\",\"単価\",\"備考\"", "031,\"フルーツサンド（いちご,キウイ）※\",480,要冷蔵",
             "32,\"3\"\"ロール\",\"1,200\",\"\"", "33,\"開いたまま,1", "34,\"閉じた\"後ろ,1", "35,5\"inch,3"}));
    EXPECT_EQ(r.imported, 3);
    ASSERT_EQ(r.skipped.size(), 2);
    EXPECT_EQ(r.skipped[0].line, 4);
    EXPECT_EQ(r.skipped[1].line, 5);
    // The comma inside the quoted name is widened to "，" in the file name, and the final "※" marks
    // the product as reduced.
    EXPECT_EQ(reg.fileNameOf(31), QStringLiteral("031フルーツサンド（いちご，キウイ）※"));
    EXPECT_TRUE(reg.product(31).reduced);
    EXPECT_EQ(reg.product(31).price(), QStringLiteral("480"));
    EXPECT_EQ(reg.product(31).remark, QStringLiteral("要冷蔵"));
    // The doubled quote becomes one quotation mark, widened together with the digit. The quoted
    // "1,200" is stored as 1200.
    EXPECT_EQ(reg.fileNameOf(32), QStringLiteral("032３”ロール"));
    EXPECT_EQ(reg.product(32).price(), QStringLiteral("1200"));
    EXPECT_EQ(reg.fileNameOf(33), QStringLiteral("033"));
    EXPECT_EQ(reg.fileNameOf(34), QStringLiteral("034"));
    // A quotation mark inside an unquoted cell stays part of it (and is widened).
    EXPECT_EQ(reg.fileNameOf(35), QStringLiteral("035５”ｉｎｃｈ"));
    EXPECT_EQ(reg.fileNameOf(0), QStringLiteral("000"));
}

TEST(CsvCells, SplitAsASpreadsheetWritesThem)
{
    // Each line is listed with the outcome expected: cells where ok, and otherwise only a
    // non-empty reason.
    const struct {
        const char* line;
        bool ok;
        QStringList cells;
    } cases[] = {
        {"a,b,c", true, {"a", "b", "c"}},
        {"", true, {""}},
        {"a,", true, {"a", ""}},
        {",,", true, {"", "", ""}},
        {"\"a,b\",c", true, {"a,b", "c"}},
        {"\"\",x", true, {"", "x"}},
        {"\"say \"\"hi\"\"\",1", true, {"say \"hi\"", "1"}},
        {"1,\"x\"", true, {"1", "x"}},
        {"1,\"x\",", true, {"1", "x", ""}},
        {"a\"b,c", true, {"a\"b", "c"}},
        {"\"open,1", false, {}},
        {"\"a\"b,1", false, {}},
        {"1,\"\"\"", false, {}},
    };
    for (const auto& c : cases) {
        const CsvCells cells = splitCsvCells(QString::fromUtf8(c.line));
        EXPECT_EQ(cells.ok, c.ok) << c.line;
        if (c.ok)
            EXPECT_EQ(cells.cells, c.cells) << c.line;
        else
            EXPECT_FALSE(cells.why.isEmpty()) << c.line;
    }
    // A leading blank, a sign, a leading point, full-width digits and trailing text are all
    // accepted. An empty string, a lone sign, a lone point or a blank is not.
    for (const char* text : {"12", " 5", "-1", ".5", "１２", "+3", "12kg"})
        EXPECT_TRUE(beginsWithNumber(QString::fromUtf8(text))) << text;
    for (const char* text : {"", "abc", "商品No", "-", ".", " "})
        EXPECT_FALSE(beginsWithNumber(QString::fromUtf8(text))) << text;
    // Commas are removed only when they group digits in threes, so "1,20" and "100,extra" pass
    // through unchanged.
    EXPECT_EQ(priceWithoutGrouping(QStringLiteral("1,200")), QStringLiteral("1200"));
    EXPECT_EQ(priceWithoutGrouping(QStringLiteral("-12,345,678.5")), QStringLiteral("-12345678.5"));
    EXPECT_EQ(priceWithoutGrouping(QStringLiteral("1,20")), QStringLiteral("1,20"));
    EXPECT_EQ(priceWithoutGrouping(QStringLiteral("100,extra")), QStringLiteral("100,extra"));
}

TEST_F(CsvTest, AnUnreadableFileImportsNothing)
{
    const QList<Seen> before = snapshot();
    // Both a missing file and an empty path give read == false with two prompts each.
    for (const QString& path : {dir.filePath(QStringLiteral("none.csv")), QString()}) {
        prompter.clear();
        EXPECT_FALSE(form.ImportProductCsv(path).read);
        EXPECT_EQ(prompter.prompts().size(), 2);
    }
    const QString utf8 = dir.filePath(QStringLiteral("broken.csv"));
    // A file that does not decode fails to read, and its message names Shift_JIS.
    writeAll(utf8, QByteArray("5,\x81\x20,80\r\n"));
    EXPECT_FALSE(form.ImportProductCsv(utf8).read);
    EXPECT_TRUE(prompter.prompts().last().text.contains(QStringLiteral("Shift_JIS")));
    // None of the failed reads changed the register.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CsvTest, TheListPrint)
{
    const QList<ProductListRow> rows = form.printRows();
    RecordingPrintSurface all;
    form.listPrintRenderer(ProductListScope{}, QStringLiteral("ＭＳ 明朝"))(all);
    // 1000 rows on 50 pages means 20 rows per page, which matches the 20 numbers counted on the
    // single page below.
    EXPECT_EQ(all.pageCount(), 50);
    EXPECT_EQ(all.paperA4Requests(), 1);

    prompter.queue(PromptAnswer::No);
    // Answering No with a start of 10 gives a scope of one page, numbers 010 to 029, all drawn at
    // x = 10.
    const std::optional<ProductListScope> scope = form.askPrintScope(10);
    ASSERT_TRUE(scope);
    RecordingPrintSurface page;
    PrintProductList(page, rows, *scope, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(page.pageCount(), 1);
    QStringList numbers;
    for (const RecordedCall& c : page.calls())
        if (c.x1 == 10.0)
            numbers << c.text;
    EXPECT_EQ(numbers.size(), 20);
    EXPECT_EQ(numbers.first(), QStringLiteral("010"));
    EXPECT_EQ(numbers.last(), QStringLiteral("029"));
    for (const RecordedCall& c : page.calls()) {
        if (c.text == QStringLiteral("013")) {
            // 013 is the fourth row from 010 (index 3), and rows are 13 apart from a top of 10, so
            // y = 10 + 13 × 3 = 49.
            EXPECT_DOUBLE_EQ(c.y1, 10.0 + 13.0 * 3);
            EXPECT_EQ(c.font.points, 12.0);
        }
        if (c.x1 == 75.0 && c.y1 == 10.0 + 13.0 * 3) {
            // The price column at x = 75 holds "198" padded to 9 characters with 6 leading blanks.
            EXPECT_EQ(c.text, QStringLiteral("      198"));
        }
        if (c.text == QStringLiteral("牛乳※")) {
            EXPECT_EQ(c.x1, 17.0);
        }
    }
    prompter.queue(PromptAnswer::Cancel);
    // Cancel gives no scope, and the question uses three buttons.
    EXPECT_FALSE(form.askPrintScope(0));
    EXPECT_EQ(prompter.prompts().last().title, QStringLiteral("リスト印刷"));
    EXPECT_EQ(prompter.prompts().last().buttons, PromptButtons::YesNoCancel);
}

TEST(ProductListPrint, AWideNameIsNarrowedIntoItsColumn)
{
    // A 40-character name and a 60-character remark, both too wide for their columns at 12 pt.
    const QList<ProductListRow> rows = {{"001", QString(40, QChar(0x3042)), "1", QString(60, QChar(0x3044))}};
    RecordingPrintSurface surface;
    PrintProductPage(surface, rows, 0, QStringLiteral("ＭＳ 明朝"));
    int narrowed = 0;
    for (const RecordedCall& c : surface.calls()) {
        if (c.text != rows[0].name && c.text != rows[0].remark)
            continue;
        const double column = c.text == rows[0].name ? 45.0 : 85.0;
        // The recorded font is set on the surface so that textExtent() measures the text as it was
        // drawn.
        surface.setFont(c.font);
        EXPECT_LT(c.font.points, 12.0);
        // The drawn width stays within the 45 mm name or 85 mm remark column, with 0.5 % allowed
        // over.
        EXPECT_LE(surface.textExtent(c.text).width.value(), column * 1.005);
        EXPECT_GT(c.y1, 10.0);
        ++narrowed;
    }
    // Both the name and the remark were drawn narrowed, once each.
    EXPECT_EQ(narrowed, 2);
}

} // namespace

namespace {

TEST_F(CsvTest, TheDesktopExportAsksFirstAndOpensTheFile)
{
    // A sandbox of its own supplies the desktop folder that the export writes to.
    ksrapo::test::Sandbox sandbox;
    RecordingLauncher launcher;
    const QString path = joinPath(sandbox.desktop(), QStringLiteral("240115 登録商品リスト.csv"));
    // No to the first question leaves no file on the desktop.
    prompter.queue(PromptAnswer::No);
    form.ExportProductCsv(QStringLiteral("2024/01/15"), &launcher);
    EXPECT_FALSE(QFile::exists(path));
    prompter.queue(PromptAnswer::Yes);
    // Yes writes all 1001 lines and asks the launcher once to open the file.
    form.ExportProductCsv(QStringLiteral("2024/01/15"), &launcher);
    EXPECT_EQ(readCp932Lines(path).lines.size(), 1001);
    ASSERT_EQ(launcher.requests().size(), 1);
    prompter.queue(PromptAnswer::No);
    // The file now exists, so the third question carries the overwrite sentence. Answering No
    // makes no second launch request.
    form.ExportProductCsv(QStringLiteral("2024/01/15"), &launcher);
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[0].text, productCsvQuestion(QStringLiteral("240115 登録商品リスト.csv"), false));
    EXPECT_EQ(prompter.prompts()[2].text, productCsvQuestion(QStringLiteral("240115 登録商品リスト.csv"), true));
    EXPECT_EQ(prompter.prompts()[2].title, QStringLiteral("CSV出力"));
    EXPECT_EQ(prompter.prompts()[2].buttons, PromptButtons::YesNo);
}

} // namespace
