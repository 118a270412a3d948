// The companion commands and take-overs of the controller, with a scripted prompter, a
// recording launcher and a recording print surface.
#include "common/TextFile.h"
#include "exchange/ExchangeController.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"
#include "exchange/ExchangeSettings.h"
#include "printing/ComplianceSettings.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "startup/Startup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::exchange;
using F = SlipField;

namespace {

// Each test builds a fresh fixture: sandbox folders, and a controller wired to the scripted
// prompter, the recording launcher and window hooks that record into the fields below instead of
// touching a window.
class Exchange : public ::testing::Test {
protected:
    // By the time this body runs, the members are already built, so SlipFiles has been given the
    // slip folder path before the folder exists; the two mkpath calls come first so that every
    // test starts with both folders present.
    Exchange()
    {
        QDir().mkpath(box.dataFolder());
        QDir().mkpath(slipFolder());
        // Several tests change exchangeSettings and compliance after this call and expect the
        // controller to act on the new values.
        exchange.setSources(context, exchangeSettings, compliance, &files);
        exchange.setPrompter(&prompter);
        exchange.setLauncher(&launcher);
        ExchangeController::WindowHooks hooks;
        // Each hook only records or counts, so a test can check what the controller asked the
        // window to do without any window.
        hooks.focusField = [this](SlipFieldRef r) { focused << r; };
        hooks.enterContinuousPrintMode = [this](const AddressGroup&) { ++continuousModeEntered; };
        hooks.endProgram = [this] { ++programEnded; };
        // Draws the current slip with the fixture's settings; the empty-group test swaps this hook
        // for one that also breaks the slip folder.
        hooks.printSlip = [this](PrintSurface& surface) { PrintSlip(surface, doc, settings); };
        // The preview renderer runs first into previewed and then the print renderer into printed,
        // and true reports the job as done, so both surfaces hold the same run and can be compared
        // call for call.
        hooks.runPrintJob = [this](const ExchangeController::SlipRenderer& print,
                                   const ExchangeController::SlipRenderer& preview, const QString&) {
            preview(previewed);
            print(printed);
            return true;
        };
        exchange.setWindowHooks(hooks);
    }

    // The same path is given to SlipFiles at construction, so savedSlips() sees exactly what the
    // controller saved.
    QString slipFolder() const { return box.root() + QStringLiteral("/slips"); }
    QString dataPath(const QString& name) const { return box.dataFolder() + u'/' + name; }
    // ASSERT_TRUE inside a void helper only returns from the helper on failure; the calling test
    // keeps running.
    void writeData(const QString& name, const QStringList& lines) { ASSERT_TRUE(writeCp932Lines(dataPath(name), lines).ok); }
    void installCompanion(const QString& baseName)
    {
        // A one-line script is enough, since the launcher only records requests; the companion
        // just has to exist in the program folder.
        ASSERT_TRUE(test::writeAll(box.programFolder() + u'/' + baseName, "#!/bin/sh\n"));
    }
    // The customer block is rows 0 to 4 of Text1, five rows in all; the tests treat row 0 as the
    // postal code, row 1 as the address and row 3 as the addressee's name.
    QStringList customerBlock() const
    {
        QStringList block;
        for (int k = 0; k <= 4; ++k)
            block << doc.text(F::Text1, k);
        return block;
    }
    // The address book's hand-over for a group: mode, group number, a customer and "[TextEnd]".
    void writeHandOver(int mode, const QString& group, const QString& honorific = {})
    {
        QStringList lines{QString::number(mode), group, QStringLiteral("100-0001"), QStringLiteral("東京都"), QString(),
                          QString(), QStringLiteral("代表者"), QString(), QStringLiteral("03-1111-2222")};
        // Pads with empty lines so the end tag always sits at index 22, whatever was written above
        // it.
        while (lines.size() < 22)
            lines << QString();
        lines << kTextEndTag;
        // The default {} is a null QString, so by default nothing follows the tag; an empty but
        // non-null honorific would still add an empty line.
        if (!honorific.isNull())
            lines << honorific;
        writeData(kTransferFormFile, lines);
        // An empty version file for version 28; the version tests remove it again to get the
        // version and missing-companion messages.
        writeData(addressBookVersionFile(28), {});
    }
    // For example, n = 5 gives the driveRoot followed by /Add_Data/Gro5.
    QString groupFolderPath(int n) const { return box.driveRoot() + QStringLiteral("/Add_Data/Gro") + QString::number(n); }
    // An entry file of a group: postal code, address, name and telephone.
    void writeEntry(int group, const QString& name, const QString& customer)
    {
        QDir().mkpath(groupFolderPath(group));
        // Seven lines: postal code, address, two blanks, the customer name at index 4, a blank and
        // the telephone number.
        ASSERT_TRUE(writeCp932Lines(groupFolderPath(group) + u'/' + name,
                                    {QStringLiteral("530-0001"), QStringLiteral("大阪市北区"), QString(), QString(), customer,
                                     QString(), QStringLiteral("06-0000-0000")})
                        .ok);
    }
    // Sorted by name, so a list of saved slips compares equal regardless of the order the files
    // were made in.
    QStringList savedSlips() const { return QDir(slipFolder()).entryList(QDir::Files, QDir::Name); }
    // The addressees in the order their slips were printed (a slip's copies count once).
    static QStringList printedCustomers(const RecordingPrintSurface& surface)
    {
        QStringList names;
        // A name is added only when it differs from the last one added, so repeated text calls for
        // one slip count once; a name that comes back after another name is added again.
        for (const RecordedCall& c : surface.calls()) {
            if (c.op != RecordedCall::Op::Text)
                continue;
            // Only these three addressees are recognised; any other text call is ignored.
            for (const char16_t* name : {u"佐藤商店", u"鈴木商店", u"田中商店"}) {
                const QString n = QString::fromUtf16(name);
                if (c.text.startsWith(n) && (names.isEmpty() || names.last() != n))
                    names << n;
            }
        }
        return names;
    }

    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    SlipSettings settings;
    ExchangeSettings exchangeSettings;
    ComplianceSettings compliance;
    StartupContext context;
    SlipFiles files{doc, &prompter, slipFolder()};
    RecordingLauncher launcher;
    ExchangeController exchange{doc};
    QList<SlipFieldRef> focused;
    int continuousModeEntered = 0;
    int programEnded = 0;
    RecordingPrintSurface previewed;
    RecordingPrintSurface printed;
};

// None of the four companions is installed, so each command asks once; Yes opens the home page as
// an associated open, and No opens nothing.
TEST_F(Exchange, MissingCompanionsOfferTheHomePage)
{
    const struct {
        std::function<void()> command;
        QString name;
        QString title;
        PromptIcon icon;
    } cases[] = {
        {[this] { exchange.handSlipToTransferForm(); }, QStringLiteral("ゼフト"), mainCaption(), PromptIcon::None},
        {[this] { exchange.handSlipToBookkeeping(); }, QStringLiteral("ビネト"), mainCaption(), PromptIcon::None},
        {[this] { exchange.sendCustomerToAddressBook(); }, QStringLiteral("モルカ"), QStringLiteral("[Kobaluアプリ]"),
         PromptIcon::Exclamation},
        {[this] { exchange.searchPostalCode(CommandEvent{1, 0}); }, QStringLiteral("タピエ"), QStringLiteral("[Kobaluアプリ]"),
         PromptIcon::Exclamation},
    };
    // Prompter and launcher are cleared before each run, so the counts below belong to one command
    // only.
    for (const auto& c : cases) {
        prompter.clear();
        launcher.clear();
        // The answer is queued before the command, and the scripted prompter returns it to the
        // next prompt.
        prompter.queue(PromptAnswer::Yes);
        c.command();
        ASSERT_EQ(prompter.prompts().size(), 1) << c.name.toStdString();
        const Prompt& p = prompter.prompts().first();
        EXPECT_EQ(p.text, c.name + QStringLiteral("Ver28 がインストールされていません\nKobaluホームページからダウンロードしていただけます\n"
                                                  "Kobaluホームページへアクセスしますか？"));
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.icon, c.icon);
        EXPECT_EQ(p.buttons, PromptButtons::YesNo);
        ASSERT_EQ(launcher.requests().size(), 1);
        EXPECT_EQ(launcher.requests().first().kind, LaunchKind::AssociatedOpen);
        EXPECT_EQ(launcher.requests().first().target, ExchangeController::homePageAddress());

        // No: nothing is opened.
        prompter.clear();
        launcher.clear();
        prompter.queue(PromptAnswer::No);
        c.command();
        EXPECT_TRUE(launcher.requests().isEmpty());
    }
    // The exchange files were written all the same.
    for (const QString& file : {kTransferFormFile, kBookkeepingFile, kAddressBookFile})
        EXPECT_TRUE(QFileInfo::exists(dataPath(file))) << file.toStdString();
}

// With all four companions installed, no prompt appears, and each command leads to exactly one
// launch with fixed arguments, in call order.
TEST_F(Exchange, InstalledCompanionsAreStartedWithTheirArguments)
{
    for (const char* base : {"kszefu", "ksbine", "ksmoru", "kstapi"})
        installCompanion(QString::fromLatin1(base));
    // The postal code holds shell characters so the expected request can show it passed whole,
    // inside the caption argument after ">>>".
    doc.setText(F::Text1, 0, QStringLiteral("100 0001; rm -rf ~"));
    exchange.handSlipToTransferForm();
    exchange.handSlipToBookkeeping();
    exchange.sendCustomerToAddressBook();
    exchange.searchPostalCode(CommandEvent{1, 0});
    // Event 2 is expected to pass only the caption, without the postal code that event 1 appends.
    exchange.searchPostalCode(CommandEvent{2, 0});
    EXPECT_TRUE(prompter.prompts().isEmpty());
    const QString folder = box.programFolder() + u'/';
    const QList<LaunchRequest> expected = {
        {LaunchKind::Program, folder + QStringLiteral("kszefu"), {QStringLiteral("kapp5a")}, LaunchWindow::Normal},
        {LaunchKind::Program, folder + QStringLiteral("ksbine"), {}, LaunchWindow::Normal},
        {LaunchKind::Program, folder + QStringLiteral("ksmoru"), {QStringLiteral("kapp5")}, LaunchWindow::Normal},
        // The typed postal code stays one argument, never a command.
        {LaunchKind::Program, folder + QStringLiteral("kstapi"),
         {mainCaption() + QStringLiteral(">>>100 0001; rm -rf ~")}, LaunchWindow::Normal},
        {LaunchKind::Program, folder + QStringLiteral("kstapi"), {mainCaption()}, LaunchWindow::Normal},
    };
    EXPECT_EQ(launcher.requests(), expected);
    // The search puts the focus into the postal code first.
    ASSERT_FALSE(focused.isEmpty());
    EXPECT_EQ(focused.first(), (SlipFieldRef{F::Text1, 0}));
}

// Each case gives the current address, the ask flag, the queued answer, whether a prompt is
// expected and the address afterwards. A prompt appears only when asking is on and the current
// address begins with the result but is longer; a different, equal or empty address is replaced
// without asking.
TEST_F(Exchange, PostalCodeTakeOverAsksBeforeReplacingAnAddressItWouldShorten)
{
    const struct {
        QString current;
        bool ask;
        PromptAnswer answer;
        bool asked;
        QString after;
    } cases[] = {
        {QStringLiteral("東京都千代田区1-2-3"), true, PromptAnswer::No, true, QStringLiteral("東京都千代田区1-2-3")},
        {QStringLiteral("東京都千代田区1-2-3"), true, PromptAnswer::Yes, true, QStringLiteral("東京都千代田区")},
        {QStringLiteral("東京都千代田区1-2-3"), false, PromptAnswer::No, false, QStringLiteral("東京都千代田区")},
        {QStringLiteral("大阪府"), true, PromptAnswer::No, false, QStringLiteral("東京都千代田区")},
        {QStringLiteral("東京都千代田区"), true, PromptAnswer::No, false, QStringLiteral("東京都千代田区")},
        {QString(), true, PromptAnswer::No, false, QStringLiteral("東京都千代田区")},
    };
    // The result file has two lines, postal code then address.
    writeData(kPostalResultFile, {QStringLiteral("100-0001"), QStringLiteral("東京都千代田区")});
    for (const auto& c : cases) {
        prompter.clear();
        focused.clear();
        // Row 0 is emptied each time to show that the postal code is written whatever the answer
        // is.
        doc.setText(F::Text1, 0, QString());
        doc.setText(F::Text1, 1, c.current);
        prompter.queue(c.answer);
        exchange.takeOverPostalCode(c.ask);
        EXPECT_EQ(doc.text(F::Text1, 0), QStringLiteral("100-0001"));
        EXPECT_EQ(doc.text(F::Text1, 1), c.after) << c.current.toStdString();
        ASSERT_EQ(prompter.prompts().size(), c.asked ? 1 : 0) << c.current.toStdString();
        if (c.asked) {
            const Prompt& p = prompter.prompts().first();
            // The prompt names the old address and the new one, and defaults to No.
            EXPECT_EQ(p.text, QStringLiteral("すでに住所が入力されています\n\n東京都千代田区1-2-3\n を\n東京都千代田区\n に置き換えますか？"));
            EXPECT_EQ(p.title, QStringLiteral("タピエ検索-住所自動入力機能"));
            EXPECT_EQ(p.defaultAnswer, PromptAnswer::No);
        }
        // Exactly one focus change, to the address row, whether the address was replaced or kept.
        EXPECT_EQ(focused, (QList<SlipFieldRef>{{F::Text1, 1}}));
    }

    // No result, or an empty postal code: nothing happens.
    doc.setText(F::Text1, 0, QStringLiteral("999"));
    // A result whose postal code is empty, then, after the removal, no result file at all: both
    // times row 0 keeps "999".
    writeData(kPostalResultFile, {QString(), QStringLiteral("どこか")});
    exchange.takeOverPostalCode(true);
    QFile::remove(dataPath(kPostalResultFile));
    exchange.takeOverPostalCode(true);
    EXPECT_EQ(doc.text(F::Text1, 0), QStringLiteral("999"));
}

// Mode 0 with group "0" takes one customer. With the bottom-line choice set to its item 1, row 4
// is expected to hold the telephone number.
TEST_F(Exchange, OneCustomerFromTheAddressBook)
{
    exchangeSettings.setComboAdd4Items({QStringLiteral("なし"), QStringLiteral("電話番号")});
    exchangeSettings.setComboAdd4(1);
    writeHandOver(0, QStringLiteral("0"), QStringLiteral("-"));
    doc.setText(F::ComboKeisyou, QStringLiteral("様"));
    exchange.importAddressBookData();
    EXPECT_EQ(customerBlock(), (QStringList{QStringLiteral("100-0001"), QStringLiteral("東京都"), QString(),
                                            QStringLiteral("代表者"), QStringLiteral("03-1111-2222")}));
    // The "-" after the end tag clears the honorific, even though it held 様 before.
    EXPECT_EQ(doc.text(F::ComboKeisyou), QString());
    EXPECT_EQ(continuousModeEntered, 0);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// The companion is installed but its version file is removed: the version message appears, Yes
// opens the home page once, the end-program hook runs once and no customer is taken.
TEST_F(Exchange, AnotherAddressBookVersionEndsTheProgram)
{
    installCompanion(QStringLiteral("ksmoru"));
    writeHandOver(0, QStringLiteral("0"));
    QFile::remove(dataPath(addressBookVersionFile(28)));
    prompter.queue(PromptAnswer::Yes);
    exchange.importAddressBookData();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text,
              QStringLiteral("モルカのバージョンが違います\nモルカ Ver28 をインストールする必要があります\n"
                             "Kobaluホームページへアクセスしますか？"));
    EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("Kobalu"));
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Information);
    EXPECT_EQ(launcher.requests().size(), 1);
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(doc.text(F::Text1, 3), QString());
}

// No address book at all (neither its program nor its version file): the message of a
// missing companion, not the one of another version, and the program goes on.
TEST_F(Exchange, NoAddressBookIsSaidToBeMissingAndEndsNothing)
{
    // Neither the ksmoru script nor the version file exists here, unlike the test above.
    writeHandOver(0, QStringLiteral("0"));
    QFile::remove(dataPath(addressBookVersionFile(28)));
    prompter.queue(PromptAnswer::No);
    exchange.importAddressBookData();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, ExchangeController::missingCompanionText(companions::addressBook()));
    EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("[Kobaluアプリ]"));
    EXPECT_TRUE(launcher.requests().isEmpty());
    EXPECT_EQ(programEnded, 0);
    EXPECT_EQ(doc.text(F::Text1, 3), QString());
}

// Mode 1 with group -1 is refused with one message; no continuous mode and no customer follow.
TEST_F(Exchange, AGroupNumberThatNamesNoFolderIsRefused)
{
    writeHandOver(1, QStringLiteral("-1"));
    exchange.importAddressBookData();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(QStringLiteral("モルカのグループ番号が正しくありません")));
    EXPECT_EQ(continuousModeEntered, 0);
    EXPECT_EQ(doc.text(F::Text1, 3), QString());
}

// Group 5 holds three entries, but only the two whose names start with ■ are taken. The customer
// block is emptied when continuous mode is entered.
TEST_F(Exchange, GroupPrintSavesAndPrintsEveryMarkedEntryOnceWithConsecutiveNumbers)
{
    writeEntry(5, QStringLiteral("■佐藤"), QStringLiteral("佐藤商店"));
    writeEntry(5, QStringLiteral("■鈴木"), QStringLiteral("鈴木商店"));
    writeEntry(5, QStringLiteral("田中"), QStringLiteral("田中商店"));
    writeHandOver(1, QStringLiteral("5"));
    exchange.importAddressBookData();
    ASSERT_EQ(continuousModeEntered, 1);
    EXPECT_EQ(exchange.group().entries, (QStringList{QStringLiteral("■佐藤"), QStringLiteral("■鈴木")}));
    EXPECT_EQ(customerBlock(), QStringList(5, QString()));  // hidden and emptied

    doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
    doc.setText(F::TextHinmei, 0, QStringLiteral("年賀はがき"));
    doc.setText(F::TextUserNo, QString());
    // TextUserNo is empty, so numbering starts at 00000001. Two slips use 1 and 2 and leave
    // 00000003, and each saved name is yymmdd_number_customer, for example 240501_00000001_佐藤商店
    // for 2024/05/01.
    exchange.printGroupSlips();

    EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.prompts().value(0).text.toStdString();
    EXPECT_EQ(savedSlips(), (QStringList{QStringLiteral("240501_00000001_佐藤商店"), QStringLiteral("240501_00000002_鈴木商店")}));
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000003"));
    // The last addressee printed stays on the slip.
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("鈴木商店"));
    EXPECT_EQ(printedCustomers(printed), (QStringList{QStringLiteral("佐藤商店"), QStringLiteral("鈴木商店")}));
    // The printed surface records exactly one Page call for the two slips.
    EXPECT_EQ(std::count_if(printed.calls().cbegin(), printed.calls().cend(),
                            [](const RecordedCall& c) { return c.op == RecordedCall::Op::Page; }),
              1);
    // The preview showed the same pages and wrote nothing.
    EXPECT_EQ(printedCustomers(previewed), printedCustomers(printed));
    EXPECT_EQ(previewed.calls().size(), printed.calls().size());
}

// One check prompt covers the whole run. No stops it before anything is printed or saved and uses
// up no slip number.
TEST_F(Exchange, GroupPrintChecksTheSlipOnceAndArchivesEverySlip)
{
    writeEntry(5, QStringLiteral("■佐藤"), QStringLiteral("佐藤商店"));
    writeEntry(5, QStringLiteral("■鈴木"), QStringLiteral("鈴木商店"));
    writeHandOver(1, QStringLiteral("5"));
    exchange.importAddressBookData();
    doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
    doc.setText(F::ComboDenpyou, QStringLiteral("納品書"));
    doc.setText(F::TextHinmei, 0, QStringLiteral("年賀はがき"));
    doc.setText(F::TextKingaku, 0, QStringLiteral("1000"));
    // The amount 1000 shows up in the archive names below.
    doc.kingakuKeyReleased(0);
    doc.setText(F::TextUserNo, QStringLiteral("00000007"));

    // The check asks once, without the customer's name (each entry brings its own); いいえ
    // goes back before anything is printed or saved.
    compliance.setCheckBeforePrint(true);
    prompter.queue(PromptAnswer::No);
    exchange.printGroupSlips();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_FALSE(prompter.prompts().first().text.contains(QStringLiteral("宛名")))
        << prompter.prompts().first().text.toStdString();
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_TRUE(savedSlips().isEmpty());

    const QString archive = box.root() + QStringLiteral("/archive");
    QDir().mkpath(archive);
    compliance.setArchiveFolder(archive);
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    // Yes prints both slips, and each gets a PDF named yyyymmdd_amount_customer_kind.pdf. Numbers
    // 00000007 and 00000008 are used, leaving 00000009.
    exchange.printGroupSlips();
    EXPECT_EQ(QDir(archive).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("20240501_1000_佐藤商店_納品書.pdf"), QStringLiteral("20240501_1000_鈴木商店_納品書.pdf")}));
    // The slip is left as the run left it.
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("鈴木商店"));
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000009"));
}

// Mode 2 prints in the order of kAddressOrderFile rather than folder order. The fourth line names
// no entry, and the order still counts 3.
TEST_F(Exchange, GroupModeTwoPrintsInTheAddressBooksOrder)
{
    writeEntry(6, QStringLiteral("■佐藤"), QStringLiteral("佐藤商店"));
    writeEntry(6, QStringLiteral("■鈴木"), QStringLiteral("鈴木商店"));
    writeEntry(6, QStringLiteral("■田中"), QStringLiteral("田中商店"));
    writeData(kAddressOrderFile, {QStringLiteral("■田中"), QStringLiteral("■佐藤"), QStringLiteral("■鈴木"),
                                  QStringLiteral("余分な行")});
    writeHandOver(2, QStringLiteral("6"));
    exchange.importAddressBookData();
    EXPECT_EQ(exchange.group().order.size(), 3);
    doc.setText(F::TextDay, QStringLiteral("2024/06/01"));
    doc.setText(F::TextUserNo, QStringLiteral("00000041"));
    // 田中商店 comes first and gets 00000041; three slips leave 00000044.
    exchange.printGroupSlips();
    EXPECT_EQ(printedCustomers(printed),
              (QStringList{QStringLiteral("田中商店"), QStringLiteral("佐藤商店"), QStringLiteral("鈴木商店")}));
    EXPECT_EQ(savedSlips().size(), 3);
    EXPECT_TRUE(savedSlips().contains(QStringLiteral("240601_00000041_田中商店")));
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000044"));
}

// Each bad order gives one message, and nothing is saved or printed. printed is never cleared in
// this loop, so it must stay empty through all three cases.
TEST_F(Exchange, AnOrderListThatWouldSkipOrRepeatAnAddresseePrintsNothing)
{
    writeEntry(7, QStringLiteral("■佐藤"), QStringLiteral("佐藤商店"));
    writeEntry(7, QStringLiteral("■鈴木"), QStringLiteral("鈴木商店"));
    const QStringList badOrders[] = {
        {QStringLiteral("■佐藤"), QStringLiteral("■佐藤")},            // one twice, one missing
        {QStringLiteral("■佐藤"), QStringLiteral("■../../etc/passwd")},  // outside the group
        {QStringLiteral("■佐藤")},                                       // too short
    };
    // The order is written again before every hand-over, so each case reads only its own list.
    for (const QStringList& order : badOrders) {
        prompter.clear();
        writeData(kAddressOrderFile, order);
        writeHandOver(2, QStringLiteral("7"));
        exchange.importAddressBookData();
        exchange.printGroupSlips();
        ASSERT_EQ(prompter.prompts().size(), 1) << order.join(u',').toStdString();
        EXPECT_TRUE(prompter.prompts().first().text.startsWith(QStringLiteral("モルカの並び順がグループの登録と合いません")));
        EXPECT_TRUE(savedSlips().isEmpty());
        EXPECT_TRUE(printed.calls().isEmpty());
    }
}

// An empty group folder gives an information message and prints nothing.
TEST_F(Exchange, AnEmptyGroupAndASlipThatCannotBeSavedStopTheRun)
{
    QDir().mkpath(groupFolderPath(8));
    writeHandOver(1, QStringLiteral("8"));
    exchange.importAddressBookData();
    exchange.printGroupSlips();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("このグループには登録がありません"));
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Information);
    EXPECT_TRUE(printed.calls().isEmpty());

    // The slip folder goes away after the first slip was printed: the second slip cannot be
    // saved, so the run stops there with a message naming its addressee, and the first is
    // neither saved nor printed again.
    prompter.clear();
    writeEntry(9, QStringLiteral("■1"), QStringLiteral("佐藤商店"));
    writeEntry(9, QStringLiteral("■2"), QStringLiteral("鈴木商店"));
    writeEntry(9, QStringLiteral("■3"), QStringLiteral("田中商店"));
    writeHandOver(1, QStringLiteral("9"));
    exchange.importAddressBookData();
    // Copies the current hooks so that focus, continuous mode and end program keep recording; only
    // print and print job are replaced.
    ExchangeController::WindowHooks hooks = exchange.windowHooks();
    // After drawing the first slip, this replaces the slip folder with a plain file, so any later
    // save into it fails.
    hooks.printSlip = [this](PrintSurface& surface) {
        PrintSlip(surface, doc, settings);
        QDir(slipFolder()).removeRecursively();
        test::writeAll(slipFolder(), "not a folder");
    };
    // No preview is rendered here; only the print renderer runs, once per job.
    hooks.runPrintJob = [this](const ExchangeController::SlipRenderer& print, const ExchangeController::SlipRenderer&,
                               const QString&) {
        print(printed);
        return true;
    };
    exchange.setWindowHooks(hooks);
    doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
    doc.setText(F::TextUserNo, QStringLiteral("00000010"));
    // 00000010 goes to 佐藤商店. Saving 鈴木商店 fails, the run stops with a message naming it and the
    // count of one, and 00000011 is left.
    exchange.printGroupSlips();
    EXPECT_EQ(printedCustomers(printed), QStringList{QStringLiteral("佐藤商店")});
    ASSERT_FALSE(prompter.prompts().isEmpty());
    EXPECT_EQ(prompter.prompts().last().text,
              QStringLiteral("鈴木商店 様の伝票を保存できませんでした\n連続印刷をここで止めます（印刷済み 1 件）"));
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000011"));
}

// The slip file has eleven values, padded to sixteen lines, then five customer lines; the order
// file has six items of five fields, two of them filled, then four trailing lines.
TEST_F(Exchange, GiftOrderFillsTheSlipAndIsConsumedOnce)
{
    QStringList slip;
    slip << QStringLiteral("お歳暮") << QStringLiteral("1") << QStringLiteral("3000") << QStringLiteral("3000") << QStringLiteral("熨斗")
         << QString() << QString() << QString() << QString() << QString() << QStringLiteral("2024/05/01");
    while (slip.size() < 16)
        slip << QString();
    slip << QStringLiteral("150-0002") << QStringLiteral("渋谷区") << QString() << QStringLiteral("高橋#$%&様方") << QString();
    writeData(kGiftSlipFile, slip);
    QStringList order;
    for (int k = 0; k < 6; ++k)
        order << (k < 2 ? QStringLiteral("品%1").arg(k + 1) : QString()) << (k < 2 ? QStringLiteral("2") : QString())
              << (k < 2 ? QStringLiteral("1000") : QString()) << (k < 2 ? QStringLiteral("2000") : QString()) << QString();
    // The last four lines are a blank line, then "1", "880" and the announced total 5200.
    order << QString() << QStringLiteral("1") << QStringLiteral("880") << QStringLiteral("5200");
    writeData(kGiftOrderFile, order);

    // Expected effect: outer tax, the date and the customer come from the slip file, the items
    // come from the order, and the shipping row is 6. The order file is used up, and the slip file
    // stays.
    exchange.importGiftOrder();
    EXPECT_EQ(doc.taxMode(), SlipDocument::OuterTax);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/05/01"));
    // The sequence #$%& in the name is expected to come out as a comma.
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("高橋,様方"));
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("品1"));
    EXPECT_EQ(doc.text(F::TextBikou, 0), QStringLiteral("熨斗"));  // from fromKV.sys, kept
    EXPECT_EQ(doc.text(F::TextHinmei, 6), QStringLiteral("送料"));
    EXPECT_EQ(doc.text(F::TextTanka, 6), QStringLiteral("800"));
    EXPECT_EQ(doc.text(F::TextKingaku, 6), QStringLiteral("800"));
    EXPECT_EQ(exchange.expectedGiftTotal(), 5200);
    EXPECT_FALSE(QFileInfo::exists(dataPath(kGiftOrderFile)));
    EXPECT_TRUE(QFileInfo::exists(dataPath(kGiftSlipFile)));
    // 4800 + 480 tax: the announced 5200 differs once, then never again.
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("5280"));
    EXPECT_EQ(exchange.takeGiftTotalMismatch(doc.text(F::LabelGoukei, 2)),
              QStringLiteral("合計金額をご確認下さい\n 伝票の合計金額 = 5200"));
    // The mismatch is reported by the first call only; the second returns an empty string.
    EXPECT_EQ(exchange.takeGiftTotalMismatch(doc.text(F::LabelGoukei, 2)), QString());

    // A second take-over has no order file: only fromKV.sys, inner tax, nothing to check.
    exchange.importGiftOrder();
    EXPECT_EQ(doc.taxMode(), SlipDocument::InnerTax);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("お歳暮"));
    EXPECT_EQ(exchange.expectedGiftTotal(), 0);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// An order file of only two lines is treated as still being written: a message appears, the file
// is kept, and the slip keeps "前の品".
TEST_F(Exchange, AGiftOrderStillBeingWrittenIsLeftAlone)
{
    writeData(kGiftSlipFile, {QStringLiteral("お歳暮")});
    writeData(kGiftOrderFile, {QStringLiteral("品1"), QStringLiteral("2")});
    doc.setText(F::TextHinmei, 0, QStringLiteral("前の品"));
    exchange.importGiftOrder();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(QStringLiteral("ギフト注文のデータを読み込めません")));
    EXPECT_TRUE(QFileInfo::exists(dataPath(kGiftOrderFile)));
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("前の品"));
}

// Of the address field file, only lines starting with * are added, after なし and 電話番号, and only the
// first ten: 2 + 10 = 12 items, and "*余り" is left out.
TEST_F(Exchange, AddressFieldNamesExtendTheBottomLineChoice)
{
    QStringList ini;
    for (int n = 1; n <= 12; ++n)
        ini << QStringLiteral("設定%1").arg(n);
    for (int n = 1; n <= 10; ++n)
        ini << QStringLiteral("*項目%1").arg(n);
    ini << QStringLiteral("*余り");
    writeData(kAddressFieldsFile, ini);
    exchangeSettings.setComboAdd4Items({QStringLiteral("なし")});
    exchange.fillAddressFieldList();
    const QStringList items = exchangeSettings.comboAdd4Items();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.at(1), QStringLiteral("電話番号"));
    EXPECT_EQ(items.at(2), QStringLiteral("項目1"));
    EXPECT_EQ(items.at(11), QStringLiteral("項目10"));
}

} // namespace
