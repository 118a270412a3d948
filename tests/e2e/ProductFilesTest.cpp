// The product register through the built programs, with the files a user brings and the files
// that turn up in a register folder: CSV rows that repeat a number, cells in quotation marks as
// a spreadsheet writes them, the header of the program's own CSV, and odd files (a FIFO, a link
// to a device, a huge sparse file) among the product files. Every run has a deadline: a
// program that waits on such a file fails the test instead of hanging it.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "ProgramRun.h"
#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ksrapo;

namespace {

constexpr int kDeadlineMs = 15000;

using FilesRun = test::ProcessRun;

FilesRun runWithDeadline(const QString& program, const QStringList& args, const QString& folder,
                         const std::optional<QByteArray>& input = std::nullopt)
{
    return test::runProcess(program, args, input, folder, kDeadlineMs);
}

class ProductFiles : public ::testing::Test {
protected:
    ProductFiles()
    {
        // The register's thousand files are made and removed in no time in memory.
        const QFileInfo memory(QStringLiteral("/dev/shm"));
        if (memory.isDir() && memory.isWritable()) {
            m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
            m_savedTmp = qgetenv("TMPDIR");
            qputenv("TMPDIR", memory.filePath().toUtf8());
            m_movedTmp = true;
        }
        box.emplace();
        QDir().mkpath(box->dataFolder());
    }
    ~ProductFiles() override
    {
        box.reset();
        if (m_movedTmp) {
            if (m_hadTmp)
                qputenv("TMPDIR", m_savedTmp);
            else
                qunsetenv("TMPDIR");
        }
    }

    FilesRun cli(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt)
    {
        return runWithDeadline(QStringLiteral(KSRAPO_CLI_BINARY), args, box->root(), input);
    }
    FilesRun tool(const QStringList& args) { return runWithDeadline(QStringLiteral(KSRAPO_TOOL_BINARY), args, box->root()); }

    QString file(const QString& name) const { return box->root() + u'/' + name; }
    QString registerFolder() const { return productRegisterFolder(box->driveRoot()); }
    QString csv(const QStringList& lines)
    {
        const QString path = file(QStringLiteral("in%1.csv").arg(++m_csvCount));
        EXPECT_TRUE(writeCp932Lines(path, lines).ok);
        return path;
    }

    void prepareRegister()
    {
        const FilesRun r = cli({QStringLiteral("products"), QStringLiteral("check")});
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    }
    void registerProduct(int number, const QByteArray& json)
    {
        const FilesRun r = cli({QStringLiteral("products"), QStringLiteral("register"), QString::number(number)}, json);
        ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
    }
    QJsonArray list()
    {
        const FilesRun r = cli({QStringLiteral("products"), QStringLiteral("list")});
        EXPECT_EQ(r.rc, 0) << r.err.toStdString();
        return r.array();
    }
    QJsonObject product(int number) { return list()[number].toObject(); }
    int registerFiles() const { return int(QDir(registerFolder()).entryList(QDir::Files | QDir::System).size()); }

    std::optional<test::Sandbox> box;

private:
    bool m_movedTmp = false;
    bool m_hadTmp = false;
    QByteArray m_savedTmp;
    int m_csvCount = 0;
};

QJsonObject productJson(const char* no, const QString& name, int reduced, const char* price, const QString& remark)
{
    return QJsonObject{{"no", no}, {"name", name}, {"reduced", reduced}, {"price", price}, {"remark", remark}};
}

// Two rows of one number, imported twice: the later row is the product every time, the number
// never loses its file, and every row counts as imported (each replaced what was there).
TEST_F(ProductFiles, RowsRepeatingANumberImportedTwiceKeepTheLaterRow)
{
    prepareRegister();
    const QString rows = csv({QStringLiteral("5,みかん,80"), QStringLiteral("5,りんご,90"),
                              QStringLiteral("007,ぶどう,100"), QStringLiteral("007,もも,200")});
    for (const bool viaTool : {false, true}) {
        for (int round = 1; round <= 2; ++round) {
            const FilesRun r = viaTool ? tool({QStringLiteral("--import"), rows})
                                  : cli({QStringLiteral("products"), QStringLiteral("import"), rows});
            ASSERT_EQ(r.rc, 0) << (viaTool ? "ksrapotool" : "products import") << " round " << round << "\n"
                               << r.out.toStdString() << r.err.toStdString();
            EXPECT_EQ(r.object().value(QStringLiteral("imported")).toInt(), 4);
            EXPECT_EQ(r.object().value(QStringLiteral("skipped")).toArray(), QJsonArray());
            if (viaTool)
                EXPECT_EQ(r.messages(), QStringList{QStringLiteral("インポートが完了しました")});
            const QJsonArray all = list();
            ASSERT_EQ(all.size(), 1000);
            EXPECT_EQ(all[5].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("りんご"));
            EXPECT_EQ(all[5].toObject().value(QStringLiteral("price")).toString(), QStringLiteral("90"));
            EXPECT_EQ(all[7].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("もも"));
            EXPECT_EQ(all[7].toObject().value(QStringLiteral("price")).toString(), QStringLiteral("200"));
            EXPECT_EQ(registerFiles(), 1000);
        }
    }
}

// Cells in quotation marks, as a spreadsheet writes any cell with a comma: one cell each, the
// "※" at the end of a quoted name marks the reduced rate, a doubled mark is one, a formatted
// price "1,200" is 1200. A row whose quotation mark does not close is reported and not counted.
TEST_F(ProductFiles, QuotedCellsAreOneCellInBothImports)
{
    prepareRegister();
    const FilesRun main = cli({QStringLiteral("products"), QStringLiteral("import"),
                          csv({QStringLiteral("031,\"フルーツサンド（いちご,キウイ）※\",480,要冷蔵"),
                               QStringLiteral("32,\"3\"\"ロール\",300,"), QStringLiteral("34,バゲット,\"1,200\",朝"),
                               QStringLiteral("35,\"閉じていない,100")})});
    EXPECT_EQ(main.rc, 1) << "the row not taken is a warning";
    EXPECT_EQ(main.object().value(QStringLiteral("imported")).toInt(), 3);
    const QJsonArray skipped = main.object().value(QStringLiteral("skipped")).toArray();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0][QStringLiteral("line")].toInt(), 4);
    EXPECT_FALSE(skipped[0][QStringLiteral("why")].toString().isEmpty());
    QJsonArray all = list();
    // A comma or a quotation mark in a name is widened, as the 登録 button widens it.
    EXPECT_EQ(all[31].toObject(), productJson("031", QStringLiteral("フルーツサンド（いちご，キウイ）"), 1, "480",
                                              QStringLiteral("要冷蔵")));
    EXPECT_EQ(all[32].toObject(), productJson("032", QStringLiteral("３”ロール"), 0, "300", QString()));
    EXPECT_EQ(all[34].toObject(), productJson("034", QStringLiteral("バゲット"), 0, "1200", QStringLiteral("朝")));
    EXPECT_EQ(all[35].toObject(), productJson("035", QString(), 0, "0", QString()));

    const FilesRun viaTool = tool({QStringLiteral("--import"),
                              csv({QStringLiteral("13,\"ラスク（シュガー,バター）※\",350"),
                                   QStringLiteral("14,\"閉じていない,1")})});
    EXPECT_EQ(viaTool.rc, 1) << viaTool.out.toStdString();
    EXPECT_EQ(viaTool.object().value(QStringLiteral("imported")).toInt(), 1);
    ASSERT_EQ(viaTool.object().value(QStringLiteral("skipped")).toArray().size(), 1);
    EXPECT_EQ(viaTool.object().value(QStringLiteral("skipped")).toArray()[0][QStringLiteral("line")].toInt(), 2);
    all = list();
    EXPECT_EQ(all[13].toObject(),
              productJson("013", QStringLiteral("ラスク（シュガー，バター）"), 1, "350", QString()));
    EXPECT_EQ(all[14].toObject(), productJson("014", QString(), 0, "0", QString()));
    EXPECT_EQ(registerFiles(), 1000);
}

// The program's own CSV brought back, through either import, changes no product: its header is
// no product 000, and the remark column stays the remark. A row without a number is no product.
TEST_F(ProductFiles, AnExportBroughtBackChangesNothingAndARowWithoutNumberIsNoProduct)
{
    prepareRegister();
    registerProduct(0, R"({"name": "食パン", "price": "250", "remark": "", "reduced": 1})");
    registerProduct(12, R"({"name": "牛乳", "price": "198", "remark": "冷蔵", "reduced": 1})");
    const QJsonArray before = list();
    const QString exported = file(QStringLiteral("export.csv"));
    ASSERT_EQ(cli({QStringLiteral("products"), QStringLiteral("export"), exported}).rc, 0);

    const FilesRun viaTool = tool({QStringLiteral("--import"), exported});
    EXPECT_EQ(viaTool.rc, 0) << viaTool.out.toStdString();
    EXPECT_EQ(viaTool.object().value(QStringLiteral("imported")).toInt(), 1000);
    EXPECT_EQ(viaTool.messages(), QStringList{QStringLiteral("インポートが完了しました")});
    EXPECT_EQ(list(), before);
    const FilesRun main = cli({QStringLiteral("products"), QStringLiteral("import"), exported});
    EXPECT_EQ(main.rc, 0) << main.out.toStdString();
    EXPECT_EQ(list(), before);

    const QStringList noNumber{QStringLiteral("商品No,商品名,単価"), QStringLiteral("abc,x,1"), QStringLiteral(",名前だけ,5"),
                               QStringLiteral(",,")};
    const FilesRun toolRows = tool({QStringLiteral("--import"), csv(noNumber)});
    EXPECT_EQ(toolRows.object().value(QStringLiteral("imported")).toInt(), 0);
    EXPECT_FALSE(toolRows.messages().contains(QStringLiteral("インポートが完了しました")));
    EXPECT_EQ(toolRows.rc, 1);
    const FilesRun mainRows = cli({QStringLiteral("products"), QStringLiteral("import"), csv(noNumber)});
    EXPECT_EQ(mainRows.object().value(QStringLiteral("imported")).toInt(), 0);
    EXPECT_EQ(mainRows.object().value(QStringLiteral("skipped")).toArray().size(), 2);
    EXPECT_EQ(list(), before);
}

// A FIFO, a link to /dev/zero and a 2 GiB sparse file among the product files: the search, the
// list and the export read past them within the deadline, and find what they should.
TEST_F(ProductFiles, OddFilesInTheRegisterDoNotHoldUpTheSearch)
{
    prepareRegister();
    registerProduct(12, R"({"name": "りんご", "price": "120", "remark": "", "reduced": 0})");
    const QDir reg(registerFolder());
    // The odd files take the place of products 005 to 007.
    for (const char* empty : {"005", "006", "007"})
        ASSERT_TRUE(QFile::remove(reg.filePath(QString::fromLatin1(empty))));
    ASSERT_EQ(mkfifo(QFile::encodeName(reg.filePath(QStringLiteral("005ふぃふぉ"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), reg.filePath(QStringLiteral("006ぜろ"))));
    {
        const QByteArray sparse = QFile::encodeName(reg.filePath(QStringLiteral("007おおきい")));
        const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const bool grown = ::ftruncate(fd, off_t(2) * 1024 * 1024 * 1024) == 0;
        ::close(fd);
        ASSERT_TRUE(grown);
    }
    const FilesRun search = cli({QStringLiteral("products"), QStringLiteral("search"), QStringLiteral("りんご")});
    ASSERT_EQ(search.rc, 0) << search.err.toStdString();
    EXPECT_EQ(search.array(), QJsonArray{QStringLiteral("012")});
    // The odd files' names are still searched.
    const FilesRun byName = cli({QStringLiteral("products"), QStringLiteral("search"), QStringLiteral("ぜろ")});
    EXPECT_EQ(byName.array(), QJsonArray{QStringLiteral("006")});

    const QJsonArray all = list();
    ASSERT_EQ(all.size(), 1000);
    EXPECT_EQ(all[12].toObject().value(QStringLiteral("price")).toString(), QStringLiteral("120"));
    const FilesRun exported = cli({QStringLiteral("products"), QStringLiteral("export"), file(QStringLiteral("out.csv"))});
    EXPECT_EQ(exported.object().value(QStringLiteral("products")).toInt(), 1000);
}

// ksrapotool says what happened with a path that is no regular file, and says the import is
// complete only when a product was imported.
TEST_F(ProductFiles, TheImportToolSaysWhatHappened)
{
    prepareRegister();
    const QString fifo = file(QStringLiteral("fifo.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = file(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        const char16_t* says;
    } cases[] = {{fifo, u"通常のファイルではありません"},
                 {QStringLiteral("/dev/null"), u"通常のファイルではありません"},
                 {folder, u"フォルダです"},
                 {file(QStringLiteral("none.csv")), u"指定のファイルは存在しません"}};
    for (const auto& c : cases) {
        const FilesRun r = tool({QStringLiteral("--import"), c.path});
        EXPECT_EQ(r.rc, 1) << c.path.toStdString();
        const QStringList messages = r.messages();
        ASSERT_EQ(messages.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf16(c.says))) << messages[0].toStdString();
    }
    // Only the header: nothing imported, and no word of a completed import.
    const FilesRun empty = tool({QStringLiteral("--import"), csv({QStringLiteral("商品No,商品名,単価,備考")})});
    EXPECT_EQ(empty.rc, 1);
    EXPECT_EQ(empty.object().value(QStringLiteral("imported")).toInt(), 0);
    EXPECT_FALSE(empty.messages().contains(QStringLiteral("インポートが完了しました")));
    EXPECT_EQ(registerFiles(), 1000);
}

} // namespace
