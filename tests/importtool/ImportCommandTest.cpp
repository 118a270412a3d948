// The import command with its questions and messages, the drop on the path field, the manual
// text and the headless --import.
#include "ImportSupport.h"

#include "importtool/core/Manual.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace ksrapo;
using ksrapo::test::ImportFixture;

namespace {

// Each prompt the tool raises is expected to carry this title, so every test compares against it.
const QString kTitle = QStringLiteral("rapoTool");

// The prompter records every prompt and returns queued answers. That lets a test answer the form's
// questions and read back what was said.
struct ImportCommand : ImportFixture {
    ScriptedPrompter prompter;
    // Members initialise in declaration order, so the prompter already exists here, and so does
    // the base's folder.
    ImportToolForm form{prompter, folder};
};

// Only the first dropped path decides, and the ".csv" match is case sensitive. So "LIST.CSV" and
// "list.Csv" are refused, a csv name after a txt one is refused, "/data/csv" has no extension, and
// an empty drop is refused.
TEST_F(ImportCommand, DropTakesTheFirstFileWhenItEndsInLowerCaseCsv)
{
    const struct {
        QStringList dropped;
        bool taken;
    } cases[] = {
        {{"/data/商品.csv"}, true},
        {{"/data/b.csv", "/data/c.txt"}, true},
        {{"/data/LIST.CSV"}, false},
        {{"/data/list.Csv"}, false},
        {{"/data/list.txt", "/data/b.csv"}, false},
        {{"/data/csv"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a cleared prompter and a known old path, so a refused drop can be
        // shown to leave the field as it was.
        prompter.clear();
        form.setCsvPath(QStringLiteral("前の値"));
        // The streamed text names the failing case in the test output.
        EXPECT_EQ(form.dropFiles(c.dropped), c.taken) << c.dropped.join(' ').toStdString();
        EXPECT_EQ(form.csvPath(), c.taken ? c.dropped.first() : QStringLiteral("前の値"));
        if (c.taken) {
            // An accepted drop must not speak at all.
            EXPECT_TRUE(prompter.prompts().isEmpty());
            continue;
        }
        // A refused drop must raise exactly one prompt, an exclamation with the tool's title.
        ASSERT_EQ(prompter.prompts().size(), 1);
        const Prompt& p = prompter.prompts().first();
        EXPECT_EQ(p.text, QStringLiteral("インポートできるのはCSVファイルからのみです"));
        EXPECT_EQ(p.title, kTitle);
        EXPECT_EQ(p.icon, PromptIcon::Exclamation);
    }
}

TEST_F(ImportCommand, AMissingFileIsAMessageAndWritesNothing)
{
    const QString fifo = dir.filePath("fifo.csv");
    // mkfifo returns 0 once the named pipe exists in the temporary directory. QFile::encodeName
    // gives the path in the local file-name encoding it needs.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A folder, a FIFO or a device is said as what it is, not as a missing file; none is opened.
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {QString(), QStringLiteral("指定のファイルは存在しません。パスが正しいか確認して下さい")},
        {dir.filePath("none.csv"), QStringLiteral("指定のファイルは存在しません。パスが正しいか確認して下さい")},
        {dir.path(), QStringLiteral("指定のパスはフォルダです。CSVファイルを指定して下さい\n") + dir.path()},
        {fifo, QStringLiteral("指定のパスは通常のファイルではありません（FIFOや装置など）。読み込まずに終了しました\n") + fifo},
        {QStringLiteral("/dev/zero"),
         QStringLiteral("指定のパスは通常のファイルではありません（FIFOや装置など）。読み込まずに終了しました\n/dev/zero")},
    };
    // An empty path reads the same as a file that does not exist. A folder, a FIFO or a device
    // gets its own text, followed by a newline and the path.
    for (const auto& c : cases) {
        prompter.clear();
        form.setCsvPath(c.path);
        // ran is false because the command stops at the check. Since exactly one prompt follows,
        // the start question is never asked.
        EXPECT_FALSE(form.importCsv().ran);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts()[0].text, c.says);
        EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
        EXPECT_EQ(prompter.prompts()[0].title, kTitle);
    }
    // The fixture makes the register folder but leaves it empty, so an empty listing shows that no
    // case wrote a product.
    EXPECT_TRUE(files().isEmpty());
}

// The import is said to be complete only when it imported a product; otherwise the user learns
// that nothing was registered (and why, row by row).
TEST_F(ImportCommand, NothingImportedIsNoCompletedImport)
{
    writeCsv({"商品No,商品名,単価,備考", "abc,x,1"});
    form.setCsvPath(csv);
    // No answer is queued, yet ran comes back true, so the start question is taken as accepted and
    // the import goes ahead.
    const ImportOutcome outcome = form.importCsv();
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.csv.imported, 0);
    QStringList texts;
    for (const Prompt& p : prompter.prompts())
        texts << p.text;
    EXPECT_FALSE(texts.contains(QStringLiteral("インポートが完了しました")));
    // The three prompts are the start question, the warning that nothing was registered, and the
    // row-by-row report.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], QStringLiteral("登録できる行がなかったため、商品は登録されませんでした"));
    EXPECT_EQ(prompter.prompts()[1].icon, PromptIcon::Exclamation);
    EXPECT_EQ(texts[2], QStringLiteral("次の行は登録しませんでした\n2行目 abc,x,1：商品Noがありません"));
}

TEST_F(ImportCommand, AMissingRegisterFolderIsAMessage)
{
    writeCsv({"5,りんご,90"});
    // The register path lies under a parent that does not exist.
    ImportToolForm elsewhere(prompter, dir.filePath("none/登録商品_Data"));
    elsewhere.setCsvPath(csv);
    EXPECT_FALSE(elsewhere.importCsv().ran);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts()[0].text.startsWith(registerFolderMissingText()));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
    // The failed import must not create the missing parent either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));
}

TEST_F(ImportCommand, CancelStopsAndOkImportsAndFills)
{
    // Product number 1000 is outside 0 to 999, so only the row for 5 can be imported.
    writeCsv({"5,りんご,90", "1000,大,1"});
    form.setCsvPath(csv);
    // The queued Cancel answers the first question only. The second run below has nothing queued
    // and goes through.
    prompter.queue(PromptAnswer::Cancel);
    EXPECT_FALSE(form.importCsv().ran);
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt question = prompter.prompts()[0];
    EXPECT_EQ(question.text, QStringLiteral("インポートを開始します。\n※すでにある登録データは上書きされます"));
    EXPECT_EQ(question.buttons, PromptButtons::OkCancel);
    EXPECT_EQ(question.title, kTitle);
    // Cancelling leaves the folder untouched; not even empty products are made.
    EXPECT_TRUE(files().isEmpty());

    prompter.clear();
    const ImportOutcome done = form.importCsv();
    EXPECT_TRUE(done.ran);
    EXPECT_EQ(done.csv.imported, 1);
    // The folder starts empty, so the fill creates every product but the imported one. That gives
    // 1 + (kProductCount - 1) = kProductCount files.
    EXPECT_EQ(done.fill.created, kProductCount - 1);
    EXPECT_EQ(files().size(), kProductCount);
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("インポートが完了しました"));
    // The completion box offers only OK, unlike the question's OK/Cancel.
    EXPECT_EQ(prompter.prompts()[1].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompter.prompts()[1].title, kTitle);
    EXPECT_EQ(prompter.prompts()[2].text,
              QStringLiteral("次の行は登録しませんでした\n2行目 1000,大,1：商品番号が0から999の範囲にありません"));
    EXPECT_EQ(prompter.prompts()[2].icon, PromptIcon::Exclamation);
}

// Display width in a fixed-pitch font: a full-width character takes two columns.
int columns(const QString& text)
{
    // Counts UTF-16 code units: ASCII takes one column and anything else two. For example, "A｜" is
    // 1 + 2 = 3 columns.
    int width = 0;
    for (QChar c : text)
        width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

TEST(Manual, HoldsEveryStepAndADrawnTableThatLinesUp)
{
    // Since the last element is the closing note, the text has no trailing newline. A trailing
    // newline would leave an empty last element.
    const QStringList lines = importManualText().split('\n');
    EXPECT_EQ(lines.first(), QStringLiteral("***** 使 い 方 *****"));
    EXPECT_EQ(lines.last(), QStringLiteral("※注意：すでにある登録商品データは上書きされますのでご注意ください"));
    // Each step must stand as a whole line, not as part of a longer one.
    for (const char* expected :
         {"というようにデータを配置します", "A列には商品番号0から999を入力",
          "B列には商品名を入力※商品名の末尾に※印を入力しておくと、軽減税率商品となります", "C列には単価を入力",
          "D列以降には何も配置しないでください",
          "A列の商品番号は順番は構いません※同じ番号の行があった場合、後の行の情報が登録されます",
          "上記例のように作成しない商品Noは省いてください", "ただし、行は空けないでください",
          "データを配置しましたら、CSV形式で保存してください",
          "２）手順１）で保存したCSVファイルのパスをインポート元CSVファイル入力欄へドラッグ＆ドロップしてください",
          "３）インポートボタンをクリック", "４）インポートが始まり、自動で完了します"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
    // The first line holding "１）" must begin with it, so step one is not run on after other text.
    EXPECT_TRUE(lines.filter(QStringLiteral("１）")).first().startsWith(QStringLiteral("１）")));

    // The heading and six rows: each bar stands in the same column on every line.
    const QStringList table = lines.filter(QStringLiteral("｜"));
    // Seven lines hold the full-width bar U+FF5C: the heading and six example rows.
    ASSERT_EQ(table.size(), 7);
    const struct {
        const char* number;
        const char* name;
        const char* price;
    } rows[] = {{"0", "商品名A", "1200"}, {"1", "商品名B", "1300"}, {"4", "商品名C", "2000"},
                {"7", "商品名D", "5000"}, {"10", "商品名E", "100"},  {"11", "商品名F", "50"}};
    // Gives the display column of each bar, measured with columns() over the text before it.
    auto bars = [](const QString& line) {
        QList<int> at;
        for (int i = 0; i < line.size(); ++i)
            if (line[i] == QChar(0xFF5C))
                at.append(columns(line.left(i)));
        return at;
    };
    for (int r = 0; r < 6; ++r) {
        const QStringList cells = table[r + 1].split(QChar(0xFF5C));
        // Five cells mean exactly four bars: one before the first cell, one between each pair of
        // cells, one after the last.
        ASSERT_EQ(cells.size(), 5) << r;
        // Cells are padded with ASCII and ideographic (U+3000) spaces, so both are stripped before
        // comparing.
        EXPECT_EQ(cells[1].trimmed().remove(QChar(0x3000)), QString::fromUtf8(rows[r].number));
        EXPECT_EQ(cells[2].trimmed().remove(QChar(0x3000)), QString::fromUtf8(rows[r].name));
        EXPECT_EQ(cells[3].trimmed().remove(QChar(0x3000)), QString::fromUtf8(rows[r].price));
        // The same bar columns as the heading, even though half- and full-width characters are
        // mixed in the cells.
        EXPECT_EQ(bars(table[r + 1]), bars(table[0])) << r;
    }
}

// ksrapotool --import FILE with the data root of a sandbox.
struct Headless : ::testing::Test {
    // The fixture does not create the register folder; each test that needs it makes it.
    ksrapo::test::Sandbox sandbox;
    QString folder = productRegisterFolder(sandbox.driveRoot());
    QString csv = QDir(sandbox.root()).filePath("in.csv");
    // The run's standard output is parsed as one JSON object, and the exit code comes back through
    // rc. Output that is not a JSON object yields an empty object, so the lookups fail rather than
    // crash.
    QJsonObject run(const QStringList& args, int* rc)
    {
        const HeadlessRun r = runHeadless(args);
        *rc = r.exitCode;
        return QJsonDocument::fromJson(r.out).object();
    }
};

TEST_F(Headless, ImportsWithoutQuestionsAndPrintsTheReport)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeCp932Lines(csv, {"5,みかん,80", "5,りんご,90", "", "1000,大,1"}).ok);
    int rc = -1;
    const QJsonObject out = run({"--import", csv}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(out.value("imported").toInt(), 2);
    const QJsonArray skipped = out.value("skipped").toArray();
    ASSERT_EQ(skipped.size(), 2);
    // A blank line is reported with its line number, empty text and its own reason.
    EXPECT_EQ(skipped[0].toObject(), QJsonObject({{"line", 3}, {"text", ""}, {"why", "空の行です"}}));
    EXPECT_EQ(skipped[1].toObject().value("text").toString(), QStringLiteral("1000,大,1"));
    const QJsonArray messages = out.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    // The messages mirror the window's prompts, minus the question: a headless run asks nothing.
    EXPECT_EQ(messages[0].toObject(),
              QJsonObject({{"title", "rapoTool"}, {"text", "インポートが完了しました"}, {"icon", "information"}}));
    EXPECT_EQ(messages[1].toObject().value("icon").toString(), QStringLiteral("exclamation"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), kProductCount);
    // The later row for 5 wins, and the fill still brings the folder to kProductCount files.
    EXPECT_EQ(QDir(folder).entryList({"005*"}, QDir::Files), QStringList{"005りんご"});

    // A clean file is done without a warning.
    ASSERT_TRUE(writeCp932Lines(csv, {"6,なし,100"}).ok);
    const QJsonObject clean = run({"--import", csv}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(clean.value("imported").toInt(), 1);
    EXPECT_EQ(clean.value("skipped").toArray().size(), 0);
}

TEST_F(Headless, ImportsAUtf8Csv)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // UTF-8 without a byte order mark. The ※ at the end of a name stays in the file name.
    ASSERT_TRUE(ksrapo::test::writeAll(csv, QStringLiteral("5,みかん,80\n12,牛乳※,198\n").toUtf8()));
    int rc = -1;
    const QJsonObject out = run({"--import", csv}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out.value("imported").toInt(), 2);
    EXPECT_EQ(QDir(folder).entryList({"005*"}, QDir::Files), QStringList{"005みかん"});
    EXPECT_EQ(QDir(folder).entryList({"012*"}, QDir::Files), QStringList{"012牛乳※"});
}

TEST_F(Headless, FailuresAndUsage)
{
    int rc = -1;
    // The CSV is not written yet, so the run reports the missing file with exit code 1 and nothing
    // imported.
    const QJsonObject noFile = run({"--import", csv}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(noFile.value("imported").toInt(), 0);
    EXPECT_EQ(noFile.value("messages").toArray()[0].toObject().value("text").toString(),
              QStringLiteral("指定のファイルは存在しません。パスが正しいか確認して下さい"));

    ASSERT_TRUE(writeCp932Lines(csv, {"5,りんご,90"}).ok);
    const QJsonObject noFolder = run({"--import", csv}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(noFolder.value("messages").toArray()[0].toObject().value("text").toString().startsWith(
        registerFolderMissingText()));
    // The run must not create the missing register folder.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A missing file argument, an extra argument, an empty file name or another option is a usage
    // error. Each exits with 2, prints nothing on standard output and writes the usage line on
    // standard error.
    for (const QStringList& args : {QStringList{"--import"}, QStringList{"--import", csv, "x"},
                                    QStringList{"--import", ""}, QStringList{"--export", csv}}) {
        const HeadlessRun usage = runHeadless(args);
        EXPECT_EQ(usage.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(usage.out.isEmpty());
        EXPECT_TRUE(usage.err.startsWith("usage: ksrapotool --import FILE"));
    }
}

} // namespace
