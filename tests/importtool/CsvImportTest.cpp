// ImportCsvIntoRegister and FillMissingProducts against a register folder on disk.
#include "ImportSupport.h"

#include "products/core/ProductRegister.h"

#include <QFile>

using namespace ksrapo;
using ksrapo::test::ImportFixture;
using ksrapo::test::sixLines;

namespace {

TEST(ImportRow, NumberOfColumnA)
{
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"5", 5},     {"005", 5},    {" 9", 9},      {"", 0},        {"abc", 0},       {"商品No", 0},
        {"12kg", 12}, {"1.5", 2},    {"999.4", 999}, {"999.5", -1},  {"-0.4", 0},      {"-1", -1},
        {"1000", -1}, {"1e3", -1},   {"1e2", 100},   {"1e999", -1},  {"-1e999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importRowNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(ImportRow, SplitsIntoTheCellsASpreadsheetWrites)
{
    const ImportRow four = splitImportRow(QStringLiteral("3,菓子,100,extra"));
    EXPECT_TRUE(four.hasComma);
    EXPECT_EQ(four.number, QStringLiteral("3"));
    EXPECT_EQ(four.name, QStringLiteral("菓子"));
    EXPECT_EQ(four.price, QStringLiteral("100"));
    EXPECT_EQ(four.remark, QStringLiteral("extra"));
    const ImportRow two = splitImportRow(QStringLiteral("7,ぶどう"));
    EXPECT_EQ(two.name, QStringLiteral("ぶどう"));
    EXPECT_EQ(two.price, QStringLiteral("ぶどう"));
    const ImportRow quoted = splitImportRow(QStringLiteral("13,\"ラスク（シュガー,バター）※\",\"1,350\""));
    EXPECT_EQ(quoted.name, QStringLiteral("ラスク（シュガー,バター）※"));
    EXPECT_EQ(quoted.price, QStringLiteral("1350"));
    const ImportRow open = splitImportRow(QStringLiteral("14,\"ラスク,350"));
    EXPECT_TRUE(open.hasComma);
    EXPECT_FALSE(open.readable);
    EXPECT_FALSE(open.why.isEmpty());
    EXPECT_TRUE(splitImportRow(QStringLiteral(",,")).empty);
    EXPECT_FALSE(splitImportRow(QStringLiteral("7 ぶどう 80")).hasComma);
    EXPECT_FALSE(splitImportRow(QString()).hasComma);
}

// Each case imports its rows into a register of 1000 empty products and checks the files of
// the numbers it touches: name, lines, and the price the main program reads from them.
struct EdgeCase {
    const char* what;
    QStringList rows;
    int number;
    QString file;       // the one file the number has afterwards
    QString priceLine;  // its line 1
    QString price;      // as the register reads it
    bool reduced;
    QString remark = {};  // its line 2
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.what;
}

TEST_F(ImportFixture, AWaveDashOfAUtf8CsvTakesItsCodePage932FormInTheName)
{
    // A spreadsheet saving UTF-8 keeps the 〜 an input method typed; the product's file name
    // takes the form the slip stores, as the main program's registration names it.
    fillRegister();
    ASSERT_TRUE(test::writeAll(csv, QStringLiteral("21,ラスク〜チョコ,150\r\n").toUtf8()));
    import();
    EXPECT_EQ(filesOf(21), QStringList{QStringLiteral("021ラスク～チョコ")});
}

class ImportEdgeCases : public ImportFixture, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ImportEdgeCases, LeaveTheNumberWithOneFile)
{
    const EdgeCase& c = GetParam();
    fillRegister();
    writeCsv(c.rows);
    import();
    EXPECT_EQ(filesOf(c.number), QStringList{c.file});
    QStringList lines = sixLines(c.priceLine);
    lines[1] = c.remark;
    EXPECT_EQ(linesOf(c.file), lines);
    const Product p = ProductRegister(folder).product(c.number);
    EXPECT_EQ(p.price(), c.price);
    EXPECT_EQ(p.reduced, c.reduced);
    EXPECT_EQ(files().size(), kProductCount);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportEdgeCases,
    ::testing::Values(
        EdgeCase{"later row wins", {"5,みかん,80", "5,りんご,90"}, 5, "005りんご", "90", "90", false},
        EdgeCase{"reduced rate", {"12,牛乳※,198"}, 12, "012牛乳※", "198", "198", true},
        EdgeCase{"no price column", {"7,ぶどう"}, 7, "007ぶどう", "ぶどう", "0", false},
        EdgeCase{"remark column", {"3,菓子,100,extra"}, 3, "003菓子", "100", "100", false, "extra"},
        EdgeCase{"quoted name with a comma", {"13,\"ラスク（シュガー,バター）※\",350"}, 13,
                 "013ラスク（シュガー，バター）※", "350", "350", true},
        EdgeCase{"doubled quotation mark", {"14,\"3\"\"ロール\",200"}, 14, "014３”ロール", "200", "200", false},
        EdgeCase{"formatted price", {"15,クッキー,\"1,200\""}, 15, "015クッキー", "1200", "1200", false},
        EdgeCase{"an export line", {"016,牛乳※,198,冷蔵"}, 16, "016牛乳※", "198", "198", true, "冷蔵"},
        EdgeCase{"leading zeros", {"012,茶,120"}, 12, "012茶", "120", "120", false},
        EdgeCase{"fraction rounds", {"1.5,飴,10"}, 2, "002飴", "10", "10", false},
        EdgeCase{"name changes", {"8,旧,1", "8,新,2"}, 8, "008新", "2", "2", false}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) {
        return QString::fromUtf8(info.param.what).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

// The header of the main program's CSV, a row whose first cell holds no number and a row of
// empty cells are no product: product 000 stays as it was. Only the row without a number is
// worth telling.
TEST_F(ImportFixture, RowsWithoutANumberWriteNothing)
{
    fillRegister();
    put("000パン", {"100", "", "", "", "", ""});
    QFile::remove(joinPath(folder, "000"));
    writeCsv({"商品No,商品名,単価,備考", "abc,x,1", ",名前,5", ",,", "", "12,\"閉じていない,1"});
    const CsvImportResult r = import();
    EXPECT_EQ(r.imported, 0);
    ASSERT_EQ(r.skipped.size(), 6);
    EXPECT_EQ(r.skipped[0].why, headerRowReason());
    EXPECT_EQ(r.skipped[1].why, QStringLiteral("商品Noがありません"));
    EXPECT_EQ(r.skipped[2].why, QStringLiteral("商品Noがありません"));
    EXPECT_EQ(r.skipped[3].why, emptyRowReason());
    EXPECT_EQ(reportableSkips(r.skipped).size(), 3);
    EXPECT_EQ(filesOf(0), QStringList{"000パン"});
    EXPECT_EQ(filesOf(12), QStringList{"012"});
    EXPECT_EQ(files().size(), kProductCount);
}

// Two rows of one number, imported twice: the later row each time, and the number never loses
// its file (the batch once wrote both and let each remove the other).
TEST_F(ImportFixture, RowsRepeatingANumberImportedTwiceKeepTheLaterRow)
{
    fillRegister();
    writeCsv({"5,みかん,80", "5,りんご,90", "9,一,1", "9,二,2", "9,三,3"});
    for (int round = 1; round <= 2; ++round) {
        const CsvImportResult r = import();
        EXPECT_EQ(r.imported, 5) << round;
        EXPECT_TRUE(r.skipped.isEmpty()) << round;
        EXPECT_EQ(filesOf(5), QStringList{"005りんご"}) << round;
        EXPECT_EQ(linesOf("005りんご").value(0), QStringLiteral("90"));
        EXPECT_EQ(filesOf(9), QStringList{"009三"}) << round;
        EXPECT_EQ(files().size(), kProductCount) << round;
    }
    // A later row that is refused leaves the earlier one, as one row after the other would.
    writeCsv({"5,ばなな,70", "5,a/b,1"});
    const CsvImportResult refused = import();
    EXPECT_EQ(refused.imported, 1);
    EXPECT_EQ(filesOf(5), QStringList{"005ばなな"});
}

TEST_F(ImportFixture, RowsOutsideTheNumberingAreReportedAndNotWritten)
{
    fillRegister();
    writeCsv({"1000,大,1", "-1,負,2", "5,中,3", "7 ぶどう 80", ""});
    const CsvImportResult r = import();
    EXPECT_EQ(r.imported, 1);
    ASSERT_EQ(r.skipped.size(), 4);
    EXPECT_EQ(r.skipped[0].line, 1);
    EXPECT_EQ(r.skipped[0].text, QStringLiteral("1000,大,1"));
    EXPECT_EQ(r.skipped[0].why, QStringLiteral("商品番号が0から999の範囲にありません"));
    EXPECT_EQ(r.skipped[1].line, 2);
    EXPECT_EQ(r.skipped[2].line, 4);
    EXPECT_EQ(r.skipped[3].line, 5);
    EXPECT_EQ(files().size(), kProductCount);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*大*"), QStringLiteral("*負*")}).isEmpty());
    // Only the lines with text are told to the user; the empty line is left out.
    EXPECT_EQ(reportableSkips(r.skipped).size(), 3);
}

TEST_F(ImportFixture, OnlyTheFirstThousandLinesAreRead)
{
    fillRegister();
    QStringList rows;
    for (int i = 0; i < 1200; ++i)
        rows.append(QStringLiteral("%1,%2,%3").arg(i % kProductCount).arg(i < kProductCount ? "前" : "後").arg(i));
    writeCsv(rows);
    const CsvImportResult r = import();
    EXPECT_EQ(r.imported, kProductCount);
    EXPECT_TRUE(r.readError.isEmpty());
    EXPECT_EQ(filesOf(199), QStringList{"199前"});
    EXPECT_EQ(linesOf("199前").value(0), QStringLiteral("199"));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*後")}).isEmpty());
    EXPECT_EQ(readCsvLines(csv).lines.size(), kImportLineLimit);
    EXPECT_EQ(readCsvLines(csv, 1500).lines.size(), 1200);

    // The main program's CSV, its header and 1000 products, is read whole.
    QStringList exported{QStringLiteral("商品No,商品名,単価,備考")};
    for (int n = 0; n < kProductCount; ++n)
        exported.append(QStringLiteral("%1,品%2,%3,").arg(productNumberText(n)).arg(n).arg(n));
    writeCsv(exported);
    EXPECT_EQ(import().imported, kProductCount);
    EXPECT_EQ(filesOf(999), QStringList{"999品999"});
}

TEST_F(ImportFixture, MissingProductsAreFilledToExactlyOneThousand)
{
    put("012りんご", {"120", "", "", ""});
    put("345", {});
    writeCsv({"5,みかん,80"});
    RegisterListing listing = RegisterListing::read(folder);
    ImportCsvIntoRegister(csv, folder, listing);
    const FillResult fill = FillMissingProducts(folder, listing);
    EXPECT_EQ(fill.created, kProductCount - 3);
    EXPECT_TRUE(fill.failures.isEmpty());
    const QStringList all = files();
    ASSERT_EQ(all.size(), kProductCount);
    for (int n = 0; n < kProductCount; ++n)
        EXPECT_EQ(productNumberOf(all[n]), n) << all[n].toStdString();
    EXPECT_EQ(all[12], QStringLiteral("012りんご"));
    EXPECT_EQ(all[5], QStringLiteral("005みかん"));
    EXPECT_EQ(ksrapo::test::readAll(joinPath(folder, "999")), QByteArray("\r\n").repeated(6));
    // A full register needs nothing more.
    EXPECT_EQ(FillMissingProducts(folder).created, 0);
}

TEST_F(ImportFixture, AFailedWriteKeepsTheOldProduct)
{
    fillRegister();
    put("005みかん", {"80", "", "", "", "", ""});
    QFile::remove(joinPath(folder, "005"));
    // A folder where the new file would go, a name no file may have, a disk that is full.
    ASSERT_TRUE(QDir(folder).mkdir("006りんご"));
    writeCsv({"6,りんご,90", "7,a/b,1", "8,末尾.,1"});
    const CsvImportResult refused = import();
    EXPECT_EQ(refused.imported, 0);
    ASSERT_EQ(refused.skipped.size(), 3);
    EXPECT_FALSE(refused.skipped[0].why.isEmpty());
    EXPECT_EQ(refused.skipped[1].why, QStringLiteral("商品名に使えない文字が含まれています"));
    EXPECT_EQ(filesOf(6), QStringList{"006"});
    EXPECT_EQ(filesOf(7), QStringList{"007"});
    EXPECT_EQ(filesOf(8), QStringList{"008"});

    writeCsv({"5,りんご,90"});
    {
        ksrapo::test::FileSizeLimit limit(4);
        if (!limit.active())
            GTEST_SKIP() << "no file-size limit on this system";
        const CsvImportResult full = import();
        EXPECT_EQ(full.imported, 0);
        ASSERT_EQ(full.skipped.size(), 1);
    }
    EXPECT_EQ(filesOf(5), QStringList{"005みかん"});
    EXPECT_EQ(linesOf("005みかん").value(0), QStringLiteral("80"));
}

TEST_F(ImportFixture, AReadOnlyRegisterKeepsEveryProduct)
{
    fillRegister();
    writeCsv({"5,りんご,90"});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFile(joinPath(folder, "probe")).open(QIODevice::WriteOnly);
    if (writable) {
        QFile::remove(joinPath(folder, "probe"));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "the permissions do not bind this user";
    }
    const CsvImportResult r = import();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(filesOf(5), QStringList{"005"});
    EXPECT_EQ(files().size(), kProductCount);
}

TEST_F(ImportFixture, AnOldFileThatCannotBeRemovedSkipsTheRow)
{
    fillRegister();
    put("004古", {"1"});
    QFile::remove(joinPath(folder, "004"));
    writeCsv({"4,新,2", "9,九,9"});
    // The file system refuses to remove the old file of 004 (and nothing else).
    const auto refuseOld = [](const QString& path) { return !path.endsWith("004古") && QFile::remove(path); };
    const CsvImportResult r = import(refuseOld);
    EXPECT_EQ(r.imported, 1);
    ASSERT_EQ(r.skipped.size(), 1);
    EXPECT_EQ(r.skipped[0].why, QStringLiteral("前の商品ファイル 004古 を削除できませんでした"));
    EXPECT_EQ(filesOf(4), QStringList{"004古"});
    EXPECT_EQ(filesOf(9), QStringList{"009九"});

    // A row that rewrites a file of its own name cannot be taken back: it counts, and the old
    // file that stayed is told.
    put("004新", {"1"});
    writeCsv({"4,新,3"});
    const CsvImportResult rewritten = import(refuseOld);
    EXPECT_EQ(rewritten.imported, 1);
    EXPECT_TRUE(rewritten.skipped.isEmpty());
    EXPECT_EQ(rewritten.failures, QStringList{"004：前の商品ファイル 004古 を削除できませんでした"});
    EXPECT_EQ(linesOf("004新").value(0), QStringLiteral("3"));
}

TEST_F(ImportFixture, ACsvThatCannotBeReadWritesNothing)
{
    fillRegister();
    const CsvImportResult missing = import();
    EXPECT_FALSE(missing.opened);
    EXPECT_FALSE(missing.readError.isEmpty());
    EXPECT_EQ(missing.imported, 0);

    // A line far longer than any product line ends the reading there; the rows before it stay.
    QByteArray bytes = "5,りんご,90\r\n";
    bytes = encodeCp932(QString::fromUtf8(bytes));
    bytes += QByteArray(kMaxTextLineBytes + 10, 'x') + "\r\n6,b,1\r\n";
    ASSERT_TRUE(ksrapo::test::writeAll(csv, bytes));
    const CsvImportResult cut = import();
    EXPECT_TRUE(cut.opened);
    EXPECT_EQ(cut.imported, 1);
    EXPECT_EQ(cut.readError, QStringLiteral("CSVファイルの 2 行目が長すぎるため、読み込みをそこで止めました"));
    EXPECT_EQ(filesOf(6), QStringList{"006"});

    // Bytes that are no code page 932 leave their row out rather than write a changed name.
    ASSERT_TRUE(ksrapo::test::writeAll(csv, QByteArray("7,\x81\x7f,1\r\n8,ok,2\r\n")));
    const CsvImportResult malformed = import();
    EXPECT_EQ(malformed.imported, 1);
    ASSERT_EQ(malformed.skipped.size(), 1);
    EXPECT_EQ(malformed.skipped[0].why, QStringLiteral("読めない文字が含まれています"));
    EXPECT_EQ(filesOf(7), QStringList{"007"});
    EXPECT_EQ(filesOf(8), QStringList{"008ok"});
}

} // namespace
