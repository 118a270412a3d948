// The qualified-invoice options in the window: the two settings on the settings panel, their
// side file across a restart (the settings file keeps its 137 lines), the registration note
// beside the supplier block, and the slip's print command with the check and the archive.
#include "common/TextFile.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "printing/ui/PrintDialog.h"
#include "shell/Form1.h"
#include "printing/Seal.h"
#include "printing/SlipPageGeometry.h"
#include "printing/ui/QualifiedInvoiceOptions.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "printing/ui/SlipPrintCommand.h"
#include "printing/ComplianceSettings.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "settings/ComplianceSettingsFile.h"
#include "support/TestSupport.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Adds a shortcut to the qualified-invoice options on the started window's settings panel;
// everything else comes from test::StartedSession.
struct Session : test::StartedSession {
    QualifiedInvoiceOptions* options() { return form.settingsPanel()->qualifiedInvoiceOptions(); }
};

// Three sessions run in turn on one sandbox. The first leaves the defaults, the second changes
// both options, and the third reads them back, so each block must close its window before the next
// starts.
TEST(QualifiedInvoiceWindow, OptionsAreOffByDefaultAndComeBackFromTheirSideFile)
{
    test::Sandbox box;
    const QString settingsFile = box.dataFolder() + QStringLiteral("/rapo7.ini");
    const QString sideFile = box.dataFolder() + QStringLiteral("/rapoQI.ini");
    // The folder name is not ASCII, so the path has to come back unchanged from the side file,
    // which is read as CP932 lines.
    const QString folder = box.root() + QStringLiteral("/控え");
    QDir().mkpath(folder);
    {
        Session first;
        EXPECT_FALSE(first.options()->checkBeforePrint()->isChecked());
        EXPECT_TRUE(first.options()->archiveFolder()->text().isEmpty());
        // The close must go through, because the settings file checked below is written when the
        // window shuts.
        EXPECT_TRUE(first.form.close());
    }
    // Options left at their defaults make no side file.
    EXPECT_TRUE(QFile::exists(settingsFile));
    EXPECT_FALSE(QFile::exists(sideFile));
    // The lines from the run at the defaults are kept so the later run, with the options set, can
    // be compared against them.
    const QStringList settingsLines = readCp932Lines(settingsFile).lines;
    {
        Session second;
        second.options()->checkBeforePrint()->click();
        // The queued folder becomes the answer to the next folder request, and the dialogs object
        // records every request made of it.
        ScriptedFileDialogs dialogs;
        dialogs.queue(folder);
        second.form.setFileDialogs(&dialogs);
        second.options()->chooseButton()->click();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests()[0].kind, FileDialogRequest::Folder);
        EXPECT_EQ(dialogs.requests()[0].caption, QStringLiteral("PDFを保存するフォルダ"));
        EXPECT_EQ(second.form.settings().compliance().archiveFolder(), folder);
        // The box shows the path with native separators, while the setting keeps the path as the
        // dialog returned it.
        EXPECT_EQ(second.options()->archiveFolder()->text(), QDir::toNativeSeparators(folder));
        EXPECT_TRUE(second.form.settings().compliance().checkBeforePrint());
        EXPECT_TRUE(second.form.close());
        // The dialogs object is destroyed before the session at the end of this block, so the form
        // must not keep a pointer to it.
        second.form.setFileDialogs(nullptr);
        EXPECT_TRUE(second.prompter.prompts().isEmpty());
    }
    // The settings file is the same 137 lines; the options are in their own file.
    EXPECT_EQ(readCp932Lines(settingsFile).lines, settingsLines);
    EXPECT_EQ(settingsLines.size(), 137);
    // The side file holds exactly these two key=value lines, in this order.
    EXPECT_EQ(readCp932Lines(sideFile).lines,
              (QStringList{QStringLiteral("印刷前確認=1"), QStringLiteral("PDF保存フォルダ=") + folder}));
    Session third;
    EXPECT_TRUE(third.options()->checkBeforePrint()->isChecked());
    EXPECT_EQ(third.form.settings().compliance().archiveFolder(), folder);
    // Typing into the folder box changes the setting; clearing it switches the archive off.
    third.options()->archiveFolder()->clear();
    // QLineEdit::clear does not emit textEdited, so the signal is emitted by hand, as a user's
    // edit would emit it.
    emit third.options()->archiveFolder()->textEdited(QString());
    EXPECT_TRUE(third.form.settings().compliance().archiveFolder().isEmpty());
}

TEST(QualifiedInvoiceWindow, ASideFileWithoutItsLinesOrUnreadableLeavesTheDefaults)
{
    // The temporary folder starts empty, so the first read finds no file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapoQI.ini"));
    ComplianceSettings panel;
    // The read reports nothing, so only the values it leaves behind are checked.
    readComplianceSettings(path, panel);  // missing
    EXPECT_FALSE(panel.checkBeforePrint());
    // The bytes go to disk as they are. Whatever the reader makes of them, both settings must stay
    // at their defaults.
    ASSERT_TRUE(test::writeAll(path, "garbage\r\n\x82\r\nPDF\x95\xdb\x91\xb6\x83t\x83H\x83\x8b\x83_=\r\n"));
    readComplianceSettings(path, panel);
    EXPECT_FALSE(panel.checkBeforePrint());
    EXPECT_TRUE(panel.archiveFolder().isEmpty());
}

TEST(QualifiedInvoiceWindow, TheRegistrationNoteFollowsTheSupplierBlock)
{
    test::Sandbox box;
    Session s;
    auto* note = s.form.page()->findChild<QLabel*>(QStringLiteral("RegistrationNote"));
    ASSERT_NE(note, nullptr);
    // The note's text is also set as the tool tip on the Text1(10) line widget, so both are
    // checked for every case.
    QWidget* line = s.form.page()->fieldWidget(F::Text1, 10);
    const struct {
        const char* text;
        const char* note;
    } cases[] = {
        {"", ""},
        {"登録番号 T8000012050002", "法人番号としては検査数字が合いません。番号をご確認ください"},
        {"登録番号 T7000012050002", ""},
        {"登録番号 T70000120500", "登録番号は「T」と13桁の数字です（11桁あります）"},
        {"登録番号 7000012050002", "登録番号の先頭に「T」がありません"},
    };
    for (const auto& c : cases) {
        // Only setText on the document is called, so the note must follow changes to the document,
        // not just typing in the widget.
        s.doc.setText(F::Text1, 10, QString::fromUtf8(c.text));
        EXPECT_EQ(note->text(), QString::fromUtf8(c.note)) << c.text;
        // The note is visible only when it has text. An empty line gives an empty, hidden note.
        EXPECT_EQ(note->isVisible(), *c.note != 0) << c.text;
        EXPECT_EQ(line->toolTip(), QString::fromUtf8(c.note)) << c.text;
    }
    // Nothing is rewritten.
    EXPECT_EQ(s.doc.text(F::Text1, 10), QStringLiteral("登録番号 7000012050002"));
}

// The note stands clear of the title's underline, for a short title and for one as long as
// the title box, and inside the page.
TEST(QualifiedInvoiceWindow, TheRegistrationNoteStaysOffTheTitlesUnderline)
{
    test::Sandbox box;
    Session s;
    SlipPage* page = s.form.page();
    auto* note = page->findChild<QLabel*>(QStringLiteral("RegistrationNote"));
    ASSERT_NE(note, nullptr);
    // Page geometry is in millimetres, and k converts it to the widget pixels that QRect uses.
    const double k = page->pixelsPerMm();
    for (const char* title : {"納品書", "納品・請求書（お客様控え・再発行分）"}) {
        for (const char* line : {"登録番号 T8000012050002", "登録番号 7000012050002"}) {
            SCOPED_TRACE(std::string(title) + " " + line);
            s.doc.setText(F::ComboDenpyou, QString::fromUtf8(title));
            s.doc.setText(F::Text1, 10, QString::fromUtf8(line));
            // Events are processed so the note is laid out again before its geometry is read.
            QApplication::processEvents();
            ASSERT_TRUE(note->isVisible());
            const QRect at = note->geometry();
            const double underline = slippage::kTitleUnderlineTop * k;
            // The note crosses the underline when its top is at or above the underline's y and its
            // bottom at or below it.
            const bool acrossUnderline = at.top() <= underline && at.bottom() >= underline;
            // Crossing the underline counts as a failure only when the note also starts left of
            // the underline's right end.
            EXPECT_FALSE(acrossUnderline && at.left() <= page->titleUnderlineRightMm() * k)
                << at.left() / k << " " << page->titleUnderlineRightMm();
            EXPECT_LE(at.right(), page->width());
            EXPECT_GE(note->font().pointSizeF(), 6.0);
            // Beside a short title the whole words fit; beside the longest one they are drawn
            // in the smallest size (and cut with "…"; the tool tip holds them whole).
            const bool fits = note->fontMetrics().horizontalAdvance(note->text()) + 8 <= at.width();
            // Only the long title, which has more than 10 characters, may cut the text, and then
            // only at the 6-point minimum. The 3-character title must fit the whole text.
            EXPECT_TRUE(fits || (title[0] != 0 && QString::fromUtf8(title).size() > 10 && note->font().pointSizeF() == 6.0));
            EXPECT_EQ(note->toolTip(), note->text());
        }
    }
    // A short title leaves the note under the supplier lines' left edge.
    s.doc.setText(F::ComboDenpyou, QStringLiteral("納品書"));
    s.doc.setText(F::Text1, 10, QStringLiteral("登録番号 7000012050002"));
    EXPECT_EQ(note->x(), page->px(kSlipPageSupplierLeft.value()));
}

// The slip's print command with the qualified-invoice options.
struct SlipPrintFixture : ::testing::Test {
    // Each test gets its own sandbox, so the slip folder and the archive folder start empty.
    test::Sandbox sandbox;
    ScriptedPrompter prompter;
    SlipDocument slip{&prompter};
    QString folder = QDir(sandbox.root()).filePath(QStringLiteral("slips"));
    QString archive = QDir(sandbox.root()).filePath(QStringLiteral("archive"));
    SlipFiles files{slip, &prompter, folder};
    CurrentPrinter printer{kPdfPrinterEntry};
    SlipSettings settings;
    ComplianceSettings compliance;
    // Counts print dialogs, so the test can show that a cancelled check never reaches the dialog.
    int dialogs = 0;

    SlipPrintFixture()
    {
        QDir().mkpath(folder);
        QDir().mkpath(archive);
        files.pointAtFolder(folder);
        // One line of 2 × 150 makes a total of 300, the number that appears in the archive file
        // names.
        slip.setText(F::TextDay, QStringLiteral("2024/01/15"));
        slip.setText(F::TextUserNo, QStringLiteral("00000012"));
        slip.setText(F::ComboDenpyou, QStringLiteral("納品書"));
        slip.setText(F::TextSuu, 0, QStringLiteral("2"));
        slip.setText(F::TextTanka, 0, QStringLiteral("150"));
    }
    PrintCommandOutcome print()
    {
        PrintCommandHooks hooks;
        // The comma operator counts the call and then returns "0" as the dialog's answer.
        hooks.showPrintDialog = [this](const PrintRenderer&) { return ++dialogs, QStringLiteral("0"); };
        hooks.askPdfPath = [this](const QString&) { return QDir(sandbox.root()).filePath(QStringLiteral("out.pdf")); };
        return runSlipPrintCommand(printer, files, settings, compliance, {}, hooks, &prompter);
    }
};

TEST_F(SlipPrintFixture, GoingBackFromTheCheckNeitherSavesNorPrintsAndAPrintIsArchived)
{
    compliance.setCheckBeforePrint(true);
    compliance.setArchiveFolder(archive);
    // No at the check question means going back, so the command ends Cancelled before any dialog
    // or save.
    prompter.queue(PromptAnswer::No);
    EXPECT_EQ(print(), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(prompter.prompts().size(), 1);
    // The question lists what is missing. Here the customer name is empty.
    EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("・取引先名（宛名）がありません")));

    // A customer name with '/' shows how the archive name handles that character: it becomes "／"
    // in the file name below.
    slip.setText(F::Text1, 3, QStringLiteral("山田/商店"));
    slip.setText(F::Text1, 10, QStringLiteral("T7000012050002"));
    // With the customer and a "T" number present, the check finds nothing missing and asks
    // nothing.
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);  // nothing lacking: no question
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);
    // The name is date without slashes, total, customer and title: 20240115, 300, 山田／商店, 納品書. The
    // second print of the same slip gets "_2" instead of replacing the first.
    EXPECT_EQ(QDir(archive).entryList(QDir::Files),
              (QStringList{QStringLiteral("20240115_300_山田／商店_納品書.pdf"), QStringLiteral("20240115_300_山田／商店_納品書_2.pdf")}));
}

} // namespace
