// A second slip that takes the name of a saved one (same customer, day and number) never
// replaces that file without the user's yes: through 保存 and 印刷 of the window's dispatcher.
// The slip's own file (opened from or last saved as) is saved again without the question; a
// copy made with Ctrl+click in the open panel is a new slip, whose source is not its own file.
#include "common/DataRootLock.h"
#include "common/TextFile.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "slipfiles/ui/OpenPanel.h"
#include "shell/Form1.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "StartedWindow.h"
#include "PressButton.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

const QString kName = QStringLiteral("240501_00000001_山田商店");

class NoSilentOverwrite : public test::StartedWindow {
protected:
    QString slipPath() { return QDir(form.slipFiles().folder()).filePath(kName); }
    QString storedItem()
    {
        // The stored name of line 1 (">" + text).
        const TextReadResult r = readCp932Lines(slipPath());
        for (const QString& line : r.lines)
            if (line.startsWith(QStringLiteral(">テスト品")))
                return line;
        return QString();
    }
    void typeSlip(const char* item) { test::typeSlip(doc, {.day = "2024/05/01", .number = "00000001", .item = item}); }
    // Slip テスト品A saved through 保存, then a new slip テスト品B of the same name typed.
    void savedAThenTypedB()
    {
        typeSlip("テスト品A");
        prompter.queue(PromptAnswer::Yes);
        pressButton(form, Command::SaveSlip);
        ASSERT_EQ(storedItem(), QStringLiteral(">テスト品A"));
        pressButton(form, Command::NewSlip);
        typeSlip("テスト品B");
        prompter.clear();
    }
    const Prompt* overwriteQuestion() const
    {
        for (const Prompt& p : prompter.prompts())
            if (p.text.endsWith(SlipFiles::overwriteQuestionText()))
                return &p;
        return nullptr;
    }
};

TEST_F(NoSilentOverwrite, SaveAsksWithNoAsTheDefaultAndKeepsTheFirstSlip)
{
    savedAThenTypedB();
    pressButton(form, Command::SaveSlip);  // 保存, answered with the default button
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& q = prompter.prompts().first();
    EXPECT_EQ(q.text, SlipFiles::saveQuestionText(kName) + u'\n' + SlipFiles::overwriteQuestionText());
    EXPECT_EQ(q.defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品A"));

    // はい replaces it; from then on the file is this slip's own and the plain question returns.
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品B"));
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, SlipFiles::saveQuestionText(kName));
    EXPECT_EQ(prompter.prompts().first().defaultAnswer, PromptAnswer::Yes);
    // No temporary file or lock stays behind.
    EXPECT_EQ(QDir(form.slipFiles().folder()).entryList(QDir::Files | QDir::Hidden), QStringList{kName});
    EXPECT_FALSE(QFile::exists(DataRootLock::pathFor(form.slipFiles().folder())));
}

TEST_F(NoSilentOverwrite, TheFileASlipWasOpenedFromIsSavedWithoutTheOverwriteQuestion)
{
    savedAThenTypedB();
    prompter.queue(PromptAnswer::No);  // slip B is given up unsaved
    pressButton(form, Command::NewSlip);
    ASSERT_EQ(prompter.prompts().size(), 1);
    pressButton(form, Command::ShowOpenPanel);
    form.slipFiles().list().select(0);
    pressButton(form, Command::OpenSelectedSlip);
    ASSERT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("テスト品A"));
    doc.setText(F::TextHinmei, 0, QStringLiteral("テスト品A2"));
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, SlipFiles::saveQuestionText(kName));
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品A2"));
}

TEST_F(NoSilentOverwrite, ACopyAsNewSetBackToItsSourceAsksBeforeReplacingIt)
{
    typeSlip("テスト品A");
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    ASSERT_EQ(storedItem(), QStringLiteral(">テスト品A"));

    // Ctrl held while pressing the mouse button on the saved slip in the open panel.
    pressButton(form, Command::ShowOpenPanel);
    QListWidget* list = form.openPanel()->fileRireki();
    const QList<QListWidgetItem*> found = list->findItems(kName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QPointF at = list->visualItemRect(found.first()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(list->viewport(), &press);
    ASSERT_FALSE(form.openPanel()->isVisible());
    ASSERT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("テスト品A"));
    ASSERT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000002"));

    // Date and number set back to the source's: 保存 asks, and its default いいえ keeps it.
    prompter.clear();
    typeSlip("テスト品C");
    pressButton(form, Command::SaveSlip);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text,
              SlipFiles::saveQuestionText(kName) + u'\n' + SlipFiles::overwriteQuestionText());
    EXPECT_EQ(prompter.prompts().first().defaultAnswer, PromptAnswer::No);
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品A"));

    // はい replaces it, as after 新規.
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品C"));
}

TEST_F(NoSilentOverwrite, PrintAsksTheSameAndNoStopsThePrint)
{
    savedAThenTypedB();
    applicationPrinter().setDeviceName(kPdfPrinterEntry);
    ScriptedFileDialogs dialogs;
    form.setFileDialogs(&dialogs);
    const QString pdf = QDir(box.root()).filePath(QStringLiteral("slip.pdf"));
    const auto print = [&] {
        dialogs.queue(pdf);
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<FormPrt*>(QApplication::activeModalWidget()))
                dialog->ClosePrintDialog(0);
        });
        pressButton(form, Command::PrintSlip);
    };

    print();  // the overwrite question answered with its default button いいえ
    const Prompt* q = overwriteQuestion();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text, SlipFiles::overwriteQuestionText());
    EXPECT_EQ(q->defaultAnswer, PromptAnswer::No);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品A"));

    prompter.clear();
    // はい: the slip is saved over the other and printed.
    prompter.queue(PromptAnswer::Yes);
    print();
    ASSERT_NE(overwriteQuestion(), nullptr);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品B"));
    form.setFileDialogs(nullptr);
}

TEST_F(NoSilentOverwrite, ASharedDataRootBusyForTheWholeWaitLosesNothing)
{
    typeSlip("テスト品A");
    // Another PC holds the data root's lock: a fresh lock of another host.
    const DataRootLock::Owner owner{QStringLiteral("other-pc"), 1, QDateTime::currentMSecsSinceEpoch()};
    const QString lockPath = DataRootLock::pathFor(form.slipFiles().folder());
    ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent(owner)));

    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts()[1].text.startsWith(DataRootLock::busyText())) << prompter.prompts()[1].text.toStdString();
    EXPECT_TRUE(prompter.prompts()[1].text.contains(QStringLiteral("other-pc"))) << prompter.prompts()[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(slipPath()));
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("テスト品A"));

    // Once the other PC is done the same save goes through.
    ASSERT_TRUE(QFile::remove(lockPath));
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);
    EXPECT_EQ(storedItem(), QStringLiteral(">テスト品A"));
}

} // namespace
