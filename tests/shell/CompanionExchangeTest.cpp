// The companion exchange end to end: the window listens on its channel as the program does,
// fake companions (scripts in the program folder that run fake_companion) read the files the
// window wrote, write theirs and send their texts back over the channel.
#include "common/TextFile.h"
#include "exchange/ExchangeController.h"
#include "platform/CompanionChannel.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "printing/RecordingPrintSurface.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"
#include "PressButton.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// The fixture starts a window that listens on its companion channel; a sandbox holds the program
// and data folders the window and the fakes share.
class CompanionExchange : public ::testing::Test {
protected:
    // Members are built in declaration order, and box, prompter, doc, ctx and form are declared in
    // that order, so doc gets a live prompter, ctx a live doc and form a live ctx.
    CompanionExchange() : doc(&prompter), ctx({}, &doc), form(ctx)
    {
        // The channel listens under mainCaption(), the same name the fakes' send commands target,
        // so their texts reach this window.
        EXPECT_TRUE(channel.listen(mainCaption()));
        form.connectCompanionChannel(&channel);
        form.setLauncher(&launcher);
        // Startup runs, the window is shown and one event pass is made before any test presses a
        // button.
        form.runStartup();
        form.show();
        QApplication::processEvents();
        QDir().mkpath(box.dataFolder());
        // Every test starts with an empty add28L.ini in the data folder.
        EXPECT_TRUE(writeCp932Lines(dataFile(QStringLiteral("add28L.ini")), {}).ok);
    }

    QString dataFile(const QString& name) const { return box.dataFolder() + u'/' + name; }
    void installFake(const QString& baseName, const QString& role)
    {
        const QString path = box.programFolder() + u'/' + baseName;
        // The script execs the fake companion with role as its first argument and passes its own
        // arguments through. The window therefore starts it under the companion's file name,
        // baseName, in the program folder.
        ASSERT_TRUE(test::writeAll(path, "#!/bin/sh\nexec '" KSRAPO_FAKE_COMPANION "' " + role.toUtf8() + " \"$@\"\n"));
        // Owner read, write and execute only; without the execute bit the script could not be
        // started.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What the fake address book answers: add5.sys of a mode and group, the customer's name
    // made from the one it read in add5r.sys.
    void addressBookReplies(int mode, int group)
    {
        QStringList lines{QString::number(mode), QString::number(group), QStringLiteral("100-0005"),
                          QStringLiteral("東京都千代田区丸の内"), QStringLiteral("1-1"), QString(),
                          QStringLiteral("{NAME}（モルカ）"), QString(), QStringLiteral("03-5555-0000")};
        while (lines.size() < 22)
            lines << QString();
        lines << QStringLiteral("[TextEnd]") << QStringLiteral("御中");
        ASSERT_TRUE(writeCp932Lines(box.programFolder() + QStringLiteral("/moru-reply.sys"), lines).ok);
        installFake(QStringLiteral("ksmoru"), QStringLiteral("addressbook"));
    }
    // Events are pumped in 50 ms slices until done holds or the deadline (15 s by default) passes.
    // done is checked once more at the end, so a condition met on the last pass still counts.
    static bool waitUntil(const std::function<bool()>& done, int ms = 15000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    // Runs fake_companion with args while the window goes on serving its channel.
    static int runFake(const QStringList& args)
    {
        QProcess p;
        // The fake talks to this window's channel, so the wait goes through waitUntil, which keeps
        // the event loop turning; a blocking wait would leave the window deaf to it.
        p.start(QStringLiteral(KSRAPO_FAKE_COMPANION), args);
        // -1 marks a fake that could not be started.
        if (!p.waitForStarted())
            return -1;
        waitUntil([&] { return p.state() == QProcess::NotRunning; });
        return p.exitCode();
    }

    // Declared in the order the initializer list needs; channel and launcher are handed to form
    // only in the constructor body.
    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc;
    StartupContext ctx;
    test::ProgramWindow form;
    CompanionChannel channel;
    DesktopLauncher launcher;
};

TEST_F(CompanionExchange, AddressBookReadsTheCustomerAndHandsItsAddressBack)
{
    addressBookReplies(0, 0);
    // The name holds a comma; the answer below keeps the full name, comma included, with the
    // fake's suffix added.
    doc.setText(F::Text1, 3, QStringLiteral("山田,商店"));
    pressButton(form, Command::SendToAddressBook);  // returns once the address book has handled "123_1"
    // The address arrives through the channel, so the test waits for the postal code instead of
    // checking at once.
    EXPECT_TRUE(waitUntil([&] { return doc.text(F::Text1, 0) == QStringLiteral("100-0005"); }));
    EXPECT_EQ(doc.text(F::Text1, 1), QStringLiteral("東京都千代田区丸の内"));
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("山田,商店（モルカ）"));
    EXPECT_EQ(doc.text(F::ComboKeisyou), QStringLiteral("御中"));
    // On failure the first prompt's text is printed.
    EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.prompts().value(0).text.toStdString();
}

TEST_F(CompanionExchange, AnAddressBookThatNeverAnswersIsGivenUpAfterAFewSecondsAndNamed)
{
    installFake(QStringLiteral("ksmoru"), QStringLiteral("silent"));
    doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
    // The window goes on painting while it waits: its event loop turns.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // The ticker counts event-loop turns, one per 100 ms, while the press waits for an answer.
    ticker.start(100);
    QElapsedTimer waited;
    waited.start();
    pressButton(form, Command::SendToAddressBook);
    const qint64 ms = waited.elapsed();
    // On timing, more than 20 ticks means the loop kept turning for at least about 2 s of the
    // wait, and the whole press stays under 9 s.
    EXPECT_LT(ms, 9000);  // the start of the fake, then at most 5 s for its answer
    EXPECT_GT(turns, 20) << ms;
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("モルカから応答がありませんでした"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
}

TEST_F(CompanionExchange, ACompanionTextIsAKeyOfTheWindow)
{
    addressBookReplies(0, 0);
    // add5.sys is copied straight into the data folder, so no companion process answers; the send
    // commands below deliver only the key text.
    test::writeAll(dataFile(QStringLiteral("add5.sys")), test::readAll(box.programFolder() + QStringLiteral("/moru-reply.sys")));
    form.showSettingsPanel();
    // Keys the window does not act on change nothing.
    EXPECT_EQ(runFake({QStringLiteral("send"), mainCaption(), QStringLiteral("65_0")}), 0);
    // 65_0 and 123_0 leave the address empty and the settings panel open.
    EXPECT_EQ(runFake({QStringLiteral("send"), mainCaption(), QStringLiteral("123_0")}), 0);
    EXPECT_EQ(doc.text(F::Text1, 0), QString());
    EXPECT_TRUE(form.settingsPanel()->isVisible());

    // 123_1 makes the window read add5.sys, fill the address, close the settings panel and put
    // focus on the date field.
    EXPECT_EQ(runFake({QStringLiteral("send"), mainCaption(), QStringLiteral("123_1")}), 0);
    EXPECT_EQ(doc.text(F::Text1, 0), QStringLiteral("100-0005"));
    EXPECT_FALSE(form.settingsPanel()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.page()->fieldWidget(F::TextDay));

    // After shutdown the window no longer acts on texts.
    form.shutDown();
    doc.setText(F::Text1, 0, QString());
    // After shutDown the send fails and the fake exits nonzero, while the document stays as it
    // was.
    EXPECT_NE(runFake({QStringLiteral("send"), mainCaption(), QStringLiteral("123_1")}), 0);
    EXPECT_EQ(doc.text(F::Text1, 0), QString());
}

TEST_F(CompanionExchange, PostalCodeSearchFillsTheAddressAfterItsQuestion)
{
    installFake(QStringLiteral("kstapi"), QStringLiteral("postal"));
    ASSERT_TRUE(test::writeAll(box.programFolder() + QStringLiteral("/tapi-address.txt"), "東京都千代田区"));
    doc.setText(F::Text1, 0, QStringLiteral("100-0001"));
    doc.setText(F::Text1, 1, QStringLiteral("東京都千代田区1-2-3"));
    // The queued Yes answers the search's single question, so the address line is replaced by the
    // fake's text and the "1-2-3" part is dropped.
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SearchPostalCode);
    EXPECT_TRUE(waitUntil([&] { return doc.text(F::Text1, 1) == QStringLiteral("東京都千代田区"); }));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("タピエ検索-住所自動入力機能"));
    // Focus ends on the address line that was filled.
    EXPECT_EQ(QApplication::focusWidget(), form.page()->fieldWidget(F::Text1, 1));
}

TEST_F(CompanionExchange, AGroupOfThreeWithTwoMarkedPrintsTwoSlipsUnderTheirOwnCustomers)
{
    const QString group = box.driveRoot() + QStringLiteral("/Add_Data/Gro4");
    QDir().mkpath(group);
    const struct {
        const char16_t* file;
        const char16_t* name;
    } entries[] = {{u"■01", u"青木商店"}, {u"02", u"井上商店"}, {u"■03", u"上田商店"}};
    // Three entries go into the group folder; only the two whose file names carry ■ should print.
    for (const auto& e : entries)
        ASSERT_TRUE(writeCp932Lines(group + u'/' + QString::fromUtf16(e.file),
                                    {QStringLiteral("060-0001"), QStringLiteral("札幌市"), QString(), QString(),
                                     QString::fromUtf16(e.name)})
                        .ok);
    addressBookReplies(1, 4);
    pressButton(form, Command::SendToAddressBook);
    // The reply's mode 1 and group 4 bring the window into continuous print mode, and the note
    // counts the two marked entries.
    ASSERT_TRUE(waitUntil([&] { return form.inContinuousPrintMode(); }));
    EXPECT_TRUE(form.continuousPrintBar()->isVisible());
    EXPECT_TRUE(form.page()->continuousPrintCover()->isVisible());
    // During continuous print the customer-name field is hidden under the cover.
    EXPECT_FALSE(form.page()->fieldWidget(F::Text1, 3)->isVisible());
    EXPECT_TRUE(form.continuousPrintNote()->text().contains(QStringLiteral("2 件")));

    // The print job on a recording surface instead of the print dialog.
    RecordingPrintSurface printed;
    // The hooks are copied and only runPrintJob is replaced, so the others keep their behaviour.
    // The replacement renders onto the recording surface and reports success without a dialog.
    ExchangeController::WindowHooks hooks = form.exchange().windowHooks();
    hooks.runPrintJob = [&](const ExchangeController::SlipRenderer& print, const ExchangeController::SlipRenderer&,
                            const QString&) {
        print(printed);
        return true;
    };
    form.exchange().setWindowHooks(hooks);
    // The first slip takes number 100 and the second 101, which leaves the counter at 102.
    doc.setText(F::TextDay, QStringLiteral("2024/12/20"));
    doc.setText(F::TextUserNo, QStringLiteral("00000100"));
    doc.setText(F::TextHinmei, 0, QStringLiteral("カレンダー"));
    pressButton(form, Command::PrintGroupSlips);

    const QStringList saved = QDir(box.driveRoot() + QStringLiteral("/ラポタ_Data/ファイル_Data")).entryList(QDir::Files, QDir::Name);
    // Files are named by date, slip number and customer; the unmarked 井上商店 gets none.
    EXPECT_EQ(saved, (QStringList{QStringLiteral("241220_00000100_青木商店"), QStringLiteral("241220_00000101_上田商店")}));
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000102"));
    // The document is left holding the last printed customer.
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("上田商店"));
    EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.prompts().value(0).text.toStdString();
}

// A slip of the group whose name another slip already has: the save asks, and いいえ (the
// default) stops the run as a failed save does; the slips printed so far stay printed and the
// other slip's file stays as it was.
TEST_F(CompanionExchange, AGroupSlipWhoseNameIsTakenStopsTheRunWithThePrintedSlipsKept)
{
    const QString group = box.driveRoot() + QStringLiteral("/Add_Data/Gro4");
    QDir().mkpath(group);
    for (const auto& [file, name] : {std::pair{u"■01", u"青木商店"}, std::pair{u"■02", u"上田商店"}})
        ASSERT_TRUE(writeCp932Lines(group + u'/' + QString::fromUtf16(file),
                                    {QStringLiteral("060-0001"), QStringLiteral("札幌市"), QString(), QString(),
                                     QString::fromUtf16(name)})
                        .ok);
    const QString slips = box.driveRoot() + QStringLiteral("/ラポタ_Data/ファイル_Data");
    const QString taken = slips + QStringLiteral("/241220_00000101_上田商店");
    // A file already holds the name the second slip would get (number 101), so that save asks
    // before overwriting.
    ASSERT_TRUE(test::writeAll(taken, "another slip\r\n"));
    addressBookReplies(1, 4);
    pressButton(form, Command::SendToAddressBook);
    ASSERT_TRUE(waitUntil([&] { return form.inContinuousPrintMode(); }));

    RecordingPrintSurface printed;
    bool jobDone = false;
    ExchangeController::WindowHooks hooks = form.exchange().windowHooks();
    hooks.runPrintJob = [&](const ExchangeController::SlipRenderer& print, const ExchangeController::SlipRenderer&,
                            const QString&) {
        print(printed);
        jobDone = true;
        return true;
    };
    form.exchange().setWindowHooks(hooks);
    doc.setText(F::TextDay, QStringLiteral("2024/12/20"));
    doc.setText(F::TextUserNo, QStringLiteral("00000100"));
    doc.setText(F::TextHinmei, 0, QStringLiteral("カレンダー"));
    // Prompts are cleared so that only those of the print run are counted.
    prompter.clear();
    pressButton(form, Command::PrintGroupSlips);

    // The print job ran for the first slip before the run stopped.
    EXPECT_TRUE(jobDone);
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, SlipFiles::overwriteQuestionText());
    EXPECT_EQ(prompter.prompts()[0].defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(prompter.prompts()[1].text,
              QStringLiteral("上田商店 様の伝票は保存しませんでした\n連続印刷をここで止めます（印刷済み 1 件）"));
    // The taken file keeps its bytes, and the first slip's file exists beside it.
    EXPECT_EQ(test::readAll(taken), QByteArray("another slip\r\n"));
    EXPECT_TRUE(QFile::exists(slips + QStringLiteral("/241220_00000100_青木商店")));
    ASSERT_FALSE(printed.calls().isEmpty());
    EXPECT_EQ(printed.calls().constLast().page, 0);  // one slip, one page
}

} // namespace
