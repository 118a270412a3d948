// The slip's print command on the print pipeline: the date and the names settled before the
// dialog, the PDF proposed under the slip's file name, the save without asking once the print
// is decided.
#include "platform/Prompter.h"
#include "printing/ui/PrintDialog.h"
#include "printing/ui/SlipPrintCommand.h"
#include "printing/ComplianceSettings.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Fixture that gives the slip, its file store and the print command one scripted prompter, so each
// test can count the questions asked. The PDF printer entry means the print ends in a file.
struct SlipPrintCommandTest : ::testing::Test {
    test::Sandbox sandbox;
    ScriptedPrompter prompter;
    SlipDocument slip{&prompter};
    // Declared before files, which is built from it: members are initialized in declaration order.
    QString folder = QDir(sandbox.root()).filePath(QStringLiteral("slips"));
    SlipFiles files{slip, &prompter, folder};
    CurrentPrinter printer{kPdfPrinterEntry};
    SlipSettings settings;
    ComplianceSettings compliance;
    QString dateAtDialog;
    QString nameAtDialog;
    QStringList proposals;

    SlipPrintCommandTest()
    {
        QDir().mkpath(folder);
        files.pointAtFolder(folder);
        // The typed slip has number 00000012, quantity 2 and price 150; each test sets the date
        // itself.
        test::typeSlip(slip, {.number = "00000012", .quantity = "2", .price = "150"});
    }

    // Runs the print command with both dialogs replaced. The print dialog records the date and
    // first name as they stand when it opens, then returns dialogResult. The PDF question records
    // each proposed path and answers pdfAnswer. Both answers are copied into their lambdas.
    PrintCommandOutcome run(const QString& dialogResult, const QString& pdfAnswer)
    {
        PrintCommandHooks hooks;
        hooks.showPrintDialog = [&, dialogResult](const PrintRenderer&) {
            dateAtDialog = slip.text(F::TextDay);
            nameAtDialog = slip.text(F::TextHinmei, 0);
            return dialogResult;
        };
        hooks.askPdfPath = [&, pdfAnswer](const QString& proposed) {
            proposals << proposed;
            return pdfAnswer;
        };
        return runSlipPrintCommand(printer, files, settings, compliance, {}, hooks, &prompter);
    }
};

TEST_F(SlipPrintCommandTest, SettlesTheDateProposesTheSlipNameAndSavesWithoutAsking)
{
    // 印刷 right after typing the date (or pasting a name with its line feed): the toolbar
    // leaves the focus in the box.
    slip.setText(F::TextDay, QStringLiteral("24/1/15"));
    slip.setText(F::TextHinmei, 0, QStringLiteral("りんご\r\n"));
    const QString target = QDir(sandbox.root()).filePath(QStringLiteral("out.pdf"));
    // Dialog result 0 lets the print go on; the next test shows 1 as a cancel.
    EXPECT_EQ(run(QStringLiteral("0"), target), PrintCommandOutcome::Printed);
    EXPECT_EQ(dateAtDialog, QStringLiteral("2024/01/15"));
    EXPECT_EQ(nameAtDialog, QStringLiteral("りんご"));
    // The proposal goes on the desktop, named from the day as yymmdd, the number and the customer,
    // with .pdf added.
    EXPECT_EQ(proposals,
              QStringList{QDir(sandbox.desktop()).filePath(QStringLiteral("240115_00000012_山田商店.pdf"))});
    // The slip itself was saved in the slips folder under the same name without an extension.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("240115_00000012_山田商店"))));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(prompter.prompts().isEmpty());  // saved without the question
}

TEST_F(SlipPrintCommandTest, NothingIsSavedWhenThePrintIsNotDecided)
{
    slip.setText(F::TextDay, QStringLiteral("2024/01/15"));
    EXPECT_EQ(run(QStringLiteral("1"), QStringLiteral("/never.pdf")), PrintCommandOutcome::Cancelled);
    // An empty PDF answer also cancels. Neither run leaves a slip file behind.
    EXPECT_EQ(run(QStringLiteral("0"), QString()), PrintCommandOutcome::Cancelled);  // no PDF file chosen
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(SlipPrintCommandTest, APdfThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    slip.setText(F::TextDay, QStringLiteral("2024/01/15"));
    const QString target = QDir(sandbox.root()).filePath(QStringLiteral("out.pdf"));
    ASSERT_EQ(run(QStringLiteral("0"), target), PrintCommandOutcome::Printed);
    // The complete PDF from the first print is kept so it can be compared after the failed write.
    const QByteArray complete = test::readAll(target);
    ASSERT_TRUE(complete.trimmed().endsWith("%%EOF"));

    slip.setText(F::TextHinmei, 0, QStringLiteral("りんご"));
    PrintCommandOutcome outcome;
    {
        // The slip file still fits; the PDF does not.
        test::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        outcome = run(QStringLiteral("0"), target);
    }
    EXPECT_EQ(outcome, PrintCommandOutcome::Failed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().at(0).text.contains(QStringLiteral("ディスクがいっぱいの可能性があります")))
        << prompter.prompts().at(0).text.toStdString();
    // The earlier PDF is unchanged byte for byte, and no hidden .ksrapo-* file is left in the
    // root.
    EXPECT_EQ(test::readAll(target), complete);
    EXPECT_EQ(QDir(sandbox.root()).entryList({QStringLiteral(".ksrapo-*")}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
