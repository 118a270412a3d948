// The settings file rapo7.ini: the 137 lines it is written as, reading every option back,
// the older form, reading errors with their stage, the legacy product block and the failure
// to write.
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "settings/SettingsFile.h"
#include "settings/SideFiles.h"
#include "startup/Startup.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Readable texts in the failure messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace ksrapo;
using ksrapo::test::readAll;
using ksrapo::test::Sandbox;
using ksrapo::test::testData;
using ksrapo::test::writeAll;

namespace {

const QString kFiller = QStringLiteral("xxxxxxxxxxxxxxxxxxxx");

// One run of the program's options: the slip, the panel and the start-up context, bound
// together as the window binds them.
struct Harness {
    explicit Harness(const QString& dataRoot)
    {
        ctx.dataRoot = dataRoot;
        ctx.slipTitles = fixedSlipTitles();
        ctx.slipTitlesChanged = [this](const QStringList& titles) { announcedTitles = titles; };
        panel.exchange().setComboAdd4Items({QStringLiteral("なし"), QStringLiteral("部署名"), QStringLiteral("電話番号")});
        binding.slip = &slip;
        binding.panel = &panel;
        binding.context = &ctx;
        binding.prompter = &prompter;
        binding.applyRuledLineColour = [this] { ++ruledLineApplied; };
        binding.loadSealPicture = [this] {
            ++sealLoads;
            return sealLoadSucceeds;
        };
    }
    // The callbacks capture this, so a copy would leave them counting into the original. Copying
    // is deleted for that reason.
    Harness(const Harness&) = delete;

    // Collects the text of every recorded prompt, for list comparisons and for failure messages.
    QStringList promptTexts() const
    {
        QStringList texts;
        for (const Prompt& p : prompter.prompts())
            texts << p.text;
        return texts;
    }

    ScriptedPrompter prompter;
    // The prompter is declared first, so it is initialised before the slip takes its address.
    SlipDocument slip{&prompter};
    ProgramSettings panel;
    StartupContext ctx;
    SettingsBinding binding;
    QStringList announcedTitles;
    int ruledLineApplied = 0;
    int sealLoads = 0;
    // Read by loadSealPicture on each call. Setting it to false before a read makes the seal stage
    // fail.
    bool sealLoadSucceeds = true;
};

// Reads a CP932 fixture from the settings test data. A failed read is reported, but its lines are
// still returned.
QStringList fixtureLines(const QString& name)
{
    const TextReadResult read = readCp932Lines(testData(QStringLiteral("settings/") + name));
    EXPECT_TRUE(read.ok) << name.toStdString();
    return read.lines;
}

QString writeLines(const QString& folder, const QStringList& lines, const QString& name = QStringLiteral("rapo7.ini"))
{
    // Written byte by byte: a test file may hold what the program's writer would refuse.
    const QString path = QDir(folder).filePath(name);
    // Every line, the last included, ends in CR LF. So n lines give n pairs, and an empty list
    // gives an empty file.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encodeCp932(line) + "\r\n";
    EXPECT_TRUE(writeAll(path, bytes));
    return path;
}

QStringList fileLines(const QString& path)
{
    // The read's ok flag is ignored. An unreadable file gives an empty list, which the size check
    // of expectSameLines then reports.
    return readCp932Lines(path).lines;
}

// A register holding the empty products 000 to 011 (enough for the pairs the tests use).
constexpr int kSmallRegister = 12;

int registerFileCount(const QString& dataRoot)
{
    // Hidden and system files are counted too, so any extra file left in the register changes the
    // count.
    return int(QDir(productRegisterFolder(dataRoot)).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
}

void makeSmallRegister(const QString& dataRoot)
{
    // Names come from arg with width 3 and '0' padding, so n = 5 gives 005. Each file holds five
    // empty CRLF lines, the empty product the legacy tests expect.
    const QString reg = productRegisterFolder(dataRoot);
    ASSERT_TRUE(QDir().mkpath(reg));
    for (int n = 0; n < kSmallRegister; ++n)
        ASSERT_TRUE(writeAll(QDir(reg).filePath(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))),
                             "\r\n\r\n\r\n\r\n\r\n"));
}

void expectSameLines(const QStringList& actual, const QStringList& expected)
{
    // A size mismatch is reported once. The loop then compares only up to the shorter list, naming
    // each differing line by its 1-based number and settingsLineName.
    EXPECT_EQ(actual.size(), expected.size());
    for (int n = 0; n < qMin(actual.size(), expected.size()); ++n)
        EXPECT_EQ(actual.at(n), expected.at(n)) << "line " << n + 1 << " " << settingsLineName(n + 1).toStdString();
}

// ---- Writing ---------------------------------------------------------------------------------

TEST(SettingsFile, WritesTheHundredAndThirtySevenLinesOfTheTable)
{
    QTemporaryDir dir;
    Harness h(dir.path());
    h.slip.setText(SlipField::Text1, 0, QStringLiteral("〒100-0001"));
    h.slip.setText(SlipField::Text1, 3, QStringLiteral("山田,商店"));
    h.slip.setText(SlipField::Text1, 8, QStringLiteral("コバル"));
    h.slip.setText(SlipField::TextMss, QStringLiteral("毎度,ありがとう\r\nございます"));
    h.panel.slip().setTextDenName(QStringLiteral("見積書\n納品書(控)"));
    h.binding.windowState = [] { return windowStateSetting(Qt::WindowMinimized); };

    const QString path = QDir(dir.path()).filePath(QStringLiteral("rapo7.ini"));
    ASSERT_TRUE(WriteSettings(path, h.binding));
    EXPECT_TRUE(h.prompter.prompts().isEmpty());

    QStringList expected = {">〒100-0001", ">", ">", ">山田#$%&商店", ">",  // 1–5
                            ">", ">", ">", ">コバル", ">",                  // 6–10
                            ">納品・領収証", ">", ">0", ">0"};              // 11–14
    for (int i = 0; i < 80; ++i)
        expected << kFiller;                                                // 15–94
    expected << "" << "" << "" << "0" << ""                                 // 95–99
             << "1" << "1" << ">毎度#$%&ありがとう<CRLF>ございます" << "0"  // 100–103
             << ">" << ">ご請求書" << ">" << "0"                            // 104–107
             << "0" << "0" << ""                                            // 108–110
             << "0" << "1" << "12582912" << "0" << ">"                      // 111–115
             << " 0" << "6316128" << "0" << "見積書<BR>納品書(控)" << ""    // 116–120
             << "0" << ">" << "0" << "0" << "0" << "0"                      // 121–126
             << "10" << "8" << "0";                                         // 127–129
    for (int i = 0; i < 8; ++i)
        expected << "";                                                     // 130–137
    // Guards the expected table itself: a miscounted list fails here, before any file comparison.
    ASSERT_EQ(expected.size(), kSettingsLineCount);

    const QByteArray bytes = readAll(path);
    // Equal counts of CR LF and of LF mean no bare line feed reached the file, such as the one
    // inside the title list.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), kSettingsLineCount);
    EXPECT_EQ(bytes.count('\n'), kSettingsLineCount);
    expectSameLines(fileLines(path), expected);
}

// A feature's group keeps exactly the lines the table gives it: it writes those and no other,
// and a fresh group reads them back to the same lines.
TEST(SettingsFile, EachFeatureGroupKeepsExactlyItsLinesOfTheTable)
{
    // Every group gets non-default values. The loop then requires text on exactly the lines the
    // table assigns to that group.
    ProgramSettings set;
    set.products().setCheck1(1);
    set.invoice().setMessage(QStringLiteral("毎度、\r\nどうも"));
    set.invoice().setTitle(QStringLiteral("御請求書"));
    set.invoice().setCheckDnoL(2);
    set.invoice().setCheckSlip(1);
    set.receipt().setComboTadashi(3);
    set.exchange().setCheckSendData(1);
    set.exchange().setComboAdd4Items({QStringLiteral("なし"), QStringLiteral("部署名")});
    set.exchange().setComboAdd4(1);
    ProgramSettings fresh;
    // The fresh exchange group needs the same ComboAdd4 entries, or index 1 read back would not be
    // a valid choice.
    fresh.exchange().setComboAdd4Items(set.exchange().comboAdd4Items());
    struct Group {
        SettingsLineOwner owner;
        const SettingsGroup& written;
        SettingsGroup& readBack;
    };
    const Group groups[] = {
        {SettingsLineOwner::Products, set.products(), fresh.products()},
        {SettingsLineOwner::Invoice, set.invoice(), fresh.invoice()},
        {SettingsLineOwner::Receipt, set.receipt(), fresh.receipt()},
        {SettingsLineOwner::Exchange, set.exchange(), fresh.exchange()},
    };
    for (const Group& g : groups) {
        for (int line = 1; line <= kSettingsLineCount; ++line) {
            SCOPED_TRACE(line);
            const QString text = g.written.settingsFileLine(line);
            EXPECT_EQ(!text.isEmpty(), settingsLineOwner(line) == g.owner);
            // Lines a group does not own give empty text and are not read back.
            if (text.isEmpty())
                continue;
            // Reading a written line into a fresh group and writing it again must give the same
            // text.
            ASSERT_TRUE(g.readBack.readSettingsFileLine(line, text));
            EXPECT_EQ(g.readBack.settingsFileLine(line), text);
        }
    }
}

TEST(SettingsFile, ReadsEveryOptionOfAFullFileAndWritesItBackByteForByte)
{
    QTemporaryDir dir;
    Harness h(dir.path());
    // full.ini fills every option. A complete read reaches stage 9 and raises no prompt.
    const SettingsReadResult r = ReadSettings(testData(QStringLiteral("settings/full.ini")), h.binding);
    EXPECT_TRUE(h.prompter.prompts().isEmpty()) << h.promptTexts().join(u'|').toStdString();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.stage, 9);
    EXPECT_FALSE(r.olderForm);

    const SlipDocument& s = h.slip;
    const ProgramSettings& p = h.panel;
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(s.text(SlipField::Text1, k), QString()) << "customer line " << k;
    EXPECT_EQ(s.text(SlipField::Text1, 5), QStringLiteral("〒100-0001"));
    EXPECT_EQ(s.text(SlipField::Text1, 7), QStringLiteral("コバル商店,本店"));
    EXPECT_EQ(s.text(SlipField::Text1, 8), QStringLiteral("株式会社コバル"));
    EXPECT_EQ(s.text(SlipField::Text1, 10), QStringLiteral("登録番号 T1234567890123"));
    EXPECT_EQ(s.text(SlipField::ComboDenpyou), QStringLiteral("見積書"));
    EXPECT_EQ(p.slip().textIchi(0), QStringLiteral("1.5"));
    EXPECT_EQ(p.slip().textIchi(1), QStringLiteral("-2"));
    EXPECT_EQ(p.slip().keptLine96(), QStringLiteral("keep 96 as read"));
    EXPECT_EQ(p.slip().checkOld(), 1);
    EXPECT_EQ(s.taxMode(), SlipDocument::OuterTax);
    EXPECT_EQ(s.text(SlipField::TextMss), QStringLiteral("毎度ありがとうございます\r\n振込先,みずほ銀行"));
    EXPECT_EQ(p.products().check1(), 1);
    EXPECT_EQ(p.invoice().message(), QStringLiteral("今月もよろしく\r\nお願いします"));
    EXPECT_EQ(p.invoice().title(), QStringLiteral("御請求書"));
    EXPECT_EQ(p.slip().textHikae(0), QStringLiteral("お客様控"));
    EXPECT_EQ(p.invoice().checkDnoL(), 1);
    EXPECT_EQ(p.exchange().checkSendData(), 1);
    EXPECT_EQ(s.roundingMode(), tax::Rounding::Up);
    EXPECT_TRUE(p.slip().checkGNo());
    EXPECT_EQ(p.slip().windowState(), 2);
    EXPECT_EQ(p.slip().ruledLineColour(), 255);
    EXPECT_EQ(p.slip().textHikae(1), QStringLiteral("控え2"));
    EXPECT_EQ(s.layout(), SlipDocument::FullSheet28);
    EXPECT_EQ(p.slip().ecoLineColour(), 32768);
    // The eco line colour reaches both the panel and the start-up context.
    EXPECT_EQ(h.ctx.ecoLineColour, 32768);
    EXPECT_EQ(p.receipt().comboTadashi(), 3);
    EXPECT_EQ(p.slip().textDenName(), QStringLiteral("見積書\n納品書(控)"));
    EXPECT_EQ(h.ctx.slipTitles, fixedSlipTitles() << QStringLiteral("見積書") << QStringLiteral("納品書(控)"));
    EXPECT_EQ(h.announcedTitles, h.ctx.slipTitles);
    EXPECT_TRUE(p.slip().copy(0) && p.slip().copy(1) && p.slip().copy(2));
    EXPECT_EQ(p.slip().textHikae(2), QStringLiteral("控え3"));
    EXPECT_TRUE(s.menzeiKeika());
    EXPECT_EQ(p.invoice().checkSlip(), 1);
    EXPECT_FALSE(s.notZei());
    EXPECT_TRUE(s.notRTax());
    EXPECT_EQ(s.textdZei(0), QStringLiteral("12"));
    EXPECT_EQ(s.textdZei(1), QStringLiteral("6"));
    EXPECT_EQ(s.slipZei(0), QStringLiteral("12"));
    EXPECT_EQ(s.slipZei(1), QStringLiteral("6"));
    EXPECT_FALSE(s.visible(SlipField::CommanddZei));  // the slip's rates are the set ones
    EXPECT_EQ(p.exchange().comboAdd4(), 2);
    EXPECT_EQ(h.ruledLineApplied, 2);  // after line 113 and after closing
    // The seal picture is loaded once, after a read that got through every stage.
    EXPECT_EQ(h.sealLoads, 1);

    // Everything read is written back as it was (the customer block was empty in the file).
    const QString again = QDir(dir.path()).filePath(QStringLiteral("again.ini"));
    ASSERT_TRUE(WriteSettings(again, h.binding));
    // Byte equality covers encoding, line endings and every value, not just the texts checked
    // above.
    EXPECT_EQ(readAll(again), readAll(testData(QStringLiteral("settings/full.ini"))));
}

TEST(SettingsFile, WriteThenReadRestoresEveryOptionButTheCustomerBlock)
{
    QTemporaryDir dir;
    Harness a(dir.path());
    a.slip.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
    a.slip.setText(SlipField::Text1, 6, QStringLiteral("大阪市"));
    a.slip.setText(SlipField::Text1, 10, QStringLiteral("T0000000000001"));
    a.slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
    a.slip.setText(SlipField::TextMss, QStringLiteral("一行目\r\n二行目,続き"));
    a.slip.setRoundingMode(tax::Rounding::HalfUp);
    a.slip.setLayout(SlipDocument::ThirdSheet7);
    a.slip.setNotZei(true);  // also forces inner tax
    a.slip.setMenzeiKeika(true);
    a.slip.setText(SlipField::TextdZei, 0, QStringLiteral("15"));
    a.panel.slip().setTextIchi(0, QStringLiteral("-3"));
    a.panel.slip().clickCopy(1, true);  // 控２ brings 控１
    a.panel.slip().setTextHikae(1, QStringLiteral("控,2"));
    a.panel.slip().setCheckGNo(true);
    // The empty title between the two newlines is dropped on reading, leaving 見積書 and 注文書.
    a.panel.slip().setTextDenName(QStringLiteral("見積書\n\n注文書"));
    a.panel.slip().setRuledLineColour(kWhite);
    a.panel.slip().setEcoLineColour(0x0000FF);
    // A comboTadashi of -1 must survive the round trip unchanged.
    a.panel.receipt().setComboTadashi(-1);
    a.panel.exchange().setCheckSendData(1);
    a.panel.exchange().setComboAdd4(1);
    a.panel.invoice().setTitle(QStringLiteral("御請求明細"));
    a.panel.invoice().setMessage(QStringLiteral("よろしく\r\nお願いします"));
    a.panel.invoice().setCheckSlip(1);
    a.panel.slip().setWindowState(2);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rapo7.ini"));
    ASSERT_TRUE(WriteSettings(path, a.binding));

    Harness b(dir.path());
    const SettingsReadResult r = ReadSettings(path, b.binding);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(b.prompter.prompts().isEmpty()) << b.promptTexts().join(u'|').toStdString();
    EXPECT_EQ(b.slip.text(SlipField::Text1, 3), QString());
    EXPECT_EQ(b.slip.text(SlipField::Text1, 6), QStringLiteral("大阪市"));
    EXPECT_EQ(b.slip.text(SlipField::TextMss), QStringLiteral("一行目\r\n二行目,続き"));
    EXPECT_EQ(b.panel.receipt().comboTadashi(), -1);
    EXPECT_EQ(b.ctx.slipTitles, fixedSlipTitles() << QStringLiteral("見積書") << QStringLiteral("注文書"));

    QStringList expected = settingsFileLines(a.binding);
    for (int k = 0; k < 5; ++k)
        expected[k] = QStringLiteral(">");
    expectSameLines(settingsFileLines(b.binding), expected);
}

// ---- Reading: errors, older forms and single lines ------------------------------------------------

TEST(SettingsFile, ReadingStopsAtTheFirstMissingLineWithItsStage)
{
    const QStringList full = fixtureLines(QStringLiteral("full.ini"));
    struct Case {
        int keptLines;
        int stage;
    } cases[] = {{0, 1}, {3, 1}, {12, 2}, {50, 3}, {100, 4}, {104, 5}, {108, 6}, {111, 7}, {120, 8}, {128, 8}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Harness h(dir.path());
        const QString path = writeLines(dir.path(), full.mid(0, c.keptLines));
        const SettingsReadResult r = ReadSettings(path, h.binding);
        EXPECT_FALSE(r.complete) << c.keptLines;
        EXPECT_EQ(r.stage, c.stage) << c.keptLines;
        ASSERT_EQ(h.prompter.prompts().size(), 1) << c.keptLines;
        const Prompt& p = h.prompter.prompts().first();
        // The message ends with " -" and the stage number, for example " -3" for the 50-line file.
        EXPECT_EQ(p.text, QStringLiteral("設定ファイル読込みで、一部の旧バージョンの設定項目がリセットされます -")
                              + QString::number(c.stage));
        EXPECT_EQ(p.title, mainCaption());
        EXPECT_EQ(p.icon, PromptIcon::Exclamation);
        // A read that stops early never loads the seal picture.
        EXPECT_EQ(h.sealLoads, 0);
    }

    // Cut after line 50: the supplier block and the offsets stay, the rest keeps its default.
    QTemporaryDir dir;
    Harness h(dir.path());
    ReadSettings(writeLines(dir.path(), full.mid(0, 50)), h.binding);
    EXPECT_EQ(h.slip.text(SlipField::Text1, 8), QStringLiteral("株式会社コバル"));
    EXPECT_EQ(h.slip.text(SlipField::Text1, 10), QStringLiteral("登録番号 T1234567890123"));
    EXPECT_EQ(h.panel.slip().textIchi(0), QStringLiteral("1.5"));
    EXPECT_EQ(h.panel.slip().textIchi(1), QStringLiteral("-2"));
    // Values from lines after 50 keep their defaults: inner tax, an empty message, the half sheet,
    // only the first copy, the default colour, the invoice title and rate, and the fixed titles.
    EXPECT_EQ(h.slip.taxMode(), SlipDocument::InnerTax);
    EXPECT_EQ(h.slip.text(SlipField::TextMss), QString());
    EXPECT_EQ(h.slip.layout(), SlipDocument::HalfSheet7);
    EXPECT_TRUE(h.panel.slip().copy(0));
    EXPECT_FALSE(h.panel.slip().copy(1));
    EXPECT_EQ(h.panel.slip().ruledLineColour(), kDefaultRuledLineColour);
    EXPECT_EQ(h.panel.invoice().title(), QStringLiteral("ご請求書"));
    EXPECT_EQ(h.slip.textdZei(0), QStringLiteral("10"));
    EXPECT_EQ(h.ctx.slipTitles, fixedSlipTitles());
}

TEST(SettingsFile, OlderFormEndsAfterLine115WithoutAMessage)
{
    Sandbox box;
    // The register is made under the sandbox drive root, and the harness gets the same root, so
    // legacy products land there.
    const QString root = box.driveRoot();
    makeSmallRegister(root);
    Harness h(root);
    // FullSheet28 is set first, so the older form's switch back to HalfSheet7 can be seen.
    h.slip.setLayout(SlipDocument::FullSheet28);
    const SettingsReadResult r = ReadSettings(testData(QStringLiteral("settings/older.ini")), h.binding);
    EXPECT_TRUE(h.prompter.prompts().isEmpty()) << h.promptTexts().join(u'|').toStdString();
    EXPECT_TRUE(r.complete);
    // The older form counts as complete without the lines after 115.
    EXPECT_TRUE(r.olderForm);
    EXPECT_EQ(h.slip.layout(), SlipDocument::HalfSheet7);
    EXPECT_EQ(h.slip.text(SlipField::ComboDenpyou), QStringLiteral("納品・請求書"));  // line 11 " 1"
    EXPECT_EQ(h.slip.text(SlipField::Text1, 8), QStringLiteral("旧商店"));
    EXPECT_EQ(h.slip.taxMode(), SlipDocument::OuterTax);
    EXPECT_EQ(h.panel.invoice().title(), QStringLiteral("請求書"));  // a line of ">" alone
    EXPECT_EQ(h.panel.slip().ecoLineColour(), kDefaultEcoLineColour);
    EXPECT_EQ(h.slip.textdZei(0), QStringLiteral("10"));
    EXPECT_EQ(h.sealLoads, 1);

    // The legacy pair k = 5 became product 005りんご holding 120; the register still has
    // exactly one file per number.
    const QString reg = productRegisterFolder(root);
    // Only the pair with a name becomes a legacy product. Its name file replaces the numbered
    // file, so the count stays at twelve.
    EXPECT_EQ(r.legacyProducts, QStringList{QStringLiteral("005りんご")});
    EXPECT_EQ(readAll(QDir(reg).filePath(QStringLiteral("005りんご"))), QByteArray("120\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_FALSE(QFileInfo::exists(QDir(reg).filePath(QStringLiteral("005"))));
    EXPECT_EQ(registerFileCount(root), kSmallRegister);
}

// One line of the full file changed: what it gives, or the stage of the error it is.
TEST(SettingsFile, SingleLineVariants)
{
    const QStringList full = fixtureLines(QStringLiteral("full.ini"));
    using Check = std::function<void(const Harness&)>;
    // An errorStage of -1 expects a complete read and no prompt. Otherwise exactly the reset
    // message of that stage is expected. A null check is skipped.
    struct Case {
        int line;
        QString text;
        int errorStage;  // -1: no message
        Check check;
    };
    // Both helpers wrap an expected value into a Check, so each case row stays on one line.
    const auto title = [](const char* expected) {
        return Check([expected](const Harness& h) {
            EXPECT_EQ(h.slip.text(SlipField::ComboDenpyou), QString::fromUtf8(expected));
        });
    };
    const auto layout = [](int expected) {
        return Check([expected](const Harness& h) { EXPECT_EQ(h.slip.layout(), expected); });
    };
    const Case cases[] = {
        {11, " 0", -1, title("納品・領収証")},
        {11, "0", -1, title("納品・領収証")},
        {11, " 1", -1, title("納品・請求書")},
        {11, "1", -1, title("納品・請求書")},
        {11, ">1", -1, title("1")},
        {11, ">請求書", -1, title("請求書")},
        {116, " 0", -1, layout(SlipDocument::HalfSheet7)},
        {116, "-1", -1, layout(SlipDocument::FullSheet28)},
        {116, "-2", -1, layout(SlipDocument::ThirdSheet7)},
        {116, "2", -1, layout(SlipDocument::ThirdSheet7)},
        {116, "-3", 8, nullptr},
        {129, "2", -1, [](const Harness& h) { EXPECT_EQ(h.panel.exchange().comboAdd4(), 2); }},  // the last of three entries
        {129, "3", -1, [](const Harness& h) { EXPECT_EQ(h.panel.exchange().comboAdd4(), 0); }},
        {129, "", -1, [](const Harness& h) { EXPECT_EQ(h.panel.exchange().comboAdd4(), 0); }},
        {129, "-5", 8, nullptr},
        {105, ">", -1, [](const Harness& h) { EXPECT_EQ(h.panel.invoice().title(), QStringLiteral("請求書")); }},
        {109, "-1", -1, [](const Harness& h) { EXPECT_EQ(h.slip.roundingMode(), tax::Rounding::HalfUp); }},
        {109, "2", -1, [](const Harness& h) { EXPECT_EQ(h.slip.roundingMode(), tax::Rounding::Up); }},
        {109, "-2", -1, [](const Harness& h) { EXPECT_EQ(h.slip.roundingMode(), tax::Rounding::Up); }},
        {109, "3", 6, nullptr},
        {109, "-3", 6, nullptr},
        {109, "-9223372036854775808", 6, nullptr},  // no absolute value in 64 bits
        {109, "-1e300", 6, nullptr},
        {116, "-9223372036854775808", 8, nullptr},
        {116, "-1e300", 8, nullptr},
        {102, ">" + QString(kMaxTextLineBytes, u'a'), 0, nullptr},  // no line of the file is that long
        {112, "1", -1, [](const Harness& h) { EXPECT_EQ(h.panel.slip().windowState(), 0); }},
        {112, "0", -1, [](const Harness& h) { EXPECT_EQ(h.panel.slip().windowState(), 0); }},
        {113, "", -1, [](const Harness& h) { EXPECT_EQ(h.panel.slip().ruledLineColour(), kDefaultRuledLineColour); }},
        {113, "16777216", 7, nullptr},
        {127, "", -1, [](const Harness& h) { EXPECT_EQ(h.slip.slipZei(0), QStringLiteral("10")); }},
        // A rate line its box cleans to nothing keeps the default rate, never a rate of none.
        {127, "\r", -1, [](const Harness& h) {
             EXPECT_EQ(h.slip.slipZei(0), QStringLiteral("10"));
             EXPECT_EQ(h.slip.textdZei(0), QStringLiteral("10"));
         }},
        {128, "　", -1, [](const Harness& h) { EXPECT_EQ(h.slip.slipZei(1), QStringLiteral("8")); }},
        {98, "3", 4, nullptr},
        {100, "1", -1, [](const Harness& h) { EXPECT_EQ(h.slip.taxMode(), SlipDocument::InnerTax); }},
        {100, "0", -1, [](const Harness& h) { EXPECT_EQ(h.slip.taxMode(), SlipDocument::OuterTax); }},
        {100, "2", 4, nullptr},
        {100, "-1", 4, nullptr},
        {103, "0.5", -1, [](const Harness& h) { EXPECT_EQ(h.panel.products().check1(), 0); }},  // halves to even
        {107, "1.5", -1, [](const Harness& h) { EXPECT_EQ(h.panel.invoice().checkDnoL(), 2); }},
        {118, "4", 8, nullptr},
        {119, "", -1, [](const Harness& h) {
             EXPECT_EQ(h.panel.slip().textDenName(), QString());
             EXPECT_EQ(h.ctx.slipTitles, fixedSlipTitles());
         }},
        {119, "<BR>見積書<BR><BR>注文書<BR>", -1, [](const Harness& h) {
             // Empty parts before, between and after the <BR> marks are dropped.
             EXPECT_EQ(h.ctx.slipTitles, fixedSlipTitles() << QStringLiteral("見積書") << QStringLiteral("注文書"));
         }},
    };
    // Each case starts from a fresh copy of full.ini with one 1-based line replaced. It runs in
    // its own temporary folder and harness, so no case sees another's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " \"" << c.text.toStdString() << "\"");
        QStringList lines = full;
        lines[c.line - 1] = c.text;
        QTemporaryDir dir;
        Harness h(dir.path());
        const SettingsReadResult r = ReadSettings(writeLines(dir.path(), lines), h.binding);
        if (c.errorStage < 0) {
            EXPECT_TRUE(r.complete);
            EXPECT_TRUE(h.prompter.prompts().isEmpty()) << h.promptTexts().join(u'|').toStdString();
        } else {
            EXPECT_FALSE(r.complete);
            // The prompt list must hold exactly one message, the reset text for that stage.
            EXPECT_EQ(h.promptTexts(), QStringList{settingsResetMessage(c.errorStage)});
        }
        if (c.check)
            c.check(h);
    }
}

TEST(SettingsFile, LegacyProductNamesAreMadeFileSafeAndStayInTheRegister)
{
    Sandbox box;
    const QString root = box.driveRoot();
    makeSmallRegister(root);
    const QString reg = productRegisterFolder(root);
    QStringList lines = fixtureLines(QStringLiteral("full.ini"));
    // Names are made file-safe: ASCII letters and signs become full-width and #$%& is removed. A
    // control character skips the pair, leaving the empty product. An empty name keeps the bare
    // number as the file name.
    struct Pair {
        int k;
        QString name, price;
        QString file;  // empty: skipped, the empty product stays
    } pairs[] = {
        {5, "りんご", "120", "005りんご"},
        {6, "a/b", "80", "006ａ／ｂ"},
        {7, "み#$%&かん", " 98", "007みかん"},
        {8, "../../escape", "1", "008．．／．．／ｅｓｃａｐｅ"},
        {9, QStringLiteral("bad") + QChar(0x01), "5", ""},
        {10, "", "300", "010"},
    };
    for (const Pair& p : pairs) {
        lines[14 + 2 * p.k] = p.name;
        lines[15 + 2 * p.k] = p.price;
    }
    Harness h(root);
    const SettingsReadResult r = ReadSettings(writeLines(box.root(), lines), h.binding);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(h.prompter.prompts().isEmpty()) << h.promptTexts().join(u'|').toStdString();
    QStringList written;
    for (const Pair& p : pairs) {
        const QString number = QStringLiteral("%1").arg(p.k, 3, 10, QLatin1Char('0'));
        if (p.file.isEmpty()) {
            EXPECT_EQ(readAll(QDir(reg).filePath(number)), QByteArray("\r\n\r\n\r\n\r\n\r\n")) << number.toStdString();
            continue;
        }
        written << p.file;
        // The file's first line is the price exactly as given, leading space included, followed by
        // four empty lines.
        EXPECT_EQ(readAll(QDir(reg).filePath(p.file)), (p.price + QStringLiteral("\r\n\r\n\r\n\r\n\r\n")).toUtf8())
            << p.file.toStdString();
        if (p.file != number) {
            // A renamed product leaves no numbered file behind.
            EXPECT_FALSE(QFileInfo::exists(QDir(reg).filePath(number))) << number.toStdString();
        }
    }
    EXPECT_EQ(r.legacyProducts, written);
    EXPECT_EQ(registerFileCount(root), kSmallRegister);
    // The ../ in a name does not climb out of the register: no escape file appears at the root.
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("escape"))));

    // Without a register to write into, the product cannot be kept: an error of stage 3.
    QTemporaryDir empty;
    Harness noRegister(empty.path());
    const SettingsReadResult failed = ReadSettings(writeLines(empty.path(), lines), noRegister.binding);
    EXPECT_EQ(failed.stage, 3);
    EXPECT_EQ(noRegister.promptTexts(), QStringList{settingsResetMessage(3)});
    // Lines before the failing stage are still applied.
    EXPECT_EQ(noRegister.slip.text(SlipField::Text1, 8), QStringLiteral("株式会社コバル"));
}

TEST(SettingsFile, ASealPictureThatCannotBeLoadedIsReportedWithStageNine)
{
    QTemporaryDir dir;
    Harness h(dir.path());
    // Making the seal load fail turns an otherwise complete read into a stage 9 error.
    h.sealLoadSucceeds = false;
    const SettingsReadResult r = ReadSettings(testData(QStringLiteral("settings/full.ini")), h.binding);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(h.promptTexts(), QStringList{settingsResetMessage(9)});
    EXPECT_EQ(h.slip.textdZei(0), QStringLiteral("12"));  // everything before stays
}

TEST(SettingsFile, GreyedCheckBoxesAreWrittenBackGreyed)
{
    QStringList lines = fixtureLines(QStringLiteral("full.ini"));
    // The value 2 is the greyed state of the check box on each of these lines.
    for (int line : {98, 103, 107, 108, 111, 123, 124, 125, 126})
        lines[line - 1] = QStringLiteral("2");
    lines[100 - 1] = QStringLiteral("1");  // a change of CheckNotZei, greyed or not, selects inner tax
    QTemporaryDir dir;
    Harness h(dir.path());
    const QString path = writeLines(dir.path(), lines);
    EXPECT_TRUE(ReadSettings(path, h.binding).complete);
    EXPECT_TRUE(h.prompter.prompts().isEmpty()) << h.promptTexts().join(u'|').toStdString();
    // Greyed counts as not checked for what the boxes do.
    EXPECT_FALSE(h.panel.slip().checkGNo());
    EXPECT_FALSE(h.slip.notZei());
    EXPECT_FALSE(h.slip.notRTax());
    EXPECT_FALSE(h.slip.menzeiKeika());

    const QString again = QDir(dir.path()).filePath(QStringLiteral("again.ini"));
    ASSERT_TRUE(WriteSettings(again, h.binding));
    // The greyed 2 must come back out unchanged on every one of those lines.
    expectSameLines(fileLines(again), lines);
}

// ---- Failing writes ------------------------------------------------------------------------------

TEST(SettingsFile, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rapo7.ini"));
    ASSERT_TRUE(writeAll(path, "old settings\r\n"));

    Harness h(dir.path());
    int sealSaves = 0;
    // Counts seal saves, which happen once even though the settings write fails.
    h.binding.saveSealPicture = [&] { ++sealSaves; };
    // The emoji has no CP932 encoding, so the writer refuses the message and names both the field
    // and the character.
    h.slip.setText(SlipField::TextMss, QStringLiteral("ありがとう😀"));
    EXPECT_FALSE(WriteSettings(path, h.binding));
    ASSERT_EQ(h.prompter.prompts().size(), 1);
    const Prompt& p = h.prompter.prompts().first();
    EXPECT_EQ(p.text, QStringLiteral("設定ファイルを保存できませんでした\n") + QDir::toNativeSeparators(path)
                          + QStringLiteral("\n「メッセージ TextMss」に保存できない文字「😀」があります"));
    EXPECT_EQ(p.icon, PromptIcon::Exclamation);
    EXPECT_EQ(p.title, mainCaption());
    // The old file's bytes survive the refused write.
    EXPECT_EQ(readAll(path), QByteArray("old settings\r\n"));
    EXPECT_EQ(sealSaves, 1);

    // A folder that does not exist: the file system's reason is shown.
    h.prompter.clear();
    // Clearing the prompter and the message leaves the missing folder as the only cause of the
    // second failure.
    h.slip.setText(SlipField::TextMss, QString());
    const QString nowhere = QDir(dir.path()).filePath(QStringLiteral("missing/rapo7.ini"));
    EXPECT_FALSE(WriteSettings(nowhere, h.binding));
    ASSERT_EQ(h.prompter.prompts().size(), 1);
    EXPECT_TRUE(h.prompter.prompts().first().text.startsWith(QStringLiteral("設定ファイルを保存できませんでした\n")
                                                             + QDir::toNativeSeparators(nowhere) + u'\n'));
}

// ---- Window state ----------------------------------------------------------------------------------

TEST(SettingsFile, WindowStateOpensNormalAfterMinimisedAndMaximisedAfterMaximised)
{
    // Minimised, alone or together with maximised, writes 1 and reopens normal. Only a maximised
    // window without minimised writes 2 and reopens maximised.
    struct Case {
        Qt::WindowStates closedIn;
        int setting;
        Qt::WindowState opensIn;
    } cases[] = {
        {Qt::WindowNoState, 0, Qt::WindowNoState},
        {Qt::WindowMinimized, 1, Qt::WindowNoState},
        {Qt::WindowMinimized | Qt::WindowMaximized, 1, Qt::WindowNoState},
        {Qt::WindowMaximized, 2, Qt::WindowMaximized},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Harness a(dir.path());
        a.binding.windowState = [&] { return windowStateSetting(c.closedIn); };
        const QString path = QDir(dir.path()).filePath(QStringLiteral("rapo7.ini"));
        ASSERT_TRUE(WriteSettings(path, a.binding));
        EXPECT_EQ(fileLines(path).value(111), QString::number(c.setting));
        Harness b(dir.path());
        ReadSettings(path, b.binding);
        EXPECT_EQ(windowStateToRestore(b.panel.slip().windowState()), c.opensIn) << c.setting;
    }
}

// ---- Start-up and shutdown -------------------------------------------------------------------------

TEST(SettingsFile, StartUpReadsTheFileAndSideFilesAndShutdownWritesItBack)
{
    Sandbox box;
    QDir().mkpath(box.dataFolder());
    makeSmallRegister(box.driveRoot());  // start-up then leaves the register alone
    const QByteArray fullBytes = readAll(testData(QStringLiteral("settings/full.ini")));
    ASSERT_TRUE(writeAll(QDir(box.dataFolder()).filePath(QStringLiteral("rapo7.ini")), fullBytes));
    ASSERT_TRUE(writeAll(QDir(box.driveRoot()).filePath(QStringLiteral("rapolbl.txt")),
                         readAll(testData(QStringLiteral("settings/rapolbl.txt")))));
    // An empty font file is still present for start-up to find.
    ASSERT_TRUE(writeAll(QDir(box.driveRoot()).filePath(QStringLiteral("rapofont.txt")), QByteArray()));

    ScriptedPrompter prompter;
    SlipDocument slip(&prompter);
    ProgramSettings panel;
    panel.exchange().setComboAdd4Items({QStringLiteral("なし"), QStringLiteral("部署名"), QStringLiteral("電話番号")});
    ScreenFonts fonts;
    StartupContext ctx({}, &slip);
    QStringList shownTitles;
    ctx.slipTitlesChanged = [&](const QStringList& titles) { shownTitles = titles; };
    SettingsBinding binding;
    binding.panel = &panel;
    binding.prompter = &prompter;
    StartupStepList steps;
    // Start-up runs the plugged settings steps. The binding gets only the panel and the prompter,
    // and the slip is supplied through the context.
    plugSettingsSteps(steps, binding, &fonts);
    ctx.run(steps);

    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(slip.text(SlipField::Text1, 8), QStringLiteral("株式会社コバル"));
    EXPECT_EQ(slip.layout(), SlipDocument::FullSheet28);
    EXPECT_EQ(slip.slipZei(0), QStringLiteral("12"));
    EXPECT_EQ(ctx.ecoLineColour, 32768);
    EXPECT_EQ(shownTitles, fixedSlipTitles() << QStringLiteral("見積書") << QStringLiteral("納品書(控)"));
    EXPECT_EQ(panel.slip().amountPrefix(), QStringLiteral("￥"));
    EXPECT_EQ(slip.text(SlipField::LabelQ, 0), QStringLiteral("品名"));
    EXPECT_TRUE(fonts.switched());

    // The label file and the fonts are not part of the settings file: what was read goes back
    // unchanged. Then the window closed minimised.
    ShutdownStepList down;
    binding.windowState = [] { return 1; };
    plugSettingsShutdown(down, binding);
    ctx.shutdown(down);
    const QString written = QDir(box.dataFolder()).filePath(QStringLiteral("rapo7.ini"));
    QStringList expected = readCp932Lines(testData(QStringLiteral("settings/full.ini"))).lines;
    expected[111] = QStringLiteral("1");
    expectSameLines(fileLines(written), expected);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST(SettingsFile, AFullDiskAtShutdownKeepsTheOldFileAndSaysSo)
{
    ksrapo::test::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    Sandbox box;
    // The settings path follows this variable when ctx.run() resolves it. The assert below
    // confirms it lands on the small disk.
    qputenv("KSRAPO_APPDATA", QFile::encodeName(disk.path()));  // the sandbox puts it back
    makeSmallRegister(box.driveRoot());
    ScriptedPrompter prompter;
    SlipDocument slip(&prompter);
    ProgramSettings panel;
    StartupContext ctx({}, &slip);
    SettingsBinding binding;
    binding.panel = &panel;
    binding.prompter = &prompter;
    ctx.run();
    ASSERT_TRUE(ctx.settingsPath.startsWith(disk.path()));
    const QByteArray old = readAll(testData(QStringLiteral("settings/full.ini")));
    // The old file is written before the disk is filled, so only the shutdown write runs out of
    // space.
    ASSERT_TRUE(writeAll(ctx.settingsPath, old));
    ASSERT_TRUE(disk.fill());

    // A changed message gives the shutdown write something new to save.
    slip.setText(SlipField::TextMss, QStringLiteral("閉じる前に変えたメッセージ"));
    ShutdownStepList down;
    plugSettingsShutdown(down, binding);
    ctx.shutdown(down);
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& p = prompter.prompts().first();
    EXPECT_TRUE(p.text.startsWith(QStringLiteral("設定ファイルを保存できませんでした\n"))) << p.text.toStdString();
    EXPECT_TRUE(p.text.contains(QStringLiteral("ディスクがいっぱいの可能性があります"))) << p.text.toStdString();
    EXPECT_EQ(p.icon, PromptIcon::Exclamation);
    // The old file is kept byte for byte after the failed write.
    EXPECT_EQ(readAll(ctx.settingsPath), old);
}

} // namespace
