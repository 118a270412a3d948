// ksrapo-cli products, run in-process against a register under the sandbox's data root, and the
// "product" key of a slip line.
#include "CliRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <sys/mount.h>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::CliRun;
using ksrapo::test::runCliWith;

namespace {

// Parses a run's raw output as one JSON array; output that is not an array gives an empty
// QJsonArray, so a size check fails instead of crashing.
QJsonArray array(const CliRun& r)
{
    return QJsonDocument::fromJson(r.raw).array();
}

// Each test gets a fresh Sandbox, and SetUp fills its register before the test body runs. The
// check creates all 1000 product files. The register call then stores product 012 from the JSON
// given as input. Later tests depend on both steps: list length 1000, list[12] being りんご, and the
// refusal test finding 012 already named.
struct ProductsCli : ::testing::Test {
    ksrapo::test::Sandbox sandbox;
    void SetUp() override
    {
        const CliRun check = runCliWith({"products", "check"});
        ASSERT_EQ(check.rc, 0) << check.err.toStdString();
        // 1000 created means the register started empty. The list below shows the numbers run 000
        // to 999, with the list index equal to the number.
        EXPECT_EQ(check.out.value("created").toInt(), 1000);
        const CliRun reg = runCliWith({"products", "register", "012"},
                                      R"({"name": "りんご", "price": "120", "remark": "青森", "reduced": 1})");
        ASSERT_EQ(reg.rc, 0) << reg.err.toStdString();
        // The echoed record holds every field, including those the input gave as strings ("120")
        // or numbers (reduced 1), in the same types.
        EXPECT_EQ(reg.out, QJsonObject({{"no", "012"}, {"name", "りんご"}, {"reduced", 1}, {"price", "120"}, {"remark", "青森"}}));
    }
};

TEST_F(ProductsCli, ListSearchExportImportAndPrint)
{
    const QJsonArray list = array(runCliWith({"products", "list"}));
    ASSERT_EQ(list.size(), 1000);
    EXPECT_EQ(list[12].toObject().value("name").toString(), QStringLiteral("りんご"));
    // A product that was created but never registered is blank: empty name and remark, reduced 0,
    // price "0".
    EXPECT_EQ(list[13].toObject(), QJsonObject({{"no", "013"}, {"name", ""}, {"reduced", 0}, {"price", "0"}, {"remark", ""}}));

    // Every search term must match product 012 for it to be returned, and the result lists product
    // numbers only. A term that matches nothing gives an empty array rather than an error.
    EXPECT_EQ(array(runCliWith({"products", "search", "りんご", "120"})), QJsonArray({"012"}));
    EXPECT_EQ(array(runCliWith({"products", "search", "みかん"})), QJsonArray());

    // Exporting and then importing all 1000 products must leave the list byte-for-byte equal to
    // the list read before, so the CSV loses nothing in the round trip.
    const QString csv = QDir(sandbox.root()).filePath("p.csv");
    const CliRun exported = runCliWith({"products", "export", csv});
    EXPECT_EQ(exported.rc, 0);
    EXPECT_EQ(exported.out.value("products").toInt(), 1000);
    const CliRun imported = runCliWith({"products", "import", csv});
    EXPECT_EQ(imported.rc, 0) << imported.raw.toStdString();
    EXPECT_EQ(imported.out.value("imported").toInt(), 1000);
    EXPECT_EQ(array(runCliWith({"products", "list"})), list);

    // The CSV back from a spreadsheet on Linux, in UTF-8.
    const QString utf8 = QDir(sandbox.root()).filePath("u.csv");
    // The header row is not counted as a product, which is why imported is 1. The number "13" is
    // read as 013. A trailing ※ on the name is dropped from the stored name and sets reduced to 1.
    // The fourth column lands in remark.
    ASSERT_TRUE(ksrapo::test::writeAll(utf8, QStringLiteral("商品No,商品名,単価,備考\n13,みかん※,80,愛媛\n").toUtf8()));
    const CliRun fromUtf8 = runCliWith({"products", "import", utf8});
    EXPECT_EQ(fromUtf8.rc, 0) << fromUtf8.raw.toStdString();
    EXPECT_EQ(fromUtf8.out.value("imported").toInt(), 1);
    EXPECT_EQ(array(runCliWith({"products", "list"}))[13].toObject(),
              QJsonObject({{"no", "013"}, {"name", "みかん"}, {"reduced", 1}, {"price", "80"}, {"remark", "愛媛"}}));

    // --record writes the print's drawing calls as a JSON array instead of printing. The record
    // holds 49 page operations, while the PDF run of the same list below reports 50 pages.
    const CliRun record = runCliWith({"products", "print", "--record"});
    EXPECT_EQ(record.rc, 0);
    EXPECT_EQ(record.raw.count(R"({"op": "page"})"), 49);
    // The list prints in the face of the slip title box, as the window's list print does.
    QSet<QString> faces;
    // Collects the font of every text call, so one stray face anywhere in the 50 pages makes the
    // set larger than one entry.
    for (const QJsonValue& call : QJsonDocument::fromJson(record.raw).array())
        if (call["op"].toString() == QLatin1String("text"))
            faces.insert(call["font"].toString());
    EXPECT_EQ(faces, QSet<QString>{QStringLiteral("ＭＳ ゴシック")});
    const CliRun pdf = runCliWith({"products", "print", "--pdf", QDir(sandbox.root()).filePath("l.pdf")});
    EXPECT_EQ(pdf.rc, 0) << pdf.raw.toStdString();
    EXPECT_EQ(pdf.out.value("pages").toInt(), 50);
}

TEST_F(ProductsCli, ASlipLinePicksByNumber)
{
    // "012" picks product 012. Its name gets the number in front (012りんご), its price, remark and
    // reduced flag (CheckZei 1) are copied in, and the amount is 3 × 120 = 360. "12" does not pick
    // 012 on a slip line and is kept as the name text.
    const CliRun r = ksrapo::test::calc(R"({"TextDay": "2024/01/15", "lines": [{"product": "012", "TextSuu": "3"}, {"product": "12"}]})");
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QJsonArray lines = r.out.value("lines").toArray();
    const QJsonObject first = lines[0].toObject();
    EXPECT_EQ(first.value("TextHinmei").toString(), QStringLiteral("012りんご"));
    EXPECT_EQ(first.value("TextTanka").toString(), QStringLiteral("120"));
    EXPECT_EQ(first.value("TextKingaku").toString(), QStringLiteral("360"));
    EXPECT_EQ(first.value("TextBikou").toString(), QStringLiteral("青森"));
    EXPECT_EQ(first.value("CheckZei").toInt(), 1);
    EXPECT_EQ(lines[1].toObject().value("TextHinmei").toString(), QStringLiteral("12"));

    // The settings' Check1 keeps the number out of the name.
    const CliRun omitted = ksrapo::test::calc(R"({"TextDay": "2024/01/15", "lines": [{"product": "012"}]})",
                                              {"--settings", ksrapo::test::testData("settings/full.ini")});
    ASSERT_EQ(omitted.rc, 0) << omitted.raw.toStdString();
    EXPECT_EQ(omitted.out.value("lines").toArray()[0].toObject().value("TextHinmei").toString(), QStringLiteral("りんご"));
}

TEST_F(ProductsCli, RefusalsAndUsage)
{
    // "12" here reaches product 012: after the refused name "abc." the output still shows the
    // stored name りんご and one message, with exit 1.
    const CliRun refused = runCliWith({"products", "register", "12"}, R"({"name": "abc."})");
    EXPECT_EQ(refused.rc, 1);
    EXPECT_EQ(refused.out.value("name").toString(), QStringLiteral("りんご"));
    EXPECT_EQ(refused.out.value("messages").toArray().size(), 1);
    // Each of these is a usage error (exit 2): no subcommand, number 1000 past the 000–999 range,
    // an unknown subcommand, print without --record or --pdf, and export without a path.
    for (const QStringList& args : {QStringList{"products"}, QStringList{"products", "register", "1000"},
                                    QStringList{"products", "bogus"}, QStringList{"products", "print"},
                                    QStringList{"products", "export"}}) {
        EXPECT_EQ(runCliWith(args, "{}").rc, 2) << args.join(' ').toStdString();
    }
    // A CSV path that does not exist is a message (exit 1), not a usage error.
    const CliRun missing = runCliWith({"products", "import", QDir(sandbox.root()).filePath("none.csv")});
    EXPECT_EQ(missing.rc, 1);
}

} // namespace

namespace {

// The register check on a disk that refuses it: exit 1 and a message naming what could not be
// done and why, not a check that reports itself done.
TEST_F(ProductsCli, ACheckThatCannotCreateTheMissingProductsSaysSo)
{
    // Removing three product files leaves exactly three for the check to create, so "created"
    // shows whether any of them were written.
    const QString folder = QDir(sandbox.driveRoot()).filePath(QStringLiteral("ラポタ_Data/登録商品_Data"));
    for (const char* name : {"100", "200", "300"})
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QString::fromLatin1(name))));
    CliRun r;
    {
        // The limit lasts only for this block, so the later run and the file count below work
        // under normal limits. ASSERT_TRUE stops the test if the limit could not be set.
        ksrapo::test::FileSizeLimit limit(4);  // an empty product (five line ends) no longer fits
        ASSERT_TRUE(limit.active());
        r = runCliWith({"products", "check"});
    }
    EXPECT_EQ(r.rc, cli::ExitMessage) << r.raw.toStdString();
    EXPECT_EQ(r.out.value("created").toInt(), 0);
    const QString message = r.out.value("messages").toArray().at(0)["text"].toString();
    // Not even the data root's lock fits: nothing is written without it, and the message says
    // why.
    EXPECT_TRUE(message.startsWith(QStringLiteral("ロックファイル ksrapo-data.lock を作れないため"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ディスクがいっぱいの可能性があります"))) << message.toStdString();
    // 997 is 1000 minus the three removed files. Hidden files are counted too, so neither a new
    // product file nor a leftover lock file may appear.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 997);

    // Once the disk takes the files again the check repairs the register and says nothing.
    const CliRun again = runCliWith({"products", "check"});
    EXPECT_EQ(again.rc, cli::ExitOk) << again.raw.toStdString();
    // Only the three missing files are created, and a successful repair reports no messages.
    EXPECT_EQ(again.out.value("created").toInt(), 3);
    EXPECT_TRUE(again.out.value("messages").toArray().isEmpty());
}

TEST(ProductsCheckOnARealDisk, AFullOrReadOnlyDiskIsReported)
{
    ksrapo::test::Sandbox sandbox;
    // SmallFileSystem mounts a tiny real file system. The test is skipped, with the reason given,
    // when the mount cannot be made on this machine.
    ksrapo::test::SmallFileSystem disk(1024);  // far too small for a page per product file
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QByteArray saved = qgetenv("KSRAPO_DRIVE_ROOT");
    // KSRAPO_DRIVE_ROOT points the CLI at the small disk; the saved value is put back after the
    // read-only run below.
    qputenv("KSRAPO_DRIVE_ROOT", QFile::encodeName(disk.path() + QLatin1Char('/')));
    const CliRun full = runCliWith({"products", "check"});
    EXPECT_EQ(full.rc, cli::ExitMessage) << full.raw.toStdString();
    const QString message = full.out.value("messages").toArray().at(0)["text"].toString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("ロックファイル ksrapo-data.lock を作れないため"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ディスクがいっぱいの可能性があります"))) << message.toStdString();

    // A duplicate on a read-only disk: not even the data root's lock can be made there, so
    // nothing is removed, and the message says why.
    const QString folder = QDir(disk.path()).filePath(QStringLiteral("ラポタ_Data/登録商品_Data"));
    // The register folder is rebuilt to hold only 000 and 000あ, two files for one number, so the
    // check has a duplicate to remove.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const char* name : {"000", "000あ"})
        ASSERT_TRUE(ksrapo::test::writeAll(QDir(folder).filePath(QString::fromUtf8(name)), "\r\n"));
    // The remount is undone right after the run, before any expectation, so the disk is writable
    // again and the environment restored whatever the results are.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const CliRun readOnly = runCliWith({"products", "check"});
    ::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT, nullptr);
    qputenv("KSRAPO_DRIVE_ROOT", saved);
    EXPECT_EQ(readOnly.rc, cli::ExitMessage) << readOnly.raw.toStdString();
    const QString said = readOnly.out.value("messages").toArray().at(0)["text"].toString();
    EXPECT_TRUE(said.contains(QStringLiteral("ksrapo-data.lock"))) << said.toStdString();
    // Both duplicates remain: without the lock, the check removed nothing.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("000"), QStringLiteral("000あ")}));
}

} // namespace

namespace {

// A product CSV the reader refuses says why.
TEST_F(ProductsCli, ACsvTooLargeOrWithAnOverlongLineNamesTheReason)
{
    const QString big = QDir(sandbox.root()).filePath("big.csv");
    const QString wide = QDir(sandbox.root()).filePath("wide.csv");
    // 11 bytes × 100000 lines is 1,100,000 bytes, all in short lines; wide.csv instead has a
    // single line of over 70000 bytes, so each file trips only one of the two refusals.
    ASSERT_TRUE(ksrapo::test::writeAll(big, QByteArray("001,a,1,x\r\n").repeated(100000)));
    ASSERT_TRUE(ksrapo::test::writeAll(wide, "001,a,1," + QByteArray(70000, 'x') + "\r\n"));
    const struct {
        QString path;
        QString why;
    } cases[] = {{big, QStringLiteral("ファイルが大きすぎるため読めません: ") + big},
                 {wide, QStringLiteral("ファイルに長すぎる行があるため読めません: ") + wide}};
    for (const auto& c : cases) {
        const CliRun r = runCliWith({"products", "import", c.path});
        EXPECT_EQ(r.rc, cli::ExitMessage);
        // The last message pairs the general failure, naming the path, with the specific reason on
        // its second line.
        EXPECT_EQ(r.out.value("messages").toArray().last()["text"].toString(),
                  QStringLiteral("ファイル ") + c.path + QStringLiteral(" を読み込めませんでした\n") + c.why);
    }
}

} // namespace
