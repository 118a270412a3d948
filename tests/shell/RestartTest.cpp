// What the user sets in the window survives closing it and starting again.
#include "common/TextFile.h"
#include "platform/Commands.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "startup/Startup.h"
#include "shell/Toolbar.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Types text into a box the way a Japanese input method commits it, replacing a selection.
void typeInto(QWidget* w, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    w->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
    QApplication::processEvents();
}

QString shown(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    return {};
}

struct Session : test::StartedSession {
    QWidget* field(F f, int i = 0) { return form.page()->fieldWidget(f, i); }
};

// Messages that take the activation away as a real message box does: when one closes, no
// window of the program is active (and none has a focus widget) until something activates
// the window again.
struct FocusTakingPrompter : ScriptedPrompter {
    PromptAnswer ask(const Prompt& prompt) override
    {
        QWidget box;
        box.show();
        box.activateWindow();
        QApplication::processEvents();
        const PromptAnswer answer = ScriptedPrompter::ask(prompt);
        box.hide();
        QApplication::processEvents();
        return answer;
    }
};

// A session of the window whose messages take the focus away.
struct FocusTakingSession {
    FocusTakingSession()
    {
        form.runStartup();
        form.show();
        form.activateWindow();
        QApplication::processEvents();
    }
    QWidget* field(F f, int i = 0) { return form.page()->fieldWidget(f, i); }
    void shiftF12()
    {
        QWidget* day = field(F::TextDay);
        day->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier);
        QCoreApplication::sendEvent(day, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F12, Qt::ShiftModifier);
        QCoreApplication::sendEvent(day, &release);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    FocusTakingPrompter prompter;
    SlipDocument doc{&prompter};
    StartupContext ctx{{}, &doc};
    test::ProgramWindow form{ctx};
};

// The address book's program in the program folder (its version file is another matter).
void installAddressBook(const test::Sandbox& box)
{
    ASSERT_TRUE(test::writeAll(box.programFolder() + QStringLiteral("/ksmoru"), "#!/bin/sh\n"));
}

} // namespace

TEST(Restart, OptionsSupplierTitleMessageAndLayoutComeBackAfterClosing)
{
    test::Sandbox box;
    {
        Session first;
        typeInto(first.field(F::Text1, 5), QStringLiteral("東京都港区芝公園1-1"));
        typeInto(first.field(F::Text1, 8), QStringLiteral("株式会社コバル"));
        typeInto(first.field(F::Text1, 10), QStringLiteral("登録番号 T1234567890123"));
        typeInto(first.field(F::Text1, 3), QStringLiteral("山田商店"));  // the customer is not kept
        typeInto(first.field(F::ComboDenpyou), QStringLiteral("見積書"));
        typeInto(first.field(F::TextMss), QStringLiteral("毎度ありがとうございます。\n今後ともよろしく"));
        first.form.toolbar()->optionEx(1)->click();
        SettingsPanel* panel = first.form.settingsPanel();
        panel->checkHikae(2)->click();  // 控３ brings 控１ and 控２ with it
        typeInto(panel->textIchi(0), QStringLiteral("-3"));
        typeInto(panel->textHikae(1), QStringLiteral("お客様控"));
        panel->checkNotRTax()->click();
        panel->optionZ(0)->click();  // 外税
        typeInto(panel->textdZei(0), QStringLiteral("12"));
        // The customer typed makes a changed slip: closing asks about it first (いいえ).
        first.prompter.queue(PromptAnswer::No);
        EXPECT_TRUE(first.form.close());
        ASSERT_EQ(first.prompter.prompts().size(), 1);
        EXPECT_EQ(first.prompter.prompts()[0].text, QStringLiteral("この伝票は保存されていません。保存しますか？"));
    }
    ASSERT_TRUE(QFile::exists(box.dataFolder() + QStringLiteral("/rapo7.ini")));

    Session second;
    EXPECT_TRUE(second.prompter.prompts().isEmpty());
    EXPECT_EQ(shown(second.field(F::Text1, 5)), QStringLiteral("東京都港区芝公園1-1"));
    EXPECT_EQ(shown(second.field(F::Text1, 8)), QStringLiteral("株式会社コバル"));
    EXPECT_EQ(shown(second.field(F::Text1, 10)), QStringLiteral("登録番号 T1234567890123"));
    EXPECT_EQ(shown(second.field(F::Text1, 3)), QString());
    EXPECT_EQ(shown(second.field(F::ComboDenpyou)), QStringLiteral("見積書"));
    EXPECT_EQ(shown(second.field(F::TextMss)), QStringLiteral("毎度ありがとうございます。\n今後ともよろしく"));
    EXPECT_EQ(second.doc.text(F::TextMss), QStringLiteral("毎度ありがとうございます。\r\n今後ともよろしく"));
    EXPECT_TRUE(second.form.toolbar()->optionEx(1)->isChecked());
    EXPECT_EQ(second.doc.layout(), SlipDocument::FullSheet28);
    EXPECT_TRUE(second.doc.lineVisible(27));
    SettingsPanel* panel = second.form.settingsPanel();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(panel->checkHikae(i)->isChecked()) << i;
        EXPECT_TRUE(second.form.toolbar()->checkOHikae(i)->isChecked()) << i;
    }
    EXPECT_EQ(panel->textIchi(0)->text(), QStringLiteral("-3"));
    EXPECT_EQ(panel->textHikae(1)->text(), QStringLiteral("お客様控"));
    EXPECT_TRUE(panel->checkNotRTax()->isChecked());
    EXPECT_FALSE(second.doc.visible(F::CheckZei, 0));
    EXPECT_TRUE(panel->optionZ(0)->isChecked());
    EXPECT_EQ(second.doc.taxMode(), SlipDocument::OuterTax);
    EXPECT_EQ(panel->textdZei(0)->text(), QStringLiteral("12"));
    EXPECT_EQ(second.doc.slipZei(0), QStringLiteral("12"));
    EXPECT_EQ(second.doc.text(F::LabelQ, 14), QStringLiteral("12%対象"));
}

// The options a feature hands the settings panel: what the user picks there goes into that
// feature's line of rapo7.ini when the panel closes and is shown there again at the next start.
TEST(Restart, AFeaturesOptionsOnThePanelComeBackThroughTheirLines)
{
    struct Case {
        const char* name;
        int line;  // of rapo7.ini
        std::function<void(SettingsPanel&)> pick;
        std::function<QString(const SettingsPanel&)> shown;
        QString written;
    };
    const Case cases[] = {
        {"receipt note ComboTadashi", 118,
         [](SettingsPanel& p) {
             p.comboTadashi()->setCurrentIndex(3);
             emit p.comboTadashi()->activated(3);
         },
         [](const SettingsPanel& p) { return p.comboTadashi()->currentText(); }, QStringLiteral("3")},
        {"exchange CheckSendData", 108, [](SettingsPanel& p) { p.checkSendData()->click(); },
         [](const SettingsPanel& p) { return QString::number(p.checkSendData()->isChecked()); }, QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox box;
        QString picked;
        {
            Session first;
            SettingsPanel& panel = *first.form.settingsPanel();
            first.form.run(Command::OpenProductRegister);
            c.pick(panel);
            picked = c.shown(panel);
            first.form.run(Command::CloseSettingsPanel);
            const QStringList lines = readCp932Lines(first.ctx.settingsPath).lines;
            ASSERT_GE(lines.size(), c.line);
            EXPECT_EQ(lines.at(c.line - 1), c.written);
        }
        Session second;
        EXPECT_EQ(c.shown(*second.form.settingsPanel()), picked);
    }
}

TEST(Restart, GreyedBoxesShowGreyedAndComeBackGreyed)
{
    test::Sandbox box;
    const QString path = box.dataFolder() + QStringLiteral("/rapo7.ini");
    {
        Session first;
        EXPECT_TRUE(first.form.close());
    }
    QStringList lines = readCp932Lines(path).lines;
    ASSERT_EQ(lines.size(), 137);
    for (int line : {111, 123, 125, 126})
        lines[line - 1] = QStringLiteral("2");
    ASSERT_TRUE(writeCp932Lines(path, lines).ok);

    {
        Session second;
        EXPECT_TRUE(second.prompter.prompts().isEmpty());
        SettingsPanel* panel = second.form.settingsPanel();
        for (QCheckBox* b : {panel->checkGNo(), panel->checkMenzeiKeika(), panel->checkNotZei(), panel->checkNotRTax()})
            EXPECT_EQ(b->checkState(), Qt::PartiallyChecked) << b->objectName().toStdString();
        EXPECT_TRUE(second.form.close());
    }
    EXPECT_EQ(readCp932Lines(path).lines, lines);

    // A click turns a greyed box into a checked one, and the next into an unchecked one.
    Session third;
    QCheckBox* notZei = third.form.settingsPanel()->checkNotZei();
    notZei->click();
    EXPECT_EQ(notZei->checkState(), Qt::Checked);
    EXPECT_TRUE(third.doc.notZei());
    notZei->click();
    EXPECT_EQ(notZei->checkState(), Qt::Unchecked);
    EXPECT_FALSE(third.doc.notZei());
}

// Shift+F12 with an address book of another version (its program there, this version's
// file not) ends the program after its message, as closing the window does: what the user
// set comes back at the next start.
TEST(Restart, ShiftF12WithoutTheAddressBookEndsLikeClosingAndKeepsTheSettings)
{
    test::Sandbox box;
    installAddressBook(box);
    const QString ini = box.dataFolder() + QStringLiteral("/rapo7.ini");
    {
        Session first;
        typeInto(first.field(F::Text1, 8), QStringLiteral("株式会社コバル"));
        typeInto(first.field(F::TextMss), QStringLiteral("毎度ありがとうございます。"));
        first.form.settingsPanel()->checkNotRTax()->click();
        first.prompter.queue(PromptAnswer::No);  // not to the home page
        QWidget* day = first.field(F::TextDay);
        day->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier);
        QCoreApplication::sendEvent(day, &press);
        ASSERT_EQ(first.prompter.prompts().size(), 1);
        EXPECT_TRUE(first.prompter.prompts()[0].text.startsWith(QStringLiteral("モルカのバージョンが違います")));
        QApplication::processEvents();
        EXPECT_FALSE(first.form.isVisible());
        ASSERT_TRUE(QFile::exists(ini));
        // The shutdown ran once: closing the window now writes nothing again.
        ASSERT_TRUE(QFile::remove(ini));
        first.form.close();
        EXPECT_FALSE(QFile::exists(ini));
        first.form.shutDown();
        EXPECT_FALSE(QFile::exists(ini));
    }
    {
        Session first;
        typeInto(first.field(F::Text1, 8), QStringLiteral("株式会社コバル"));
        typeInto(first.field(F::TextMss), QStringLiteral("毎度ありがとうございます。"));
        first.form.settingsPanel()->checkNotRTax()->click();
        first.prompter.queue(PromptAnswer::No);
        first.form.WindowKeys(123, 1);
        QApplication::processEvents();
        EXPECT_FALSE(first.form.isVisible());
        // The supplier block and the message are settings: the slip holds no work of its own,
        // and nothing is asked about it.
        EXPECT_EQ(first.prompter.prompts().size(), 1);
    }
    Session second;
    EXPECT_EQ(shown(second.field(F::Text1, 8)), QStringLiteral("株式会社コバル"));
    EXPECT_EQ(shown(second.field(F::TextMss)), QStringLiteral("毎度ありがとうございます。"));
    EXPECT_TRUE(second.form.settingsPanel()->checkNotRTax()->isChecked());
}

// Shift+F12 without the address book at all: it is said not to be installed, once; the window
// goes on with the slip as it was (nothing asked about it, nothing ended).
TEST(Restart, ShiftF12WithoutAnyAddressBookSaysItIsNotInstalledOnce)
{
    test::Sandbox box;
    FocusTakingSession s;
    typeInto(s.field(F::Text1, 3), QStringLiteral("未保存商店"));
    s.prompter.clear();
    s.prompter.queue(PromptAnswer::No);  // not to the home page
    s.shiftF12();
    ASSERT_EQ(s.prompter.prompts().size(), 1);
    EXPECT_EQ(s.prompter.prompts()[0].text, QStringLiteral("モルカVer28 がインストールされていません\n"
                                                           "Kobaluホームページからダウンロードしていただけます\n"
                                                           "Kobaluホームページへアクセスしますか？"));
    EXPECT_TRUE(s.form.isVisible());
    EXPECT_EQ(s.doc.text(F::Text1, 3), QStringLiteral("未保存商店"));
}

// Another version's address book: the version message, then the question about the unsaved
// slip; キャンセル keeps the window and the slip, and the message does not come again.
TEST(Restart, ShiftF12OfAnotherVersionCancelledAtTheUnsavedQuestionSaysItOnce)
{
    test::Sandbox box;
    installAddressBook(box);
    FocusTakingSession s;
    typeInto(s.field(F::Text1, 3), QStringLiteral("未保存商店"));
    s.prompter.clear();
    s.prompter.queue(PromptAnswer::No);      // not to the home page
    s.prompter.queue(PromptAnswer::Cancel);  // この伝票は保存されていません
    s.shiftF12();
    ASSERT_EQ(s.prompter.prompts().size(), 2);
    EXPECT_TRUE(s.prompter.prompts()[0].text.startsWith(QStringLiteral("モルカのバージョンが違います")));
    EXPECT_EQ(s.prompter.prompts()[1].text, QStringLiteral("この伝票は保存されていません。保存しますか？"));
    EXPECT_TRUE(s.form.isVisible());
    EXPECT_EQ(s.doc.text(F::Text1, 3), QStringLiteral("未保存商店"));
}
