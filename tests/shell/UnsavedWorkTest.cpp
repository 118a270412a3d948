// Work is never lost in the real window: the question before 新規, 開く, a line import, a gift
// order and closing replace a changed slip; the draft that keeps a changed slip through a crash
// (a real kill of the built program included); the settings written soon after they change; the
// question before a 7-line layout empties lines 8 to 28.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "shell/Toolbar.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/UnsavedSlip.h"
#include "slipfiles/ui/OpenPanel.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "StartedWindow.h"
#include "PressButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include "support/WindowInput.h"

using namespace ksrapo;
using F = SlipField;

using ksrapo::test::waitFor;

namespace {

const QString kUnsavedCustomer = QStringLiteral("未保存商店");

void sendKey(QWidget* w, int k, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(w, &release);
}


// The gift-order file of the gift program: two lines, the date, the customer block.
QStringList giftSlipLines(const QString& customer)
{
    QStringList lines(21, QString());
    lines[0] = QStringLiteral("贈答品");
    lines[1] = QStringLiteral("2");
    lines[2] = QStringLiteral("1500");
    lines[3] = QStringLiteral("3000");
    lines[10] = QStringLiteral("2024/05/01");
    lines[19] = customer;
    return lines;
}

// ---- The question before a changed slip is replaced ----------------------------------------

enum class Action { NewSlip, OpenByDoubleClick, PasteShiftF7, DropFile, GiftShiftF11, CloseWindow };

struct ActionCase {
    const char* name;
    Action action;
};

class UnsavedQuestion : public test::StartedWindow, public ::testing::WithParamInterface<ActionCase> {
protected:
    UnsavedQuestion()
    {
        // A saved slip to open, selected in the list; the window then starts a fresh slip.
        doc.setText(F::TextDay, QStringLiteral("2024/01/15"));
        doc.setText(F::TextUserNo, QStringLiteral("7"));
        doc.setText(F::Text1, 3, QStringLiteral("保存済商店"));
        EXPECT_TRUE(form.slipFiles().SaveSlip(false).saved());
        pressButton(form, Command::NewSlip);
        prompter.clear();
        EXPECT_FALSE(form.unsavedSlip().isChanged());
    }

    QString slipFolder() const { return slipFilesFolder(ctx.dataRoot); }
    QString draft() const { return UnsavedSlip::draftPathIn(box.dataFolder()); }
    bool savedUnder(const QString& customer) const
    {
        for (const QString& name : QDir(slipFolder()).entryList(QDir::Files))
            if (name.endsWith(QLatin1Char('_') + customer))
                return true;
        return false;
    }

    // The slip as the user left it: typed, kept as a draft.
    void change()
    {
        doc.setText(F::Text1, 3, kUnsavedCustomer);
        doc.setText(F::TextHinmei, 0, QStringLiteral("手書きの行"));
        ASSERT_TRUE(form.unsavedSlip().writeDraftNow());
        ASSERT_TRUE(QFile::exists(draft()));
    }

    // Runs the action through the window's own handlers; true when it did what it does.
    bool act(Action a)
    {
        switch (a) {
        case Action::NewSlip:
            pressButton(form, Command::NewSlip);
            return doc.text(F::Text1, 3).isEmpty() && doc.text(F::TextHinmei, 0).isEmpty();
        case Action::OpenByDoubleClick: {
            pressButton(form, Command::ShowOpenPanel);
            QListWidget* list = form.openPanel()->fileRireki();
            QListWidgetItem* item = list->findItems(QStringLiteral("240115_00000007_保存済商店"), Qt::MatchExactly).value(0);
            if (!item)
                return false;
            const QPoint at = list->visualItemRect(item).center();
            QWidget* vp = list->viewport();
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                   QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(vp, &e);
            }
            return doc.text(F::Text1, 3) == QStringLiteral("保存済商店");
        }
        case Action::PasteShiftF7:
            QApplication::clipboard()->setText(QStringLiteral("貼付の行\t1\t100\n"));
            form.page()->focusField(F::TextHinmei, 3);
            sendKey(QApplication::focusWidget(), Qt::Key_F7, Qt::ShiftModifier);
            return doc.text(F::TextHinmei, 0) == QStringLiteral("貼付の行") && doc.text(F::Text1, 3).isEmpty();
        case Action::DropFile: {
            const QString csv = QDir(box.root()).filePath(QStringLiteral("lines.csv"));
            EXPECT_TRUE(test::writeAll(csv, QByteArray("drop,2,300\r\n")));
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(csv)});
            const QPoint at = form.page()->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form.page(), &enter);
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form.page(), &dropped);
            return doc.text(F::TextHinmei, 0) == QStringLiteral("drop");
        }
        case Action::GiftShiftF11:
            EXPECT_TRUE(writeCp932Lines(QDir(box.dataFolder()).filePath(QStringLiteral("fromKV.sys")),
                                        giftSlipLines(QStringLiteral("贈答先"))).ok);
            form.page()->focusField(F::TextDay);
            sendKey(QApplication::focusWidget(), Qt::Key_F11, Qt::ShiftModifier);
            return doc.text(F::Text1, 3) == QStringLiteral("贈答先");
        case Action::CloseWindow:
            return form.close();
        }
        return false;
    }
};

TEST_P(UnsavedQuestion, AnUnchangedSlipGoesOnWithoutAQuestion)
{
    EXPECT_TRUE(act(GetParam().action));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_P(UnsavedQuestion, CancelStaysWithTheSlipAndItsDraft)
{
    change();
    prompter.queue(PromptAnswer::Cancel);
    EXPECT_FALSE(act(GetParam().action));
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& asked = prompter.prompts().first();
    EXPECT_EQ(asked.text, QStringLiteral("この伝票は保存されていません。保存しますか？"));
    EXPECT_EQ(asked.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(doc.text(F::Text1, 3), kUnsavedCustomer);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("手書きの行"));
    EXPECT_TRUE(form.unsavedSlip().isChanged());
    EXPECT_TRUE(QFile::exists(draft()));
    EXPECT_FALSE(savedUnder(kUnsavedCustomer));
}

TEST_P(UnsavedQuestion, NoGoesOnWithoutSavingAndRemovesTheDraft)
{
    change();
    prompter.queue(PromptAnswer::No);
    EXPECT_TRUE(act(GetParam().action));
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_FALSE(savedUnder(kUnsavedCustomer));
    EXPECT_FALSE(QFile::exists(draft()));
}

TEST_P(UnsavedQuestion, YesSavesAsSaveDoesThenGoesOn)
{
    change();
    prompter.queue(PromptAnswer::Yes);
    prompter.queue(PromptAnswer::Yes);  // 保存's own question
    EXPECT_TRUE(act(GetParam().action));
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts()[1].text.contains(QStringLiteral("として保存します")));
    EXPECT_TRUE(savedUnder(kUnsavedCustomer));
    EXPECT_FALSE(QFile::exists(draft()));
}

TEST_P(UnsavedQuestion, YesThenNoToTheSaveQuestionStays)
{
    change();
    prompter.queue(PromptAnswer::Yes);
    prompter.queue(PromptAnswer::No);
    EXPECT_FALSE(act(GetParam().action));
    EXPECT_EQ(doc.text(F::Text1, 3), kUnsavedCustomer);
    EXPECT_FALSE(savedUnder(kUnsavedCustomer));
    EXPECT_TRUE(QFile::exists(draft()));
}

INSTANTIATE_TEST_SUITE_P(Window, UnsavedQuestion,
                         ::testing::Values(ActionCase{"NewSlip", Action::NewSlip},
                                           ActionCase{"OpenByDoubleClick", Action::OpenByDoubleClick},
                                           ActionCase{"PasteShiftF7", Action::PasteShiftF7},
                                           ActionCase{"DropFile", Action::DropFile},
                                           ActionCase{"GiftShiftF11", Action::GiftShiftF11},
                                           ActionCase{"CloseWindow", Action::CloseWindow}),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// A setting the slip file keeps as well (tax mode, rate, layout) changes nothing of an empty
// new slip: 計算 and 新規 go on without the question. On a slip with lines the same setting
// changes its totals, and the question comes.
TEST_F(UnsavedQuestion, ASettingAloneLeavesAnEmptyNewSlipUnchanged)
{
    SettingsPanel* panel = form.settingsPanel();
    pressButton(form, Command::OpenProductRegister);
    panel->optionZ(panel->optionZ(0)->isChecked() ? 1 : 0)->click();
    panel->textdZei(0)->setText(QStringLiteral("8"));
    emit panel->textdZei(0)->textEdited(QStringLiteral("8"));
    pressButton(form, Command::CloseSettingsPanel);
    form.toolbar()->optionEx(doc.layout() == SlipDocument::FullSheet28 ? 0 : 1)->click();
    ASSERT_EQ(doc.text(F::SlipZei, 0), QStringLiteral("8"));
    EXPECT_FALSE(form.unsavedSlip().isChanged());

    pressButton(form, Command::ShowOpenPanel);
    ASSERT_TRUE(form.slipFiles().list().selectName(QStringLiteral("240115_00000007_保存済商店")));
    pressButton(form, Command::GatherCustomerSlips);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(form.closingPanel()->isVisible());
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("保存済商店"));
    pressButton(form, Command::HideClosingPanel);

    doc.setText(F::TextSuu, 0, QStringLiteral("1"));
    doc.setText(F::TextTanka, 0, QStringLiteral("1000"));
    form.unsavedSlip().markClean();
    pressButton(form, Command::OpenProductRegister);
    panel->optionZ(panel->optionZ(0)->isChecked() ? 1 : 0)->click();
    pressButton(form, Command::CloseSettingsPanel);
    EXPECT_TRUE(form.unsavedSlip().isChanged());
    prompter.queue(PromptAnswer::Cancel);
    pressButton(form, Command::NewSlip);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, UnsavedSlip::leaveQuestion().text);
}

// ---- The draft --------------------------------------------------------------------------------

class Draft : public test::StartedWindow {
protected:
    QString draft() const { return UnsavedSlip::draftPathIn(box.dataFolder()); }
    void typeInto(F f, int i, const QString& text)
    {
        form.page()->focusField(f, i);
        QApplication::processEvents();
        const int writes = form.unsavedSlip().draftWrites();
        const bool existed = QFile::exists(draft());
        for (QChar c : text) {
            sendKey(QApplication::focusWidget(), c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier,
                    QString(c));
            // The keystroke only starts the timer: nothing is compared or written on it.
            EXPECT_EQ(form.unsavedSlip().draftWrites(), writes);
            EXPECT_EQ(QFile::exists(draft()), existed);
        }
    }
};

TEST_F(Draft, IsWrittenByATimerAfterTypingNeverOnAKeystrokeAndGoesWithSaveOrNew)
{
    typeInto(F::Text1, 3, QStringLiteral("山田商店"));
    typeInto(F::TextHinmei, 0, QStringLiteral("りんご"));
    typeInto(F::TextSuu, 0, QStringLiteral("12"));
    const QTimer& timer = form.unsavedSlip().draftTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_LE(timer.interval(), 2000);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(draft()); }, 4000));
    EXPECT_EQ(form.unsavedSlip().draftWrites(), 1);

    // The draft is the slip in the slip file's form, outside the slip-files folder.
    ScriptedPrompter quiet;
    SlipDocument back(&quiet);
    ASSERT_TRUE(readSlipFile(back, draft()).ok());
    EXPECT_EQ(back.text(F::TextHinmei, 0), QStringLiteral("りんご"));
    EXPECT_EQ(back.text(F::TextSuu, 0), QStringLiteral("12"));
    EXPECT_NE(QFileInfo(draft()).absolutePath(), QFileInfo(slipFilesFolder(ctx.dataRoot)).absoluteFilePath());
    pressButton(form, Command::ShowOpenPanel);  // the open panel lists saved slips only
    EXPECT_TRUE(form.openPanel()->fileRireki()->findItems(kDraftFileName, Qt::MatchContains).isEmpty());
    pressButton(form, Command::HideOpenPanel);

    // 保存 removes it.
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    EXPECT_FALSE(QFile::exists(draft()));
    EXPECT_FALSE(form.unsavedSlip().isChanged());

    // Typed again: a new draft; 新規 with いいえ removes it.
    typeInto(F::TextBikou, 1, QStringLiteral("7"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(draft()); }, 4000));
    prompter.queue(PromptAnswer::No);
    pressButton(form, Command::NewSlip);
    EXPECT_FALSE(QFile::exists(draft()));
    // Undoing a change by hand leaves nothing changed.
    typeInto(F::Text1, 3, QStringLiteral("x"));
    EXPECT_TRUE(form.unsavedSlip().isChanged());
    doc.setText(F::Text1, 3, QString());
    EXPECT_FALSE(form.unsavedSlip().isChanged());
}

TEST_F(Draft, KeepsCharactersTheSlipFileCannotHoldAsGetaMarks)
{
    doc.setText(F::TextHinmei, 0, QStringLiteral("果物😀セット"));
    ASSERT_TRUE(form.unsavedSlip().writeDraftNow());
    ScriptedPrompter quiet;
    SlipDocument back(&quiet);
    ASSERT_TRUE(readSlipFile(back, draft()).ok());
    EXPECT_EQ(back.text(F::TextHinmei, 0), QStringLiteral("果物〓セット"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// The wave dash and its six kin typed into the message, as a Linux input method gives them:
// the settings file written after the pause and the draft hold their code page 932 forms;
// nothing is refused and nothing becomes 〓. Saved, the slip file holds the same.
TEST_F(Draft, TheWaveDashAndItsKinTypedInTheMessageAreKeptInTheirCodePage932Forms)
{
    const QString ini = ctx.settingsPath;
    QFile::remove(ini);
    // A slip with work of its own: the message alone on an empty slip is no unsaved work.
    doc.setText(F::Text1, 3, QStringLiteral("カフェ・ソレイユ"));
    typeInto(F::TextMss, 0, QStringLiteral("10時〜18時−‖—¢£¬"));
    const QString stored = QStringLiteral("10時～18時－∥―￠￡￢");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(ini) && QFile::exists(draft()); }, 4000));
    EXPECT_EQ(readCp932Lines(ini).lines.value(101), QLatin1Char('>') + stored);  // line 102: TextMss
    ScriptedPrompter quiet;
    SlipDocument back(&quiet);
    ASSERT_TRUE(readSlipFile(back, draft()).ok());
    EXPECT_EQ(back.text(F::TextMss), stored);

    doc.setText(F::TextDay, QStringLiteral("2026/12/13"));
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    const QString slip = QDir(form.slipFiles().folder()).filePath(QStringLiteral("261213_00000000_カフェ・ソレイユ"));
    ASSERT_TRUE(QFile::exists(slip));
    EXPECT_TRUE(readCp932Lines(slip).lines.contains(QLatin1Char('>') + stored));
    ASSERT_EQ(prompter.prompts().size(), 1);  // the save's own question, nothing else
    EXPECT_EQ(prompter.prompts().first().text, SlipFiles::saveQuestionText(QFileInfo(slip).fileName()));
}

// A session of the window whose prompter answers start-up's questions as queued.
struct Session {
    explicit Session(std::initializer_list<PromptAnswer> answers = {})
    {
        for (PromptAnswer a : answers)
            prompter.queue(a);
        form.runStartup();
        form.show();
        QApplication::processEvents();
    }
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    StartupContext ctx{{}, &doc};
    test::ProgramWindow form{ctx};
};

TEST(DraftAfterACrash, IsOfferedAtTheNextStartRestoredAsAChangedSlipOrRemoved)
{
    test::Sandbox box;
    const QString draft = UnsavedSlip::draftPathIn(box.dataFolder());
    QStringList typed;
    {
        Session first;
        first.form.toolbar()->optionEx(1)->click();
        test::typeSlip(first.doc, {.item = "りんご", .quantity = "3", .price = "120"});
        first.doc.setText(F::TextHinmei, 20, QStringLiteral("21行目"));
        first.doc.setText(F::TextMss, QStringLiteral("よろしく"));
        typed = slipFileText(first.doc).lines;
        ASSERT_TRUE(waitFor([&] { return QFile::exists(draft); }, 4000));
        // The window goes without closing, as a crash takes it.
    }
    {
        Session second;  // the question's default: はい
        ASSERT_FALSE(second.prompter.prompts().isEmpty());
        EXPECT_EQ(second.prompter.prompts().first().text, QStringLiteral("前回保存されていない伝票があります。復元しますか？"));
        EXPECT_EQ(slipFileText(second.doc).lines, typed);
        EXPECT_EQ(second.doc.text(F::TextHinmei, 20), QStringLiteral("21行目"));
        EXPECT_TRUE(second.doc.lineVisible(20));
        EXPECT_TRUE(second.form.unsavedSlip().isChanged());
        // A restored slip is a changed one: 新規 asks.
        second.prompter.clear();
        second.prompter.queue(PromptAnswer::Cancel);
        pressButton(second.form, Command::NewSlip);
        EXPECT_EQ(second.prompter.prompts().size(), 1);
        EXPECT_EQ(second.doc.text(F::Text1, 3), QStringLiteral("山田商店"));
        EXPECT_TRUE(QFile::exists(draft));
    }
    {
        Session third({PromptAnswer::No});
        EXPECT_EQ(third.prompter.prompts().size(), 1);
        EXPECT_FALSE(QFile::exists(draft));
        EXPECT_TRUE(third.doc.text(F::Text1, 3).isEmpty());
        EXPECT_FALSE(third.form.unsavedSlip().isChanged());
    }
    Session fourth;
    EXPECT_TRUE(fourth.prompter.prompts().isEmpty());
}

TEST(DraftAfterACrash, ClosingAfterNoLeavesNoDraftAndATerminationKeepsIt)
{
    test::Sandbox box;
    const QString draft = UnsavedSlip::draftPathIn(box.dataFolder());
    {
        Session first;
        first.doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
        first.prompter.queue(PromptAnswer::No);
        EXPECT_TRUE(first.form.close());
        EXPECT_FALSE(QFile::exists(draft));
    }
    {
        Session second;
        EXPECT_TRUE(second.prompter.prompts().isEmpty());
        second.doc.setText(F::Text1, 3, QStringLiteral("鈴木商店"));
        // A kill signal ends the window without a question; the shutdown keeps the draft at once.
        second.form.endFromOutside();
        EXPECT_TRUE(second.prompter.prompts().isEmpty());
        EXPECT_TRUE(QFile::exists(draft));
    }
    Session third;
    EXPECT_EQ(third.doc.text(F::Text1, 3), QStringLiteral("鈴木商店"));
}

#ifdef KSRAPO_PROGRAM_BINARY
// The built program, killed with SIGKILL while a gift order it took over at start is unsaved:
// the draft is on disk, and the next start restores it.
TEST(DraftAfterACrash, SurvivesAKillOfTheBuiltProgram)
{
    test::Sandbox box;
    ASSERT_TRUE(QDir().mkpath(box.dataFolder()));
    ASSERT_TRUE(writeCp932Lines(QDir(box.dataFolder()).filePath(QStringLiteral("fromKV.sys")),
                                giftSlipLines(QStringLiteral("贈答先"))).ok);
    const QString draft = UnsavedSlip::draftPathIn(box.dataFolder());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KSRAPO_PROGRAM_BINARY), {QStringLiteral("Kovrel")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool written = waitFor([&] { return QFile::exists(draft) || program.state() != QProcess::Running; }, 30000);
    program.kill();  // SIGKILL: no shutdown runs
    program.waitForFinished(5000);
    ASSERT_TRUE(written && QFile::exists(draft));

    Session next;
    ASSERT_EQ(next.prompter.prompts().size(), 1);
    EXPECT_EQ(next.doc.text(F::Text1, 3), QStringLiteral("贈答先"));
    EXPECT_EQ(next.doc.text(F::TextHinmei, 0), QStringLiteral("贈答品"));
    EXPECT_EQ(next.doc.text(F::TextDay), QStringLiteral("2024/05/01"));
    EXPECT_TRUE(next.form.unsavedSlip().isChanged());
}
#endif

// ---- Settings written when they change --------------------------------------------------------

TEST_F(Draft, SettingsAreWrittenSoonAfterAnOptionChangesAndWhenThePanelCloses)
{
    const QString ini = ctx.settingsPath;
    ASSERT_FALSE(ini.isEmpty());
    QFile::remove(ini);
    // A supplier line typed: the file follows within the timer's interval, not on the key.
    typeInto(F::Text1, 8, QStringLiteral("コバル"));
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(form.settingsTimer()->isActive());
    EXPECT_LE(form.settingsTimer()->interval(), 2000);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(ini); }, 4000));
    EXPECT_EQ(readCp932Lines(ini).lines.value(8), QStringLiteral(">コバル"));  // line 9: Text1(8)

    // An option of the panel, kept as the shutdown would write it.
    pressButton(form, Command::OpenProductRegister);
    form.settings().slip().setTextHikae(1, QStringLiteral("お客様控"));
    QFile::remove(ini);
    pressButton(form, Command::CloseSettingsPanel);  // 閉じる: at once
    ASSERT_TRUE(QFile::exists(ini));
    EXPECT_EQ(readCp932Lines(ini).lines.value(114), QStringLiteral(">お客様控"));  // line 115
    EXPECT_FALSE(form.settingsTimer()->isActive());
}

// ---- The layout switch ------------------------------------------------------------------------

TEST_F(Draft, ASevenLineLayoutAsksBeforeEmptyingLinesEightToTwentyEight)
{
    form.toolbar()->optionEx(1)->click();
    doc.setText(F::TextHinmei, 9, QStringLiteral("10行目"));
    doc.setText(F::TextSuu, 9, QStringLiteral("2"));
    doc.setText(F::TextTanka, 9, QStringLiteral("50"));

    prompter.queue(PromptAnswer::No);
    form.toolbar()->optionEx(0)->click();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("8行目以降の入力が消えます。切り替えますか？"));
    EXPECT_EQ(prompter.prompts().first().defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(doc.layout(), SlipDocument::FullSheet28);
    EXPECT_TRUE(form.toolbar()->optionEx(1)->isChecked());
    EXPECT_FALSE(form.toolbar()->optionEx(0)->isChecked());
    EXPECT_EQ(doc.text(F::TextHinmei, 9), QStringLiteral("10行目"));
    EXPECT_EQ(doc.text(F::TextKingaku, 9), QStringLiteral("100"));

    prompter.queue(PromptAnswer::Yes);
    form.toolbar()->optionEx(2)->click();
    EXPECT_EQ(doc.layout(), SlipDocument::ThirdSheet7);
    EXPECT_TRUE(doc.text(F::TextHinmei, 9).isEmpty());

    // Nothing beyond line 7: no question.
    prompter.clear();
    form.toolbar()->optionEx(1)->click();
    form.toolbar()->optionEx(0)->click();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(doc.layout(), SlipDocument::HalfSheet7);
}

} // namespace
