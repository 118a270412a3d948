// Slip files: the name, the current form written line for line, the round trip, the older forms
// and the read errors.
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::readAll;
using ksrapo::test::testData;
using ksrapo::test::writeAll;
using F = SlipField;

namespace {

using ksrapo::test::cp932File;

// Reads a file back as code page 932 lines, the encoding the slip files are written in.
QStringList fileLines(const QString& path)
{
    return readCp932Lines(path).lines;
}

// Every field the file holds, as "name=value" lines, to compare two slips.
QStringList storedFields(const SlipDocument& d)
{
    QStringList out;
    // Each entry pairs the control name for the field and index with its text, so a mismatch names
    // the field.
    auto add = [&](F f, int i) { out << SlipDocument::controlName(f, i) + QLatin1Char('=') + d.text(f, i); };
    for (F f : {F::ComboDenpyou, F::TextUserNo, F::TextDay, F::ComboKeisyou, F::TextMss})
        add(f, 0);
    // Text1 runs from 0 to 10: eleven customer and supplier fields.
    for (int k = 0; k <= 10; ++k)
        add(F::Text1, k);
    for (int i = 0; i < SlipDocument::kLines; ++i)
        for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou, F::CheckZei})
            add(f, i);
    for (int r = 0; r < 3; ++r)
        for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei})
            add(f, r);
    add(F::SlipZei, 0);
    add(F::SlipZei, 1);
    // Tax mode and layout are compared as numbers in one last entry.
    out << QStringLiteral("taxMode=%1 layout=%2").arg(int(d.taxMode())).arg(d.layout());
    return out;
}

// Members are built in declaration order, so dir and doc exist before files is made from them;
// files saves into the temporary folder.
struct SlipFileTest : ::testing::Test {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    SlipFiles files{doc, &prompter, dir.path()};

    QString path(const QString& name) const { return dir.filePath(name); }

    // A slip with something in every kind of field. The totals are typed by hand, so that the
    // file shows that they are stored as shown.
    void fillSample(SlipDocument& d)
    {
        d.setText(F::TextDay, QStringLiteral("2024/01/15"));
        d.setText(F::ComboDenpyou, QStringLiteral("納品書"));
        d.setText(F::TextUserNo, QStringLiteral("12"));
        const QStringList text1 = {"100-0001", "東京都千代田区1,2", "", "山田商店", "03-1234-5678", "〒530-0001",
                                   "大阪市北区", "", "小林商会", "TEL 06", "振込先 ①銀行"};
        for (int k = 0; k <= 10; ++k)
            d.setText(F::Text1, k, text1.at(k));
        d.setLayout(SlipDocument::FullSheet28);
        d.setText(F::TextHinmei, 0, QStringLiteral("りんご"));
        d.setText(F::TextSuu, 0, QStringLiteral("10"));
        d.setText(F::TextTanka, 0, QStringLiteral("100"));
        d.setText(F::TextBikou, 0, QStringLiteral("産地,直送"));
        d.setText(F::TextHinmei, 1, QStringLiteral("牛乳"));
        d.setReducedRate(1, true);
        d.setText(F::TextSuu, 1, QStringLiteral("2"));
        d.setText(F::TextTanka, 1, QStringLiteral("200"));
        d.setText(F::TextHinmei, 27, QStringLiteral("送料～"));
        d.setText(F::TextKingaku, 27, QStringLiteral("500"));
        d.kingakuKeyReleased(27);
        // Each row is body, tax and total; the file writes each row tax first, so row 0 is stored
        // as 136, 1364, 1500.
        const char* totals[3][3] = {{"1364", "136", "1500"}, {"371", "29", "400"}, {"1735", "165", "1900"}};
        for (int r = 0; r < 3; ++r) {
            d.setText(F::LabelShoukei, r, QString::fromLatin1(totals[r][0]));
            d.setText(F::LabelZeikin, r, QString::fromLatin1(totals[r][1]));
            d.setText(F::LabelGoukei, r, QString::fromLatin1(totals[r][2]));
        }
        d.setText(F::TextMss, QStringLiteral("毎度ありがとうございます\r\nまたどうぞ"));
        d.setText(F::ComboKeisyou, QStringLiteral("御中"));
    }
};

// ---- Name ------------------------------------------------------------------------------------------

TEST_F(SlipFileTest, NameFromDateNumberAndCustomer)
{
    struct Case {
        const char* day;
        const char* number;
        const char* customer;
        const char* name;
        const char* customerAfter;
    } cases[] = {
        {"2024/01/15", "12", "山田商店", "240115_00000012_山田商店", "山田商店"},
        {"2024/01/15", "00000012", "A/B商店", "240115_00000012_Ａ／Ｂ商店", "A/B商店"},
        {"2024/01/15", "3", "山田，商店", "240115_00000003_山田、商店", "山田,商店"},
        {"", "", "", "------_00000000_-", ""},
        {"2024/01/15", "7", "C:\\x", "240115_00000007_Ｃ：￥ｘ", "C:\\x"},
    };
    // Across the cases, half-width letters, slash, colon and backslash turn full-width only in the
    // name, while a full-width comma becomes 、 in the name and half-width in the field itself;
    // empty fields give ------, 00000000 and -.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.setText(F::TextDay, QString::fromUtf8(c.day));
        doc.setText(F::TextUserNo, QString::fromUtf8(c.number));
        doc.setText(F::Text1, 3, QString::fromUtf8(c.customer));
        EXPECT_EQ(SlipFileName(doc), QString::fromUtf8(c.name));
        EXPECT_EQ(doc.text(F::Text1, 3), QString::fromUtf8(c.customerAfter));
    }
}

// ---- Writing -----------------------------------------------------------------------------------------

TEST_F(SlipFileTest, SaveWritesTheCurrentFormLineForLine)
{
    fillSample(doc);
    // SaveSlip(true) asks before writing, and this Yes lets it go on; SaveSlip(false) asks
    // nothing, as the next test checks.
    prompter.queue(PromptAnswer::Yes);
    const SaveSlipResult r = files.SaveSlip(true);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.name, QStringLiteral("240115_00000012_山田商店"));

    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& q = prompter.prompts().first();
    EXPECT_EQ(q.text, QStringLiteral("ファイル名 240115_00000012_山田商店\n          として保存します"));
    EXPECT_EQ(q.title, mainCaption());
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(q.icon, PromptIcon::None);

    // The file opens with the version tag, two lines holding 10 and 8, then Text1(0) to Text1(9);
    // each value line begins with > and a comma is stored as #$%&.
    QStringList expected = {"[Ver.20260301]", ">10", ">8",
                            ">100-0001", ">東京都千代田区1#$%&2", ">", ">山田商店", ">03-1234-5678",
                            ">〒530-0001", ">大阪市北区", ">", ">小林商会", ">TEL 06"};
    struct Block {
        int line;
        QStringList lines;
    } filled[] = {
        {0, {">りんご", ">10", ">100", ">1000", ">産地#$%&直送", ">0"}},
        {1, {">牛乳", ">2", ">200", ">400", ">", ">1"}},
        {27, {">送料～", ">", ">", ">500", ">", ">0"}},
    };
    // Each of the 28 lines is a block of six values, the last the reduced-rate flag 0 or 1,
    // followed by three empty lines: 13 + 28 × 9 = 265 lines before the tax mode.
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        QStringList block = {">", ">", ">", ">", ">", ">0"};
        for (const Block& b : filled)
            if (b.line == i)
                block = b.lines;
        expected << block << "" << "" << "";
    }
    // Then come the tax mode (" 1" for the mode fillSample leaves), the date, an empty value, the
    // slip kind, the number as typed, the totals tax first, the message with CR LF written as
    // <CRLF>, the honorific, the layout and Text1(10): 283 lines in all.
    expected << " 1" << ">2024/01/15" << ">" << ">納品書" << ">12"
             << ">136" << ">1364" << ">1500" << ">29" << ">371" << ">400" << ">165" << ">1735" << ">1900"
             << ">毎度ありがとうございます<CRLF>またどうぞ" << ">御中" << "-1" << ">振込先 ①銀行";
    // Checking the count first makes a wrong expectation fail here rather than in the list
    // comparison.
    ASSERT_EQ(expected.size(), kSlipFileLines);
    const QByteArray bytes = readAll(path(r.name));
    EXPECT_EQ(fileLines(path(r.name)), expected);
    // Comparing the raw bytes as well as the lines catches a wrong encoding or line break.
    EXPECT_EQ(bytes, cp932File(expected));  // code page 932 and CR LF throughout
}

TEST_F(SlipFileTest, TaxModeAndLayoutLinesAndTheAnswerNo)
{
    struct Case {
        SlipDocument::TaxMode taxMode;
        int layout;
        const char* line266;
        const char* line282;
    } cases[] = {
        {SlipDocument::InnerTax, SlipDocument::FullSheet28, " 1", "-1"},
        {SlipDocument::OuterTax, SlipDocument::HalfSheet7, " 0", " 0"},
        {SlipDocument::OuterTax, SlipDocument::ThirdSheet7, " 0", "-2"},
    };
    // Index 265 is the tax mode line and 281 the layout: InnerTax writes " 1", OuterTax " 0",
    // FullSheet28 "-1", HalfSheet7 " 0" and ThirdSheet7 "-2".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line282);
        doc.setTaxMode(c.taxMode);
        doc.setLayout(c.layout);
        const SaveSlipResult r = files.SaveSlip(false);
        ASSERT_TRUE(r.saved());
        const QStringList lines = fileLines(path(r.name));
        ASSERT_EQ(lines.size(), kSlipFileLines);
        EXPECT_EQ(lines.at(265), QString::fromLatin1(c.line266));
        EXPECT_EQ(lines.at(281), QString::fromLatin1(c.line282));
    }
    EXPECT_TRUE(prompter.prompts().isEmpty());  // saving before a print does not ask

    // No ends the command before anything is written.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    doc.setText(F::Text1, 3, QStringLiteral("鈴木商店"));
    prompter.queue(PromptAnswer::No);
    EXPECT_EQ(files.SaveSlip(true).status, SaveSlipResult::Declined);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SlipFileTest, ReopenGivesTheSameSlip)
{
    fillSample(doc);
    doc.setText(F::SlipZei, 0, QStringLiteral("8"));
    doc.setText(F::SlipZei, 1, QStringLiteral("5"));
    const SaveSlipResult r = files.SaveSlip(false);
    ASSERT_TRUE(r.saved());
    doc.setText(F::TextUserNo, QStringLiteral("00000012"));  // opening writes the number with 8 digits

    // A slip that differs in everything, 28 lines full, outer tax and another layout.
    ScriptedPrompter otherPrompter;
    SlipDocument other(&otherPrompter);
    other.setLayout(SlipDocument::FullSheet28);
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        other.setText(F::TextHinmei, i, QStringLiteral("古い%1").arg(i));
        other.setText(F::TextSuu, i, QStringLiteral("3"));
        other.setText(F::TextTanka, i, QStringLiteral("7"));
        // Every other line is marked, so a mark left over after the read would show in
        // storedFields.
        other.setReducedRate(i, i % 2 == 0);
    }
    other.setTaxMode(SlipDocument::OuterTax);
    other.setLayout(SlipDocument::ThirdSheet7);
    other.setText(F::TextMss, QStringLiteral("別の\r\nメッセージ"));

    int seals = 0;
    // The last argument is a step run during the read; here it counts its runs and checks that the
    // slip is still loading when it runs.
    const SlipReadResult read = readSlipFile(other, path(r.name), [&] {
        ++seals;
        EXPECT_TRUE(other.loadingSlip());  // the seal step runs before LoadingSlip is cleared
    });
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_EQ(read.form, SlipFileForm::Current);
    // The reader reaches stage 16 on the current form, as on the 2019 form; the oldest form ends
    // at 6.
    EXPECT_EQ(read.stage, 16);
    EXPECT_EQ(seals, 1);
    EXPECT_FALSE(other.loadingSlip());
    // Every stored field, with tax mode and layout, now matches the saved slip, so nothing of
    // other's earlier content is left.
    EXPECT_EQ(storedFields(other), storedFields(doc));
    EXPECT_EQ(other.text(F::TextMss), QStringLiteral("毎度ありがとうございます\r\nまたどうぞ"));
    // Rates 8 and 5 differ from the set rates 10 and 8: the reset button shows, captions red.
    EXPECT_TRUE(other.visible(F::CommanddZei));
    // Only the 8% row's caption is checked for red and for its text.
    EXPECT_EQ(other.color(F::LabelQ, 15), SlipDocument::kRed);
    EXPECT_EQ(other.text(F::LabelQ, 14), QStringLiteral("8%対象"));
    EXPECT_TRUE(otherPrompter.prompts().isEmpty());
}

TEST_F(SlipFileTest, SavingSettlesTheDateFirst)
{
    // The toolbar takes no focus: the date can still be as typed when 保存 is pressed.
    doc.setText(F::TextUserNo, QStringLiteral("3"));
    doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
    // The date a save falls back to when the typed one is no real day.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const struct {
        const char* typed;
        QString name;
    } cases[] = {
        {"20240105", QStringLiteral("240105_00000003_山田商店")},
        {"24/1/6", QStringLiteral("240106_00000003_山田商店")},
        {"2024/2/30", today + QStringLiteral("_00000003_山田商店")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // An eight-digit date and a short y/m/d both settle into a full date before the name is
        // made; 2024/2/30 is no real day, so the name takes today's date.
        doc.setText(F::TextDay, QString::fromLatin1(c.typed));
        const SaveSlipResult r = files.SaveSlip(false);
        ASSERT_TRUE(r.saved());
        // The returned name and the file on disk agree for each typed form.
        EXPECT_EQ(r.name, c.name);
        EXPECT_TRUE(QFile::exists(path(c.name)));
    }
}

TEST_F(SlipFileTest, PastedLineFeedsAndMarksOfTheSingleRateEra)
{
    doc.setText(F::TextDay, QStringLiteral("2024/01/15"));
    // Line feeds from pasting sit in an address field and in a price.
    doc.setText(F::Text1, 1, QStringLiteral("東京都\n千代田区"));
    doc.setText(F::TextTanka, 0, QStringLiteral("1000\n"));
    doc.setReducedRate(0, true);
    doc.setText(F::TextSuu, 0, QStringLiteral("1"));
    // The date moves before the two-rate era: the mark is kept on screen but not stored.
    doc.setText(F::TextDay, QStringLiteral("2019/09/30"));
    ASSERT_TRUE(doc.reducedRate(0));
    const SaveSlipResult r = files.SaveSlip(false);
    ASSERT_TRUE(r.saved());
    const QStringList lines = fileLines(path(r.name));
    // The pasted line feeds are dropped, not written as <CRLF>, which the reopened fields confirm.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("<CRLF>")));

    ScriptedPrompter otherPrompter;
    SlipDocument other(&otherPrompter);
    ASSERT_TRUE(readSlipFile(other, path(r.name), {}).ok());
    EXPECT_EQ(other.text(F::Text1, 1), QStringLiteral("東京都千代田区"));
    EXPECT_EQ(other.text(F::TextTanka, 0), QStringLiteral("1000"));
    other.setText(F::TextDay, QStringLiteral("2024/01/15"));
    // Moving the date back into the two-rate era does not restore the mark, since the file did not
    // store it.
    EXPECT_FALSE(other.reducedRate(0));
    // 1 × 1000 gives 1000, with the tax mode the slip starts in.
    EXPECT_EQ(other.text(F::LabelGoukei, 0), QStringLiteral("1000"));
}

TEST_F(SlipFileTest, StoredTotalsArriveUnchangedUntilTheNextChange)
{
    fillSample(doc);
    // A grand total that the lines, 1000 + 400 + 500 = 1900 before tax, do not give.
    doc.setText(F::LabelGoukei, 2, QStringLiteral("99999"));  // not what the lines give
    const SaveSlipResult r = files.SaveSlip(false);
    ASSERT_TRUE(r.saved());

    SlipDocument other;
    ASSERT_TRUE(readSlipFile(other, path(r.name)).ok());
    EXPECT_EQ(other.text(F::LabelGoukei, 2), QStringLiteral("99999"));
    EXPECT_EQ(other.text(F::TextKingaku, 27), QStringLiteral("500"));
    // Any edit recomputes every total from the lines, so the stored 99999 is replaced.
    other.setText(F::TextSuu, 0, QStringLiteral("11"));
    EXPECT_EQ(other.text(F::LabelGoukei, 2), QStringLiteral("2000"));  // 1100 + 400 + 500

    // With CheckNotZei on only the grand total is shown.
    SlipDocument noTax;
    // CheckNotZei is on before the read starts.
    noTax.setNotZei(true);
    ASSERT_TRUE(readSlipFile(noTax, path(r.name)).ok());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(noTax.text(F::LabelShoukei, row), QString());
        EXPECT_EQ(noTax.text(F::LabelZeikin, row), QString());
    }
    EXPECT_EQ(noTax.text(F::LabelGoukei, 0), QString());
    EXPECT_EQ(noTax.text(F::LabelGoukei, 1), QString());
    EXPECT_EQ(noTax.text(F::LabelGoukei, 2), QStringLiteral("99999"));
}

TEST_F(SlipFileTest, UnencodableCharacterRefusesTheSaveAndKeepsTheFile)
{
    struct Case {
        F field;
        int index;
        QString value;
        QString place;
        QString character;
    } cases[] = {
        {F::TextHinmei, 2, QStringLiteral("ケーキ😀"), QStringLiteral("3行目の品名"), QStringLiteral("😀")},
        {F::Text1, 3, QStringLiteral("Café山田"), QStringLiteral("納品先 名前"), QStringLiteral("é")},
        {F::TextMss, 0, QStringLiteral("価格は€で"), QStringLiteral("メッセージ"), QStringLiteral("€")},
        {F::Text1, 9, QStringLiteral("Ｘ\u00A0Ｙ"), QStringLiteral("納品元 5行目"), QStringLiteral("\u00A0")},
    };
    fillSample(doc);
    // A file already holds the name fillSample's slip gets, so a save that went ahead would
    // overwrite it.
    const QString name = SlipFileName(doc);
    const QByteArray old("old slip\r\n");
    ASSERT_TRUE(writeAll(path(name), old));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.toStdString());
        SlipDocument d;
        fillSample(d);
        d.setText(c.field, c.index, c.value);
        prompter.clear();
        SlipFiles f(d, &prompter, dir.path());
        const SaveSlipResult r = f.SaveSlip(true);
        // The save is refused before any question, whichever field holds the character.
        EXPECT_EQ(r.status, SaveSlipResult::Refused);
        ASSERT_EQ(prompter.prompts().size(), 1);  // the message, and no question before it
        const Prompt& m = prompter.prompts().first();
        EXPECT_TRUE(m.text.startsWith(c.place + QStringLiteral("に保存できない文字「") + c.character + QStringLiteral("」")))
            << m.text.toStdString();
        // The message names the field's place and the character, with the exclamation icon.
        EXPECT_EQ(m.icon, PromptIcon::Exclamation);
        EXPECT_EQ(readAll(path(name)), old);
        // The old file keeps its bytes and stays the only entry, hidden ones included, so no
        // partial or temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
}

TEST_F(SlipFileTest, FailuresToWriteAreReported)
{
    // A folder that is not there (a removed drive): reported, nothing written anywhere.
    fillSample(doc);
    // The folder path points into a subfolder that does not exist.
    SlipFiles gone(doc, &prompter, dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(gone.SaveSlip(false).status, SaveSlipResult::Failed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(
        QStringLiteral("ファイル 240115_00000012_山田商店 を保存できませんでした。")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    // No folder at all (the list not pointed anywhere yet): nothing lands beside the program.
    prompter.clear();
    // An empty folder path.
    SlipFiles nowhere(doc, &prompter, QString());
    EXPECT_EQ(nowhere.SaveSlip(false).status, SaveSlipResult::Failed);
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("240115_00000012_山田商店"))));

    // A control character (NUL included) has no place in a file name: it is left out of it.
    prompter.clear();
    // A NUL at the end of the customer name.
    doc.setText(F::Text1, 3, QStringLiteral("山田") + QChar(u'\0'));
    const SaveSlipResult withNul = files.SaveSlip(false);
    // The save goes ahead with the NUL left out of the name.
    EXPECT_EQ(withNul.status, SaveSlipResult::Saved);
    EXPECT_EQ(withNul.name, QStringLiteral("240115_00000012_山田"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{withNul.name});

    // A name longer than a file system takes: refused with a message of its own, nothing written.
    prompter.clear();
    // Ninety 商 characters are more than the file name may take.
    doc.setText(F::Text1, 3, QString(90, QChar(u'商')));
    EXPECT_EQ(files.SaveSlip(true).status, SaveSlipResult::Refused);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(QStringLiteral("納品先の名前が長すぎるため")));
    // The folder still holds only the file from the NUL case.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{withNul.name});
}

// ---- Older forms -------------------------------------------------------------------------------------

// A slip whose every field differs from those of the fixtures.
void fillOther(SlipDocument& d)
{
    // Every one of the 28 lines is filled in the full layout, so any line a read does not set
    // still shows the old text.
    d.setLayout(SlipDocument::FullSheet28);
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        d.setText(F::TextHinmei, i, QStringLiteral("前の伝票"));
        d.setText(F::TextSuu, i, QStringLiteral("1"));
        d.setText(F::TextTanka, i, QStringLiteral("9"));
    }
    d.setText(F::TextDay, QStringLiteral("2024/03/01"));
    d.setReducedRate(3, true);
    d.setReducedRate(20, true);
    // Text1(10) is set to see whether a form without it leaves it alone.
    d.setText(F::Text1, 10, QStringLiteral("前の最下行"));
    d.setText(F::TextMss, QStringLiteral("前"));
}

// Fields not given in texts must be empty; mark is CheckZei's text, "0" when the line is unmarked.
void expectLine(const SlipDocument& d, int i, const QStringList& texts, const char* mark = "0")
{
    SCOPED_TRACE(i);
    const F fields[] = {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(d.text(fields[k], i), k < texts.size() ? texts.at(k) : QString());
    EXPECT_EQ(d.text(F::CheckZei, i), QString::fromLatin1(mark));
}

void expectCustomerAndSupplier(const SlipDocument& d)
{
    // The customer and supplier that every test data file holds in Text1(0) to Text1(9).
    const QStringList text1 = {"100-0001", "東京都千代田区丸の内1-1", "丸の内ビル2F", "山田商店", "03-1234-5678",
                               "〒530-0001", "大阪市北区梅田1-2-3", "", "小林商会", "TEL 06-0000-0000"};
    for (int k = 0; k <= 9; ++k)
        EXPECT_EQ(d.text(F::Text1, k), text1.at(k)) << k;
}

TEST(SlipFileForms, OldestFormOfSevenLines)
{
    SlipDocument d;
    fillOther(d);
    // A rate set before the read, to see whether the oldest form touches it.
    d.setText(F::SlipZei, 0, QStringLiteral("9"));
    const SlipReadResult r = readSlipFile(d, testData(QStringLiteral("slips/oldest_7lines")));
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_EQ(r.form, SlipFileForm::Oldest);
    // The oldest form ends at stage 6.
    EXPECT_EQ(r.stage, 6);
    expectCustomerAndSupplier(d);
    expectLine(d, 0, {"りんご", "10", "100", "1000", "産地直送"});
    expectLine(d, 1, {"みかん", "5", "80", "400"});
    expectLine(d, 2, {"送料", "", "", "500"});
    for (int i = 3; i < SlipDocument::kLines; ++i)
        expectLine(d, i, {});  // nothing of the slip before stays hidden in lines 8 to 28
    EXPECT_EQ(d.taxMode(), SlipDocument::OuterTax);
    EXPECT_EQ(d.text(F::TextDay), QStringLiteral("2018/05/10"));
    EXPECT_EQ(d.text(F::ComboDenpyou), QStringLiteral("納品書"));
    EXPECT_EQ(d.text(F::TextUserNo), QStringLiteral("00000012"));
    EXPECT_EQ(QStringList({d.text(F::LabelZeikin, 0), d.text(F::LabelShoukei, 0), d.text(F::LabelGoukei, 0)}),
              QStringList({"0", "0", "0"}));
    for (int row : {1, 2}) {
        // 1000 + 400 + 500 = 1900 at 8% gives 152, and 2052 in all.
        EXPECT_EQ(d.text(F::LabelZeikin, row), QStringLiteral("152"));
        EXPECT_EQ(d.text(F::LabelShoukei, row), QStringLiteral("1900"));
        EXPECT_EQ(d.text(F::LabelGoukei, row), QStringLiteral("2052"));
    }
    EXPECT_EQ(d.text(F::TextMss), QStringLiteral("毎度ありがとうございます\r\nまたのご利用を"));
    EXPECT_EQ(d.text(F::ComboKeisyou), QStringLiteral("様"));  // an empty honorific line
    EXPECT_EQ(d.layout(), SlipDocument::HalfSheet7);           // an empty layout line
    // The half sheet hides index 7, the eighth line.
    EXPECT_FALSE(d.lineVisible(7));
    EXPECT_EQ(d.text(F::Text1, 10), QStringLiteral("前の最下行"));  // not in the form: kept
    EXPECT_EQ(d.slipZei(0), QStringLiteral("9"));                  // the form sets no rates
    EXPECT_FALSE(d.loadingSlip());
}

TEST(SlipFileForms, OldestFormWithContinuation)
{
    SlipDocument d;
    fillOther(d);
    // The slip starts in the half sheet, so the file must switch it.
    d.setLayout(SlipDocument::HalfSheet7);
    const SlipReadResult r = readSlipFile(d, testData(QStringLiteral("slips/oldest_28lines")));
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_EQ(r.stage, 6);
    expectCustomerAndSupplier(d);
    expectLine(d, 0, {"りんご", "10", "100", "1000", "産地直送"});
    // A comma in the name survives this form.
    expectLine(d, 7, {"A4,B5用紙", "3", "150", "450"});
    expectLine(d, 27, {"消しゴム", "1", "60", "60", "最終行"});
    expectLine(d, 20, {});
    EXPECT_EQ(d.layout(), SlipDocument::FullSheet28);  // "--ex--" wins over the stored 2
    EXPECT_TRUE(d.lineVisible(27));
    EXPECT_EQ(d.taxMode(), SlipDocument::InnerTax);
    EXPECT_EQ(d.text(F::TextUserNo), QStringLiteral("00000034"));
    EXPECT_EQ(d.text(F::ComboKeisyou), QStringLiteral("御中"));
    EXPECT_EQ(d.text(F::LabelGoukei, 2), QStringLiteral("1080"));
}

TEST(SlipFileForms, Ver20191001)
{
    SlipDocument d;
    fillOther(d);
    // Rates 8 and 5 with ApplySlipDate show the reset button before the read; the file's 10 and 8
    // hide it again.
    d.setText(F::SlipZei, 0, QStringLiteral("8"));
    d.setText(F::SlipZei, 1, QStringLiteral("5"));
    d.ApplySlipDate();
    ASSERT_TRUE(d.visible(F::CommanddZei));
    const SlipReadResult r = readSlipFile(d, testData(QStringLiteral("slips/ver20191001")));
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_EQ(r.form, SlipFileForm::Ver20191001);
    EXPECT_EQ(r.stage, 16);
    expectCustomerAndSupplier(d);
    expectLine(d, 0, {"コーヒー豆", "2", "1200", "2400"}, "1");
    expectLine(d, 1, {"ドリッパー", "1", "1500", "1500"});
    expectLine(d, 27, {});
    EXPECT_EQ(d.slipZei(0), QStringLiteral("10"));
    EXPECT_EQ(d.slipZei(1), QStringLiteral("8"));
    EXPECT_FALSE(d.visible(F::CommanddZei));  // set rates 10 and 8
    EXPECT_EQ(d.taxMode(), SlipDocument::InnerTax);
    EXPECT_EQ(d.layout(), SlipDocument::ThirdSheet7);
    EXPECT_EQ(d.text(F::TextDay), QStringLiteral("2019/12/01"));
    EXPECT_EQ(d.text(F::ComboDenpyou), QStringLiteral("納品・請求書"));
    EXPECT_EQ(d.text(F::TextUserNo), QStringLiteral("00000007"));
    EXPECT_EQ(d.text(F::LabelZeikin, 0), QStringLiteral("136"));
    EXPECT_EQ(d.text(F::LabelGoukei, 2), QStringLiteral("3900"));
    EXPECT_EQ(d.text(F::ComboKeisyou), QStringLiteral("殿"));
    // Text1(10) is read from this form.
    EXPECT_EQ(d.text(F::Text1, 10), QStringLiteral("https://example.jp"));
}

// ---- Read errors ---------------------------------------------------------------------------------------

TEST_F(SlipFileTest, BrokenFilesGiveTheStageMessage)
{
    fillSample(doc);
    const SaveSlipResult saved = files.SaveSlip(false);
    ASSERT_TRUE(saved.saved());
    const QStringList current = fileLines(path(saved.name));
    const QStringList oldest = fileLines(testData(QStringLiteral("slips/oldest_28lines")));
    const QStringList v2019 = fileLines(testData(QStringLiteral("slips/ver20191001")));

    // replaced takes a 1-based line number, as the case texts count lines.
    auto replaced = [](QStringList lines, int lineNumber, const QString& text) {
        lines[lineNumber - 1] = text;
        return lines;
    };
    struct Case {
        const char* what;
        QStringList lines;
        const char* message;
    } cases[] = {
        {"empty file", {}, "ファイル読込エラー62-1"},
        {"tag only", current.mid(0, 1), "ファイル読込エラー62-1"},
        {"ends after Text1(9)", current.mid(0, 13), "ファイル読込エラー62-12"},
        {"ends inside the blocks", current.mid(0, 100), "ファイル読込エラー62-12"},
        {"ends after the blocks", current.mid(0, 265), "ファイル読込エラー62-13"},
        {"ends after the tax mode", current.mid(0, 266), "ファイル読込エラー62-14"},
        {"lacks Text1(10)", current.mid(0, 282), "ファイル読込エラー62-14"},
        {"tax mode 2", replaced(current, 266, " 2"), "ファイル読込エラー380-13"},
        {"tax mode -1", replaced(current, 266, "-1"), "ファイル読込エラー380-13"},
        {"layout 3", replaced(current, 282, "-3"), "ファイル読込エラー380-15"},
        {"a stored file that ends after the blocks",
         readCp932Lines(testData(QStringLiteral("slips/ends_after_blocks"))).lines, "ファイル読込エラー62-13"},
        {"2019 form ends after the blocks", v2019.mid(0, 263), "ファイル読込エラー62-13"},
        {"2019 form layout 3", replaced(v2019, 280, "-3"), "ファイル読込エラー380-15"},
        {"oldest ends in Text1", oldest.mid(0, 5), "ファイル読込エラー62-1"},
        {"oldest ends in the blocks", oldest.mid(0, 30), "ファイル読込エラー62-2"},
        {"oldest ends after the tax mode", oldest.mid(0, 46), "ファイル読込エラー62-4"},
        {"oldest ends after line 57", oldest.mid(0, 57), "ファイル読込エラー62-5"},
        {"oldest ends in the continuation", oldest.mid(0, 80), "ファイル読込エラー62-6"},
        {"oldest tax mode 2", replaced(oldest, 46, " 2"), "ファイル読込エラー380-3"},
        {"oldest layout 5", replaced(replaced(oldest, 58, ">"), 56, " 5"), "ファイル読込エラー380-5"},
    };
    // Lines count from 1 in the cases: 13 header lines, blocks up to 265, tax mode at 266, layout
    // at 282. A cut file gives a 62- message with its stage, an out-of-range tax mode or layout a
    // 380- one; the 2019 form's blocks end at 263 and its layout is at 280.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("broken"));
        ASSERT_TRUE(writeAll(file, cp932File(c.lines)));
        SlipDocument d;
        ScriptedPrompter p;
        int seals = 0;
        // openSlipFile reads and shows the message through the prompter; the seal step is never
        // run for a failed read.
        const SlipReadResult r = openSlipFile(d, file, &p, [&] { ++seals; });
        // The returned message and the shown one are the same text.
        EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
        EXPECT_FALSE(d.loadingSlip());
        EXPECT_EQ(seals, 0);
        ASSERT_EQ(p.prompts().size(), 1);
        EXPECT_EQ(p.prompts().first().text, QString::fromUtf8(c.message));
        EXPECT_EQ(p.prompts().first().buttons, PromptButtons::Ok);
        EXPECT_EQ(p.prompts().first().icon, PromptIcon::None);
        EXPECT_EQ(p.prompts().first().title, mainCaption());
    }
}

TEST_F(SlipFileTest, FieldsReadBeforeAnErrorKeepTheirNewValues)
{
    fillSample(doc);
    const SaveSlipResult saved = files.SaveSlip(false);
    ASSERT_TRUE(saved.saved());
    ASSERT_TRUE(writeAll(path(QStringLiteral("short")), cp932File(fileLines(path(saved.name)).mid(0, 20))));
    SlipDocument d;
    d.setText(F::TextHinmei, 1, QStringLiteral("前"));
    EXPECT_EQ(readSlipFile(d, path(QStringLiteral("short"))).message(), QStringLiteral("ファイル読込エラー62-12"));
    EXPECT_EQ(d.text(F::Text1, 3), QStringLiteral("山田商店"));
    EXPECT_EQ(d.text(F::TextHinmei, 0), QStringLiteral("りんご"));
    EXPECT_EQ(d.text(F::TextHinmei, 1), QStringLiteral("前"));
}

TEST_F(SlipFileTest, MissingFilesFoldersAndGarbage)
{
    SlipDocument d;
    EXPECT_EQ(readSlipFile(d, path(QStringLiteral("none"))).message(), QStringLiteral("ファイル読込エラー53-"));
    EXPECT_EQ(readSlipFile(d, QString()).message(), QStringLiteral("ファイル読込エラー53-"));
    // A folder path gives a different message from a missing path.
    EXPECT_EQ(readSlipFile(d, dir.path()).message(), QStringLiteral("ファイル読込エラー75-"));
#ifdef Q_OS_UNIX
    EXPECT_EQ(readSlipFile(d, QStringLiteral("/dev/zero")).message(), QStringLiteral("ファイル読込エラー75-"));
    // A FIFO is refused at once, never waited on; a link to nothing is no file.
    ASSERT_TRUE(test::makeFifo(path(QStringLiteral("fifo"))));
    EXPECT_EQ(readSlipFile(d, path(QStringLiteral("fifo"))).message(), QStringLiteral("ファイル読込エラー75-"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
    EXPECT_EQ(readSlipFile(d, path(QStringLiteral("dangling"))).message(), QStringLiteral("ファイル読込エラー53-"));
#endif
    EXPECT_FALSE(d.loadingSlip());

    // Whatever a file holds, it opens or gives the message; nothing is left half set.
    QStringList files = {testData(QStringLiteral("slips/binary_garbage"))};
    // A fixed seed gives the same 150 files on every run.
    QRandomGenerator random(283);
    for (int n = 0; n < 150; ++n) {
        QByteArray bytes(random.bounded(4000), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(n % 3 == 0 ? 16 : 256));  // many control bytes and line feeds
        // Every fifth file starts with the current tag, so the reader gets past the tag into the
        // values.
        if (n % 5 == 0)
            bytes.prepend("[Ver.20260301]\r\n");
        const QString file = path(QStringLiteral("garbage%1").arg(n));
        ASSERT_TRUE(writeAll(file, bytes));
        files << file;
    }
    // Each file must open or fail with one of two errors, never leave the slip loading, and on
    // failure the last prompt is the message.
    for (const QString& file : files) {
        ScriptedPrompter p;
        SlipDocument g(&p);
        const SlipReadResult r = openSlipFile(g, file, &p);
        EXPECT_FALSE(g.loadingSlip());
        if (!r.ok()) {
            EXPECT_TRUE(r.error == SlipReadPastEndOfFile || r.error == SlipReadInvalidValue) << r.error;
            EXPECT_EQ(p.prompts().last().text, r.message());
        }
    }
}

TEST_F(SlipFileTest, FilesAndLinesBeyondWhatTheWriterMakesAreReadErrors)
{
    fillSample(doc);
    const SaveSlipResult saved = files.SaveSlip(false);
    ASSERT_TRUE(saved.saved());
    const QByteArray slip = readAll(path(saved.name));
    QStringList lines = fileLines(path(saved.name));
    const int messageLine = 279;  // TextMss, a value line
    ASSERT_TRUE(lines.value(messageLine).startsWith(u'>'));
    // The message line gets exactly that many bytes: > plus bytes - 1 letters.
    auto withMessageOf = [&](qsizetype bytes) {
        QStringList l = lines;
        l[messageLine] = QStringLiteral(">") + QString(bytes - 1, u'a');
        return cp932File(l);
    };
    // Lines after the form are never read, but count towards the size of the file.
    const QByteArray padding = QByteArray(kMaxTextFileBytes - slip.size() - 2, 'p') + "\r\n";
    // slip + padding is exactly kMaxTextFileBytes bytes, the p's filling all but the two bytes of
    // CR LF.
    const struct {
        const char* what;
        QByteArray bytes;
        int error;
    } cases[] = {
        {"the longest line", withMessageOf(kMaxTextLineBytes), SlipReadOk},
        {"a line one byte longer", withMessageOf(kMaxTextLineBytes + 1), SlipReadAccessError},
        {"a file of the largest size", slip + padding, SlipReadOk},
        {"one byte more", slip + padding + "p", SlipReadAccessError},
    };
    // Each limit is met exactly and then passed by one byte; one byte over is refused as an access
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeAll(path(QStringLiteral("big")), c.bytes));
        SlipDocument d;
        const SlipReadResult r = readSlipFile(d, path(QStringLiteral("big")));
        // Whatever the outcome, the slip must not be left loading.
        EXPECT_EQ(r.error, c.error) << r.message().toStdString();
        EXPECT_FALSE(d.loadingSlip());
    }
}

} // namespace
