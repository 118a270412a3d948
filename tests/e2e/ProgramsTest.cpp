// The built programs as a user or a script runs them: ksrapo-cli and ksrapotool started as
// processes, with their real standard input, exit status and output, the folders of a
// sandbox given through the KSRAPO_… variables. What lies between main() and the libraries
// (the reading of standard input, the exit status, the writing of the output) is only seen
// here.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QCoreApplication>
#include <QDir>
#include "ProgramRun.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace ksrapo;

namespace {

using ProgramRun = test::ProcessRun;

// Every cli and tool call in this file goes through here, so each one gets runProcess's default
// deadline of 30 seconds, and a program that hangs fails its test instead of blocking the whole
// run.
ProgramRun runProgram(const QString& program, const QStringList& args, const std::optional<QByteArray>& input,
                      const QString& workingFolder)
{
    return test::runProcess(program, args, input, workingFolder);
}

// A slip of 山田商店 in outer tax: りんご 10 × 100 at the standard rate, みかん 5 × 100 at the
// reduced rate.
const QByteArray kSlip = R"({"OptionZ": 0, "TextDay": "2024/01/15", "ComboDenpyou": "納品書", "TextUserNo": "00000012",
    "Text1": ["100-0001", "東京都", "", "山田商店"],
    "lines": [{"TextHinmei": "りんご", "TextSuu": "10", "TextTanka": "100"},
              {"TextHinmei": "みかん", "CheckZei": 1, "TextSuu": "5", "TextTanka": "100"}]})";
// This is the file name that save gives kSlip, joined by underscores: the day 2024/01/15 written
// as 240115, then the customer number 00000012, then the customer's name from the fourth entry of
// Text1.
const QString kSlipName = QStringLiteral("240115_00000012_山田商店");

// Turns a JSON array into a list of its strings. A value that is not an array gives an empty list,
// and an element that is not a string becomes an empty string, so a mismatch shows up as a failed
// comparison rather than a crash.
QStringList strings(const QJsonValue& v)
{
    QStringList s;
    for (const QJsonValue& e : v.toArray())
        s << e.toString();
    return s;
}

// A failed read is recorded as a non-fatal failure naming the path. The test then goes on with
// whatever lines the read result holds, so its later checks report too.
QStringList cp932Lines(const QString& path)
{
    const TextReadResult read = readCp932Lines(path);
    EXPECT_TRUE(read.ok) << path.toStdString();
    return read.lines;
}

// Checks only the "%PDF" header at the start of the file. It does not check that the document is
// whole or that it can be drawn.
bool isPdf(const QString& path)
{
    return test::readAll(path).startsWith("%PDF");
}

// Puts the temporary folders of a test in memory while it lives, where a folder is there for
// it: the product register's thousand files are created and removed in no time there.
class TemporaryFoldersInMemory {
public:
    // Both whether TMPDIR was set and its old value are kept, so the destructor can tell an unset
    // variable from an empty one. TMPDIR is changed only when /dev/shm is a writable folder;
    // otherwise the system's temporary folder stays in use.
    TemporaryFoldersInMemory() : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_saved(qgetenv("TMPDIR"))
    {
        const QFileInfo memory(QStringLiteral("/dev/shm"));
        if (memory.isDir() && memory.isWritable())
            qputenv("TMPDIR", memory.filePath().toUtf8());
    }
    // Puts TMPDIR back exactly as the constructor found it. If it was unset before, it is unset
    // again, rather than being left set to an empty value.
    ~TemporaryFoldersInMemory()
    {
        if (m_had)
            qputenv("TMPDIR", m_saved);
        else
            qunsetenv("TMPDIR");
    }
    // Copying is deleted because each copy would restore TMPDIR a second time from its own saved
    // state.
    TemporaryFoldersInMemory(const TemporaryFoldersInMemory&) = delete;
    TemporaryFoldersInMemory& operator=(const TemporaryFoldersInMemory&) = delete;

private:
    // True when TMPDIR existed before the constructor ran.
    bool m_had;
    // TMPDIR's value before the constructor ran; it is only used when m_had is true.
    QByteArray m_saved;
};

// Each test gets a fresh sandbox. The constructor creates the slip and data folders, and every
// program runs with the sandbox root as its working folder, so relative paths and created files
// stay inside it.
class Programs : public ::testing::Test {
protected:
    // mkpath also succeeds when a folder already exists. Both folders are made before any test
    // body runs, because save, exchange and takeover write into them.
    Programs()
    {
        QDir().mkpath(slipFolder());
        QDir().mkpath(box.dataFolder());
    }

    // With no input given, standard input stays open. A command that is not meant to read input,
    // but does, then waits until the deadline and fails instead of passing by accident.
    ProgramRun cli(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt)
    {
        return runProgram(QStringLiteral(KSRAPO_CLI_BINARY), args, input, box.root());
    }
    // The tool never gets input: the {} argument becomes std::nullopt, so its standard input stays
    // open the same way as cli's does when it has no input.
    ProgramRun tool(const QStringList& args)
    {
        return runProgram(QStringLiteral(KSRAPO_TOOL_BINARY), args, {}, box.root());
    }

    QString slipFolder() const { return box.root() + QStringLiteral("/slips"); }
    QString file(const QString& name) const { return box.root() + u'/' + name; }
    // Files such as ntok.sys and ynoC.sys, which are exchanged with other programs, live in the
    // sandbox's data folder, not in its root.
    QString dataFile(const QString& name) const { return box.dataFolder() + u'/' + name; }

    // Saves a slip through the program and returns its file.
    QString savedSlip(const QByteArray& input = kSlip)
    {
        const ProgramRun r = cli({QStringLiteral("save"), slipFolder()}, input);
        EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
        return slipFolder() + u'/' + r.object().value(QStringLiteral("file")).toString();
    }
    // The register of 1000 products, as start-up prepares it.
    void prepareRegister()
    {
        const ProgramRun r = cli({QStringLiteral("products"), QStringLiteral("check")});
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
        // Exactly 1000 new files are expected, so this must be the first products command of the
        // test, run on an empty register.
        ASSERT_EQ(r.object().value(QStringLiteral("created")).toInt(), 1000);
    }

    // Members are built in the order they are declared and destroyed in reverse. TMPDIR is
    // therefore changed before the Sandbox picks its folder, and restored only after the Sandbox
    // is gone.
    TemporaryFoldersInMemory inMemory;  // before the sandbox, which takes its folder from it
    test::Sandbox box;
};

// Worked totals for kSlip: 10 × 100 = 1000 at the standard rate plus 5 × 100 = 500 at the reduced
// rate gives a subtotal of 1500. Adding tax gives 1100 (100 tax) and 540 (40 tax), for 1640. Each
// label array lists the standard part, the reduced part and the total, in that order.
TEST_F(Programs, CalcTypesTheSlipFromStandardInput)
{
    const ProgramRun r = cli({QStringLiteral("calc")}, kSlip);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QJsonObject state = r.object();
    EXPECT_EQ(strings(state.value(QStringLiteral("LabelShoukei"))), (QStringList{"1000", "500", "1500"}));
    EXPECT_EQ(strings(state.value(QStringLiteral("LabelGoukei"))), (QStringList{"1100", "540", "1640"}));
    // The state always lists 28 line rows, even though the input fills only two of them.
    EXPECT_EQ(state.value(QStringLiteral("lines")).toArray().size(), 28);
    EXPECT_EQ(state.value(QStringLiteral("registrationNote")), QJsonValue(QString()));
    EXPECT_EQ(state.value(QStringLiteral("messages")).toArray(), QJsonArray());
}

TEST_F(Programs, SaveWritesTheSlipFileAndOpenReadsItBack)
{
    const ProgramRun saved = cli({QStringLiteral("save"), slipFolder()}, kSlip);
    ASSERT_EQ(saved.rc, 0) << saved.err.toStdString();
    // save prints nothing but the file's name: the object must equal {"file": name} exactly, with
    // no extra keys.
    EXPECT_EQ(saved.object(), (QJsonObject{{"file", kSlipName}}));
    const QString path = slipFolder() + u'/' + kSlipName;
    ASSERT_TRUE(QFileInfo::exists(path));
    // value(0) gives an empty string when the file has no lines, so an empty file fails this
    // comparison instead of indexing past the end.
    EXPECT_EQ(cp932Lines(path).value(0), QStringLiteral("[Ver.20260301]"));

    const ProgramRun opened = cli({QStringLiteral("open"), path});
    ASSERT_EQ(opened.rc, 0) << opened.err.toStdString();
    const QJsonObject state = opened.object();
    EXPECT_EQ(strings(state.value(QStringLiteral("Text1"))).value(3), QStringLiteral("山田商店"));
    EXPECT_EQ(state.value(QStringLiteral("TextUserNo")).toString(), QStringLiteral("00000012"));
    EXPECT_EQ(strings(state.value(QStringLiteral("LabelGoukei"))), (QStringList{"1100", "540", "1640"}));
    // CheckZei is 1 only on the second line, the one at the reduced rate, so this checks that the
    // rate survives the write and the read back.
    EXPECT_EQ(state.value(QStringLiteral("lines")).toArray()[1].toObject().value(QStringLiteral("CheckZei")).toInt(), 1);
}

TEST_F(Programs, SaveStoresANameTypedWithALineFeedWithoutIt)
{
    // save types the input without leaving the boxes, as a user pressing 保存 at once.
    const QString slip = savedSlip(R"({"TextDay": "2024/01/15", "Text1": ["", "", "", "山田商店"],
        "lines": [{"TextHinmei": "りんご\n", "TextSuu": "1", "TextTanka": "100"}]})");
    const QStringList stored = cp932Lines(slip);
    // Item names are stored one to a line after a ">". The test checks that the stored line has no
    // trailing line feed, and that no "<CRLF>" marker for one appears anywhere in the file.
    EXPECT_TRUE(stored.contains(QStringLiteral(">りんご")));
    EXPECT_FALSE(stored.join(u'\n').contains(QStringLiteral("<CRLF>")));
    const ProgramRun opened = cli({QStringLiteral("open"), slip});
    // The round trip through open gives back the name with no trailing line feed.
    EXPECT_EQ(opened.object().value(QStringLiteral("lines"))[0][QStringLiteral("TextHinmei")].toString(),
              QStringLiteral("りんご"));
}

TEST_F(Programs, PrintWritesAPdfOrTheDrawingCalls)
{
    const QString slip = savedSlip();
    const QString pdf = file(QStringLiteral("slip.pdf"));
    // With --pdf, print writes the file and reports its path and page count; kSlip fits on one
    // page.
    const ProgramRun printed = cli({QStringLiteral("print"), slip, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(printed.rc, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.object().value(QStringLiteral("file")).toString(), pdf);
    EXPECT_EQ(printed.object().value(QStringLiteral("pages")).toInt(), 1);
    EXPECT_TRUE(isPdf(pdf));

    // With --record, nothing is drawn. The output is a JSON array of drawing calls, and only the
    // calls whose op is "text" are collected, to check the slip's number and an item name.
    const ProgramRun recorded = cli({QStringLiteral("print"), slip, QStringLiteral("--record")});
    ASSERT_EQ(recorded.rc, 0) << recorded.err.toStdString();
    QStringList texts;
    for (const QJsonValue& call : recorded.array())
        if (call[QStringLiteral("op")].toString() == QLatin1String("text"))
            texts << call[QStringLiteral("text")].toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("00000012")));
    EXPECT_TRUE(texts.contains(QStringLiteral("りんご")));
}

TEST_F(Programs, ProductsCheckPreparesTheRegister)
{
    const ProgramRun r = cli({QStringLiteral("products"), QStringLiteral("check")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    // The first check on an empty register creates all 1000 product files and renames or deletes
    // none. The output lists these counts and an empty messages array, which the comparison
    // requires exactly.
    EXPECT_EQ(r.object(), (QJsonObject{{"created", 1000}, {"renamed", 0}, {"deleted", 0}, {"messages", QJsonArray()}}));
    // The register folder is taken from the drive root, so the number of files is checked on disk
    // as well as in the JSON.
    EXPECT_EQ(QDir(productRegisterFolder(box.driveRoot())).entryList(QDir::Files).size(), 1000);
    // A complete register is left as it is.
    const ProgramRun again = cli({QStringLiteral("products"), QStringLiteral("check")});
    EXPECT_EQ(again.object().value(QStringLiteral("created")).toInt(), 0);
}

TEST_F(Programs, ProductsRegisterReadsTheProductFromStandardInput)
{
    prepareRegister();
    // The product number is given on the command line and the product's fields come from standard
    // input. The output echoes the stored product with the number added.
    const ProgramRun registered = cli({QStringLiteral("products"), QStringLiteral("register"), QStringLiteral("123")},
                               R"({"name": "りんご", "price": "120", "remark": "青森", "reduced": 1})");
    ASSERT_EQ(registered.rc, 0) << registered.err.toStdString();
    const QJsonObject product{{"no", "123"}, {"name", "りんご"}, {"reduced", 1}, {"price", "120"}, {"remark", "青森"}};
    EXPECT_EQ(registered.object(), product);

    const ProgramRun list = cli({QStringLiteral("products"), QStringLiteral("list")});
    ASSERT_EQ(list.rc, 0) << list.err.toStdString();
    ASSERT_EQ(list.array().size(), 1000);
    // The list always has 1000 entries, and an entry's position is its product number, so entry
    // 123 is the product just registered.
    EXPECT_EQ(list.array()[123].toObject(), product);

    const ProgramRun search = cli({QStringLiteral("products"), QStringLiteral("search"), QStringLiteral("りんご")});
    ASSERT_EQ(search.rc, 0) << search.err.toStdString();
    // search returns the numbers of the matching products as strings, not the product objects.
    EXPECT_EQ(strings(search.array()), QStringList{QStringLiteral("123")});
}

TEST_F(Programs, ProductsExportImportAndPrintTheRegister)
{
    prepareRegister();
    // A single registration is made so that one known row can be found in the export.
    ASSERT_EQ(cli({QStringLiteral("products"), QStringLiteral("register"), QStringLiteral("12")},
                  R"({"name": "牛乳", "price": "198", "remark": "冷蔵", "reduced": 1})")
                  .rc,
              0);
    const QString csv = file(QStringLiteral("products.csv"));
    const ProgramRun exported = cli({QStringLiteral("products"), QStringLiteral("export"), csv});
    ASSERT_EQ(exported.rc, 0) << exported.err.toStdString();
    const QStringList lines = cp932Lines(csv);
    // There is one heading line plus one line for each of the 1000 products.
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines[0], QStringLiteral("商品No,商品名,単価,備考"));
    EXPECT_EQ(lines[13], QStringLiteral("012,牛乳※,198,冷蔵"));

    const QString in = file(QStringLiteral("in.csv"));
    // The import line carries a number, a name and a price, with no remark field.
    ASSERT_TRUE(writeCp932Lines(in, {QStringLiteral("5,みかん,80")}).ok);
    const ProgramRun imported = cli({QStringLiteral("products"), QStringLiteral("import"), in});
    ASSERT_EQ(imported.rc, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.object().value(QStringLiteral("imported")).toInt(), 1);
    const QJsonObject five = cli({QStringLiteral("products"), QStringLiteral("list")}).array()[5].toObject();
    EXPECT_EQ(five.value(QStringLiteral("name")).toString(), QStringLiteral("みかん"));
    EXPECT_EQ(five.value(QStringLiteral("price")).toString(), QStringLiteral("80"));

    const QString pdf = file(QStringLiteral("list.pdf"));
    const ProgramRun printed = cli({QStringLiteral("products"), QStringLiteral("print"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(printed.rc, 0) << printed.err.toStdString();
    // The printed list of the 1000 entries takes 50 pages, an average of 20 entries a page.
    EXPECT_EQ(printed.object().value(QStringLiteral("pages")).toInt(), 50);
    EXPECT_TRUE(isPdf(pdf));
    const ProgramRun recorded = cli({QStringLiteral("products"), QStringLiteral("print"), QStringLiteral("--record")});
    ASSERT_EQ(recorded.rc, 0) << recorded.err.toStdString();
    QStringList texts;
    for (const QJsonValue& call : recorded.array()) {
        // Only text calls carry a font, so every other call is skipped before the face is checked.
        if (call[QStringLiteral("op")].toString() != QLatin1String("text"))
            continue;
        texts << call[QStringLiteral("text")].toString();
        // The face of the slip title box, as the window's list print takes it.
        EXPECT_EQ(call[QStringLiteral("font")].toString(), QStringLiteral("ＭＳ ゴシック"));
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("牛乳※")));
}

TEST_F(Programs, InvoiceGathersTheCustomersSlips)
{
    // An earlier slip of the same customer: one item at 300, standard rate, dated 2024/01/10.
    savedSlip(R"({"OptionZ": 0, "TextDay": "2024/01/10", "TextUserNo": "00000011", "Text1": ["", "", "", "山田商店"],
                  "lines": [{"TextHinmei": "なし", "TextSuu": "1", "TextTanka": "300"}]})");
    const QString slip = savedSlip();
    const ProgramRun r = cli({QStringLiteral("invoice"), slip});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QJsonObject out = r.object();
    EXPECT_EQ(out.value(QStringLiteral("LabelGD")).toString(), QStringLiteral("山田商店"));
    EXPECT_EQ(out.value(QStringLiteral("candidates")).toArray().size(), 2);
    // The invoice adds both slips. At the standard rate, 1100 + 300 × 1.1 = 1430; the reduced part
    // stays 540; 1430 + 540 = 1970.
    EXPECT_EQ(strings(out.value(QStringLiteral("LabelGoukeiGD"))), (QStringList{"1430", "540", "1970"}));
    const QJsonArray rows = out.value(QStringLiteral("invoice"))[QStringLiteral("rows")].toArray();
    // rows[1] is the earlier slip's line, so rows are ordered by date, and rows[3] is kSlip's みかん
    // line with the item name in column 2.
    ASSERT_EQ(rows.size(), 4);  // the heading and the three lines of the two slips
    EXPECT_EQ(strings(rows[1]).value(0), QStringLiteral("2024/01/10"));
    EXPECT_EQ(strings(rows[3]).value(2), QStringLiteral("みかん"));

    const QString csv = file(QStringLiteral("invoice.csv"));
    ASSERT_EQ(cli({QStringLiteral("invoice"), slip, QStringLiteral("--csv"), csv}).rc, 0);
    // The CSV has a line that addresses the customer.
    EXPECT_TRUE(cp932Lines(csv).contains(QStringLiteral("山田商店, 様")));
    const QString pdf = file(QStringLiteral("invoice.pdf"));
    const ProgramRun printed = cli({QStringLiteral("invoice"), slip, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(printed.rc, 0) << printed.err.toStdString();
    EXPECT_TRUE(isPdf(pdf));
}

TEST_F(Programs, ReceiptIsFilledFromASavedSlip)
{
    const QString slip = savedSlip();
    const ProgramRun r = cli({QStringLiteral("receipt"), slip});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QJsonObject state = r.object();
    EXPECT_EQ(strings(state.value(QStringLiteral("Text1"))).value(3), QStringLiteral("山田商店"));
    // Index 2 of LabelGoukei is the total, the same 1640 that calc gives for kSlip.
    EXPECT_EQ(strings(state.value(QStringLiteral("LabelGoukei"))).value(2), QStringLiteral("1640"));
    const QString pdf = file(QStringLiteral("receipt.pdf"));
    ASSERT_EQ(cli({QStringLiteral("receipt"), slip, QStringLiteral("--pdf"), pdf}).rc, 0);
    EXPECT_TRUE(isPdf(pdf));
}

TEST_F(Programs, ExportWritesTheSlipAsTextOrCsv)
{
    const QString slip = savedSlip();
    const QString text = file(QStringLiteral("slip.txt"));
    const ProgramRun asText = cli({QStringLiteral("export"), slip, QStringLiteral("--text"), text});
    ASSERT_EQ(asText.rc, 0) << asText.err.toStdString();
    EXPECT_EQ(asText.object().value(QStringLiteral("file")).toString(), text);
    // In the text form, the ※ after the quantity marks the reduced rate, and the amount is 5 × 100
    // = 500. The remark is empty.
    EXPECT_TRUE(cp932Lines(text).contains(QStringLiteral("みかん (数量)5※ (単価)100 (金額)500 (備考)")));

    const QString csv = file(QStringLiteral("slip.csv"));
    ASSERT_EQ(cli({QStringLiteral("export"), slip, QStringLiteral("--csv"), csv}).rc, 0);
    const QStringList lines = cp932Lines(csv);
    // Each CSV item line gives the name, quantity, unit price and amount, then an empty remark.
    EXPECT_TRUE(lines.contains(QStringLiteral("りんご,10,100,1000,")));
    // The reduced-rate summary line gives the base 500, the tax 40 and their sum 540.
    EXPECT_TRUE(lines.contains(QStringLiteral("(8%対象※),500,40,540")));
}

TEST_F(Programs, ArchivePrintsEverySlipOfAFolder)
{
    savedSlip();
    const QString out = file(QStringLiteral("archive"));
    QDir().mkpath(out);
    // archive takes a folder of slips and a folder for the output. It prints each slip to a PDF of
    // its own and reports the count.
    const ProgramRun r = cli({QStringLiteral("archive"), slipFolder(), out});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("printed")).toInt(), 1);
    const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // The single saved slip gives exactly one PDF; its name is not fixed, so it is taken from the
    // folder listing.
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(isPdf(out + u'/' + pdfs[0]));
}

TEST_F(Programs, ExchangeWritesTheBookkeepingFile)
{
    const QString slip = savedSlip();
    // With --for bine, the slip is written as the bookkeeping file. The reported path must be the
    // data file itself.
    const ProgramRun r = cli({QStringLiteral("exchange"), slip, QStringLiteral("--for"), QStringLiteral("bine")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("file")).toString(), dataFile(QStringLiteral("ntok.sys")));
    // The file holds the date, two fixed fields, the customer number and name behind "＃", and the
    // total of 1640.
    EXPECT_EQ(cp932Lines(dataFile(QStringLiteral("ntok.sys"))),
              (QStringList{"2024/01/15", "08", "40", "＃00000012山田商店", "1640"}));
}

TEST_F(Programs, TakeoverReadsThePostalCodeResult)
{
    const QString slip = savedSlip();
    // This stands in for the postal code program's reply: a code and an address in the data
    // folder, which takeover reads.
    ASSERT_TRUE(writeCp932Lines(dataFile(QStringLiteral("ynoC.sys")),
                                {QStringLiteral("150-0001"), QStringLiteral("東京都渋谷区")})
                    .ok);
    const ProgramRun r = cli({QStringLiteral("takeover"), QStringLiteral("postal"), slip});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QStringList block = strings(r.object().value(QStringLiteral("Text1")));
    // The postal code from the reply goes into the first entry of the address block, while the
    // customer name in the fourth entry is kept.
    EXPECT_EQ(block.value(0), QStringLiteral("150-0001"));
    EXPECT_EQ(block.value(3), QStringLiteral("山田商店"));
}

TEST_F(Programs, LinesFillsASlipFromACsvFile)
{
    const QString csv = file(QStringLiteral("lines.csv"));
    // Each line is name, quantity and unit price. A ※ after the name marks the reduced rate and
    // becomes CheckZei 1.
    ASSERT_TRUE(writeCp932Lines(csv, {QStringLiteral("りんご,2,150"), QStringLiteral("みかん※,3,100")}).ok);
    const ProgramRun r = cli({QStringLiteral("lines"), csv});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QJsonArray lines = r.object().value(QStringLiteral("lines")).toArray();
    // The amount of the first line is 2 × 150 = 300.
    EXPECT_EQ(lines[0].toObject().value(QStringLiteral("TextKingaku")).toString(), QStringLiteral("300"));
    EXPECT_EQ(lines[1].toObject().value(QStringLiteral("CheckZei")).toInt(), 1);
    // The total shown is 600, the two amounts added: 300 + 3 × 100.
    EXPECT_EQ(strings(r.object().value(QStringLiteral("LabelGoukei"))).value(2), QStringLiteral("600"));
}

TEST_F(Programs, UsageErrorsExitWithTwoAndShowTheUsage)
{
    // The cases are, in order: no arguments, an unknown command, input to calc that is not JSON, a
    // registration with the number 1000 and an empty product, and print with a slip but no output
    // option.
    const struct {
        QStringList args;
        std::optional<QByteArray> input;
    } cases[] = {
        {{}, std::nullopt},
        {{QStringLiteral("frobnicate")}, std::nullopt},
        {{QStringLiteral("calc")}, QByteArray("not json")},
        {{QStringLiteral("products"), QStringLiteral("register"), QStringLiteral("1000")}, QByteArray("{}")},
        {{QStringLiteral("print"), QStringLiteral("x")}, std::nullopt},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE puts the case's arguments into any failure raised in this pass of the loop.
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ProgramRun r = cli(c.args, c.input);
        EXPECT_EQ(r.rc, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: ksrapo-cli"))) << r.err.toStdString();
        // A usage error writes only to standard error: standard output stays empty, not even an
        // empty JSON object is printed.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(Programs, AMessageOnTheWayExitsWithOne)
{
    // The file does not exist. This is a message raised during the run, not a usage error, so the
    // exit status is 1 and standard output still holds JSON.
    const ProgramRun r = cli({QStringLiteral("open"), slipFolder() + QStringLiteral("/240115_00000099_なし")});
    EXPECT_EQ(r.rc, 1);
    const QJsonArray messages = r.object().value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    // Exactly one message is expected, and it must be the file read error.
    EXPECT_TRUE(messages[0][QStringLiteral("text")].toString().startsWith(QStringLiteral("ファイル読込エラー")));
}

TEST_F(Programs, ImportToolFillsTheRegisterFromACsvFile)
{
    prepareRegister();
    const QString csv = file(QStringLiteral("tool.csv"));
    ASSERT_TRUE(writeCp932Lines(csv, {QStringLiteral("7,ぶどう,350"), QStringLiteral("8,もも,280")}).ok);
    // ksrapotool reads lines of number, name and price, and reports how many it imported and which
    // lines it skipped.
    const ProgramRun r = tool({QStringLiteral("--import"), csv});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("imported")).toInt(), 2);
    EXPECT_EQ(r.object().value(QStringLiteral("skipped")).toArray(), QJsonArray());
    // The main program's tool sees the products.
    const QJsonArray list = cli({QStringLiteral("products"), QStringLiteral("list")}).array();
    EXPECT_EQ(list[7].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("ぶどう"));
    EXPECT_EQ(list[8].toObject().value(QStringLiteral("price")).toString(), QStringLiteral("280"));

    // Without a file, --import is a usage error and exits with 2.
    const ProgramRun usage = tool({QStringLiteral("--import")});
    EXPECT_EQ(usage.rc, 2);
}

// ---- Two copies on one data root ---------------------------------------------------------------

// A slip input of customer c, number n and one line named item.
QByteArray raceSlip(const QString& customer, int number, const QString& item)
{
    // arg(number, 8, 10, '0') pads the number to eight digits, so 1 becomes 00000001. The
    // two-string arg then fills %2 and %3 in one pass, so a "%" inside the customer's text is not
    // replaced again.
    return QStringLiteral(R"({"TextDay": "2024/03/01", "TextUserNo": "%1", "Text1": ["", "", "", "%2"],
        "lines": [{"TextHinmei": "%3", "TextSuu": "1", "TextTanka": "100"}]})")
        .arg(number, 8, 10, QLatin1Char('0'))
        .arg(customer, item)
        .toUtf8();
}

// Runs chains of program calls side by side: each chain starts its next call when the last
// one ended, so that the chains' processes overlap all the time.
struct Call {
    // The arguments for one run of the program.
    QStringList args;
    // Always written to standard input, which is then closed; an empty input closes standard input
    // at once.
    QByteArray input;
    // Called with the exit code, or -1 if the process crashed, and the process's standard output.
    std::function<void(int rc, const QByteArray& out)> check;
};
// Starts the first call of every chain at once. Each finished signal starts the next call of that
// chain, and the event loop is spun here until every chain has run out or ten minutes have passed.
void runChains(const QString& program, const QString& folder, const QList<QList<Call>>& chains)
{
    // calls points into the chains argument, which outlives this function's loop.
    struct Chain {
        const QList<Call>* calls;
        int next = 0;
        std::unique_ptr<QProcess> process;
    };
    // The vector is filled completely before any process starts and is never resized afterwards.
    // The lambdas keep Chain references into it, and those stay valid only because of that.
    std::vector<Chain> running;
    for (const QList<Call>& c : chains)
        running.push_back(Chain{&c, 0, nullptr});
    // The number of chains that still have calls to run; it reaches 0 when the last one ends.
    int active = int(running.size());
    // A std::function is used so that the lambda can call itself, through its reference capture,
    // from the finished handler.
    std::function<void(Chain&)> startNext = [&](Chain& chain) {
        // A chain past its last call counts itself out once and starts nothing more.
        if (chain.next >= chain.calls->size()) {
            --active;
            return;
        }
        const Call& call = chain.calls->at(chain.next++);
        chain.process = std::make_unique<QProcess>();
        QProcess* p = chain.process.get();
        p->setProgram(program);
        p->setArguments(call.args);
        p->setWorkingDirectory(folder);
        // The process is handed from the unique_ptr to deleteLater, so it is not deleted inside
        // its own signal. It is released before startNext assigns a new process, so that
        // assignment does not delete it too.
        QObject::connect(p, &QProcess::finished, p, [&, p](int code, QProcess::ExitStatus status) {
            call.check(status == QProcess::NormalExit ? code : -1, p->readAllStandardOutput());
            p->deleteLater();
            chain.process.release();
            startNext(chain);
        });
        // Data written before the process has started is buffered by QProcess. Closing the write
        // channel then gives the program end of file after its input.
        p->start();
        p->write(call.input);
        p->closeWriteChannel();
    };
    for (Chain& c : running)
        startNext(c);
    QElapsedTimer t;
    t.start();
    // Events are processed in steps of up to 20 ms, so finished signals are handled promptly while
    // the clock is checked.
    while (active > 0 && t.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(active, 0) << "the chains did not end";
}

// Two processes save 500 slips each into one slip folder: distinct slips, and slips that all
// take one name (with --replace, and without it, where the name exists after the first),
// while a third runs the register check and registrations. Every distinct slip is there
// whole, one name was never taken twice without --replace, and no temporary or lock file is
// left.
TEST_F(Programs, TwoCopiesSavingIntoOneDataRootLoseNothing)
{
    prepareRegister();
    // The data root's own slip folder is used, not the sandbox's slips folder.
    const QString folder = slipFilesFolder(box.driveRoot());
    QDir().mkpath(folder);
    constexpr int kSaves = 500;
    int failures = 0, sharedWithoutReplace = 0;
    // Chains 0 and 1 save slips. Chain 2 runs register checks and registrations at the same time,
    // against the same data root.
    QList<QList<Call>> chains(3);
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kSaves; ++i) {
            Call call;
            // Even i gives 250 slips for each copy, numbered 1, 3, …, 499 and named after that
            // copy's own customer, so every name is different.
            if (i % 2 == 0) {  // distinct: its own customer and number
                call.args = QStringList{QStringLiteral("save"), folder};
                call.input = raceSlip(QStringLiteral("得意先%1").arg(w), i + 1, QStringLiteral("品%1_%2").arg(w).arg(i));
                call.check = [&failures](int rc, const QByteArray& out) {
                    if (rc != 0)
                        ++failures, ADD_FAILURE() << out.toStdString();
                };
            } else if (i % 4 == 1) {  // one name for every copy, replaced on purpose
                call.args = QStringList{QStringLiteral("save"), folder, QStringLiteral("--replace")};
                call.input = raceSlip(QStringLiteral("共有"), 1, QStringLiteral("置換%1_%2").arg(w).arg(i));
                call.check = [&failures](int rc, const QByteArray& out) {
                    if (rc != 0)
                        ++failures, ADD_FAILURE() << out.toStdString();
                };
            } else {  // one more name, never replaced: only the first save of all takes it
                call.args = QStringList{QStringLiteral("save"), folder};
                call.input = raceSlip(QStringLiteral("一度だけ"), 1, QStringLiteral("初回%1_%2").arg(w).arg(i));
                call.check = [&sharedWithoutReplace](int rc, const QByteArray& out) {
                    if (rc == 0)
                        ++sharedWithoutReplace;
                    else
                        EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("同じ名前の伝票がすでにあります")))
                            << out.toStdString();
                };
            }
            chains[w].append(call);
        }
    }
    for (int k = 0; k < 60; ++k) {
        Call call;
        // Even k registers product k, and odd k runs a check, so registrations and checks
        // alternate.
        call.args = k % 2 ? QStringList{QStringLiteral("products"), QStringLiteral("check")}
                          : QStringList{QStringLiteral("products"), QStringLiteral("register"), QString::number(k)};
        call.input = R"({"name": "競合品", "price": "10"})";
        call.check = [](int rc, const QByteArray& out) { EXPECT_EQ(rc, 0) << out.toStdString(); };
        chains[2].append(call);
    }
    runChains(QStringLiteral(KSRAPO_CLI_BINARY), box.root(), chains);

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(sharedWithoutReplace, 1);
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kSaves; i += 2) {
            // The names are rebuilt as save makes them: 240301 for 2024/03/01, the number i + 1
            // padded to eight digits, and the customer of copy w.
            const QString name = QStringLiteral("240301_%1_得意先%2").arg(i + 1, 8, 10, QLatin1Char('0')).arg(w);
            const ProgramRun opened = cli({QStringLiteral("open"), folder + u'/' + name});
            ASSERT_EQ(opened.rc, 0) << name.toStdString();
            EXPECT_EQ(opened.object()[QStringLiteral("lines")].toArray()[0].toObject()[QStringLiteral("TextHinmei")].toString(),
                      QStringLiteral("品%1_%2").arg(w).arg(i));
        }
    }
    const ProgramRun shared = cli({QStringLiteral("open"), folder + QStringLiteral("/240301_00000001_共有")});
    EXPECT_EQ(shared.rc, 0);
    // Whichever replacing save ran last owns the shared name, so only the "置換" prefix of its item
    // name is checked.
    EXPECT_TRUE(shared.object()[QStringLiteral("lines")].toArray()[0].toObject()[QStringLiteral("TextHinmei")].toString().startsWith(
        QStringLiteral("置換")));
    // The folder holds 2 × 250 distinct slips, which is kSaves, plus the shared name and the
    // one-time name. Hidden files are counted too, so any leftover temporary file would change the
    // total.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), kSaves + 2);
    // The data folder must hold no files at all once the runs end, so no lock file is left behind.
    EXPECT_EQ(QDir(rapoDataFolder(box.driveRoot())).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(productRegisterFolder(box.driveRoot())).entryList(QDir::Files | QDir::Hidden).size(), 1000);
    // Product 58 is the last product that chain 2 registers.
    EXPECT_EQ(cli({QStringLiteral("products"), QStringLiteral("list")}).array()[58].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("競合品"));
}

// Two long-lived processes, 500 distinct slips each and 500 names both try to take, so that
// they meet at the lock all the time: every name goes to exactly one of them, its file holds
// that one's slip, every distinct slip is there whole, and nothing else is left in the folder.
TEST_F(Programs, TwoProcessesContendingForEachNameTakeItOnce)
{
    const QString folder = slipFilesFolder(box.driveRoot());
    QDir().mkpath(folder);
    constexpr int kSaves = 500;
    QProcess racers[2];
    for (int w = 0; w < 2; ++w)
        racers[w].start(QStringLiteral(KSRAPO_RACE_SAVER), {folder, QStringLiteral("P%1").arg(w), QString::number(kSaves)});
    QList<QByteArray> lines[2];
    for (int w = 0; w < 2; ++w) {
        ASSERT_TRUE(racers[w].waitForFinished(300'000));
        EXPECT_EQ(racers[w].exitCode(), 0) << racers[w].readAllStandardError().toStdString();
        // trimmed drops the final line feed, so the split gives exactly one line for each number.
        lines[w] = racers[w].readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines[w].size(), kSaves);
    }
    for (int i = 1; i <= kSaves; ++i) {
        SCOPED_TRACE(i);
        // For number i, a copy's line i − 1 reads "i saved" if it took the contested name. Exactly
        // one copy may have taken it, and the other must report "i declined".
        const bool took[2] = {lines[0][i - 1] == QByteArray::number(i) + " saved",
                              lines[1][i - 1] == QByteArray::number(i) + " saved"};
        ASSERT_NE(took[0], took[1]) << lines[0][i - 1].toStdString() << " / " << lines[1][i - 1].toStdString();
        EXPECT_EQ(lines[took[0] ? 1 : 0][i - 1], QByteArray::number(i) + " declined");
        const QString name = QStringLiteral("240401_%1_取り合い").arg(i, 8, 10, QLatin1Char('0'));
        const TextReadResult contested = readCp932Lines(folder + u'/' + name);
        ASSERT_TRUE(contested.ok) << name.toStdString();
        // The contested file must hold the winner's item line, not the loser's.
        EXPECT_TRUE(contested.lines.contains(QStringLiteral(">P%1_%2").arg(took[0] ? 0 : 1).arg(i)));
        for (int w = 0; w < 2; ++w) {
            const QString own = QStringLiteral("240401_%1_P%2").arg(i, 8, 10, QLatin1Char('0')).arg(w);
            const TextReadResult r = readCp932Lines(folder + u'/' + own);
            ASSERT_TRUE(r.ok) << own.toStdString();
            // Every complete own slip has 283 lines, so a file cut short shows up here.
            EXPECT_EQ(r.lines.size(), 283);
            EXPECT_TRUE(r.lines.contains(QStringLiteral(">品P%1_%2").arg(w).arg(i)));
        }
    }
    // For each number there are two own slips and one contested name, which makes 1500 files and
    // nothing else.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3 * kSaves);
    EXPECT_EQ(QDir(rapoDataFolder(box.driveRoot())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A copy killed while it held the lock leaves the lock file; the next save waits for it, and
// takes it over once it is older than 30 seconds and its process is gone.
TEST_F(Programs, TheLockOfAKilledHolderIsTakenOver)
{
    const QString folder = slipFilesFolder(box.driveRoot());
    QDir().mkpath(folder);
    QProcess holder;
    // A short-lived process is started and killed, to get a process id that is certain to be gone.
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    // The pid is read while the process still runs; after the kill, it names no live process.
    const qint64 pid = holder.processId();
    holder.kill();
    holder.waitForFinished();
    // The lock file sits in the data root's data folder, the same one whose emptiness the tests
    // above check.
    const QString lock = rapoDataFolder(box.driveRoot()) + QStringLiteral("/ksrapo-data.lock");
    // Writes a lock whose time is ageMs in the past, for this machine and the dead pid.
    const auto plant = [&](qint64 ageMs) {
        ASSERT_TRUE(test::writeAll(lock, "host=" + QSysInfo::machineHostName().toUtf8() + "\npid=" +
                                             QByteArray::number(pid) + "\ntime=" +
                                             QByteArray::number(QDateTime::currentMSecsSinceEpoch() - ageMs) + "\n"));
    };

    plant(10'000);  // too young: the save waits its 5 seconds and gives up, writing nothing
    const ProgramRun busy = cli({QStringLiteral("save"), folder}, kSlip);
    EXPECT_EQ(busy.rc, 1);
    EXPECT_TRUE(QString::fromUtf8(busy.out).contains(QStringLiteral("他のパソコンが保存中です"))) << busy.out.toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());

    // 31 seconds is past the 30-second limit and the pid is gone, so the save takes the lock over.
    plant(31'000);
    const ProgramRun saved = cli({QStringLiteral("save"), folder}, kSlip);
    EXPECT_EQ(saved.rc, 0) << saved.out.toStdString();
    EXPECT_TRUE(QFile::exists(folder + u'/' + kSlipName));
    // After the save, the lock that was taken over has been removed, not left behind.
    EXPECT_FALSE(QFile::exists(lock));
}

} // namespace
