// The print dialog: printer list, printer choice file, print result, and the window's close.
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace ksrapo;
using ksrapo::test::readAll;
using ksrapo::test::Sandbox;
using ksrapo::test::writeAll;

namespace {

class PrintDialogTest : public ::testing::Test {
protected:
    // The choice file is named from the data folder and the program name; the next test fixes the
    // result as ksprtksrapo.
    QString choiceFile() const { return printerChoiceFilePath(sandbox.dataFolder(), QStringLiteral("ksrapo")); }

    // The data folder must exist, so the model can write the choice file.
    void SetUp() override { QDir().mkpath(sandbox.dataFolder()); }

    // A lister that counts how often the system is asked.
    PrintDialogModel::PrinterLister lister(QStringList names)
    {
        // Names are captured by value. listings counts each call, so tests can tell when the
        // printer list is read anew.
        return [this, names] {
            ++listings;
            return names;
        };
    }

    Sandbox sandbox;
    int listings = 0;
    // Three system printers; with kPdfPrinterEntry appended, the dialog lists four entries.
    const QStringList printers{QStringLiteral("Office_Laser"), QStringLiteral("Canon_iP"), QStringLiteral("Epson_PX")};
};

TEST_F(PrintDialogTest, ChoiceFileLivesInTheDataFolderUnderTheProgramName)
{
    EXPECT_EQ(choiceFile(), QDir(sandbox.dataFolder()).filePath(QStringLiteral("ksprtksrapo")));
}

struct BuildCase {
    const char* name;
    QByteArray choiceFile;  // null: no file
    QString expectedSelection;  // "": nothing selected
    QString missing;            // the remembered printer reported as gone
};

TEST_F(PrintDialogTest, BuildingPreselectsTheRememberedPrinterOrTheCurrentOne)
{
    const BuildCase cases[] = {
        {"remembered, not the default", QByteArray("Epson_PX\r\n\r\n\r\n\r\n\r\n"), QStringLiteral("Epson_PX"), {}},
        {"no file", QByteArray(), QStringLiteral("Canon_iP"), {}},
        // Never silently another printer: reported, and the user chooses.
        {"printer removed since", QByteArray("Old_Printer\r\n\r\n\r\n\r\n\r\n"), QString(), QStringLiteral("Old_Printer")},
        {"empty file", QByteArray(""), QStringLiteral("Canon_iP"), {}},
    };
    for (const BuildCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        // The file is removed first, since the previous case's build wrote its selection into it.
        QFile::remove(choiceFile());
        if (!bc.choiceFile.isNull()) {
            ASSERT_TRUE(writeAll(choiceFile(), bc.choiceFile));
        }
        CurrentPrinter current(QStringLiteral("Canon_iP"));
        PrintDialogModel model(current, choiceFile(), lister(printers));
        // build returns the number of system printers. The PDF entry is not counted, although
        // entries() ends with it.
        EXPECT_EQ(model.build(), 3);
        EXPECT_EQ(model.entries(), printers + QStringList{kPdfPrinterEntry});
        EXPECT_EQ(model.selectedName(), bc.expectedSelection);
        EXPECT_EQ(model.missingPrinter(), bc.missing);
        // When no printer is missing, build writes the file as the name followed by four empty
        // CRLF lines.
        if (bc.missing.isEmpty()) {
            // The selection is written at once: the name and four empty lines.
            EXPECT_EQ(readAll(choiceFile()), bc.expectedSelection.toLatin1() + "\r\n\r\n\r\n\r\n\r\n");
        } else {
            // A remembered printer that is gone leaves no selection (-1) and the file untouched.
            EXPECT_EQ(model.selectedIndex(), -1);
            EXPECT_EQ(readAll(choiceFile()), bc.choiceFile);  // kept until the user chooses
            // Starting without a choice prints nothing; the current printer stays.
            model.close(0);
            EXPECT_EQ(model.result(), QStringLiteral("1"));
            EXPECT_EQ(current.deviceName(), QStringLiteral("Canon_iP"));
            continue;
        }
        // "*" is the result before any close.
        EXPECT_EQ(model.result(), QStringLiteral("*"));
    }
}

TEST_F(PrintDialogTest, ThePdfEntryCanBeRememberedToo)
{
    // Written the way the dialog writes it: CP932, with the name and four empty lines.
    ASSERT_EQ(writeCp932Lines(choiceFile(), {kPdfPrinterEntry, {}, {}, {}, {}}).ok, true);
    CurrentPrinter current(QStringLiteral("Canon_iP"));
    PrintDialogModel model(current, choiceFile(), lister(printers));
    model.build();
    EXPECT_EQ(model.selectedName(), kPdfPrinterEntry);
    model.close(0);
    EXPECT_TRUE(current.isPdf());
}

TEST_F(PrintDialogTest, WithoutPrintersThePdfEntryIsChosenAndAGoneChoiceIsReported)
{
    // Whatever the current printer and the choice file name, the PDF entry is the choice; the
    // remembered printer that is gone is reported.
    ASSERT_EQ(writeCp932Lines(choiceFile(), {QStringLiteral("Office_Laser"), {}, {}, {}, {}}).ok, true);
    CurrentPrinter current(QStringLiteral("Office_Laser"));
    PrintDialogModel model(current, choiceFile(), lister({}));
    // No system printers: build returns 0, and the PDF entry is selected and written back at once,
    // even though Office_Laser is also the current printer.
    EXPECT_EQ(model.build(), 0);
    EXPECT_EQ(model.entries(), QStringList{kPdfPrinterEntry});
    EXPECT_EQ(model.selectedName(), kPdfPrinterEntry);
    EXPECT_EQ(model.missingPrinter(), QStringLiteral("Office_Laser"));
    EXPECT_EQ(readCp932Lines(choiceFile()).lines.value(0), kPdfPrinterEntry);

    // The window opens straight on it, and printing goes to the PDF entry.
    ASSERT_EQ(writeCp932Lines(choiceFile(), {QStringLiteral("Office_Laser"), {}, {}, {}, {}}).ok, true);
    FormPrt dialog(current, choiceFile(), nullptr, lister({}));
    ScriptedPrompter prompter;
    dialog.setPrompter(&prompter);
    QString shown;
    // Runs inside dialog.run(): it notes the shown entry, then presses 印刷開始.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.comboPrt()->currentText();
        dialog.commandPrt(0)->click();
    });
    EXPECT_EQ(dialog.run(), QStringLiteral("0"));
    EXPECT_EQ(shown, kPdfPrinterEntry);
    EXPECT_TRUE(current.isPdf());
    // The gone printer is reported through the prompter as one exclamation under the title 印刷.
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, PrintDialogModel::missingPrinterText(QStringLiteral("Office_Laser")));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("印刷"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
}

// select(2) only marks Epson_PX. The current printer and the choice file change at close, and even
// a close with 1 (cancel) applies and writes the choice.
TEST_F(PrintDialogTest, CancellingAfterChoosingAnotherPrinterStillSwitchesIt)
{
    CurrentPrinter current(QStringLiteral("Office_Laser"));
    PrintDialogModel model(current, choiceFile(), lister(printers));
    model.build();
    model.select(2);
    EXPECT_EQ(current.deviceName(), QStringLiteral("Office_Laser"));  // not before the close
    model.close(1);
    EXPECT_EQ(model.result(), QStringLiteral("1"));
    EXPECT_TRUE(PrintDialogModel::isCancel(model.result()));
    EXPECT_EQ(current.deviceName(), QStringLiteral("Epson_PX"));
    EXPECT_EQ(readCp932Lines(choiceFile()).lines.value(0), QStringLiteral("Epson_PX"));

    // Out-of-range selections change nothing.
    model.select(7);
    model.select(-1);
    EXPECT_EQ(model.selectedName(), QStringLiteral("Epson_PX"));
}

// Each typed count is normalised at close. Full-width digits become ASCII (１２ → 12). Zero, empty,
// non-digits and negatives all become 1. Closing with 0 always gives "0".
TEST_F(PrintDialogTest, CloseNormalisesTheCopyCount)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("3"), QStringLiteral("3")},   {QStringLiteral("０"), QStringLiteral("1")},
        {QStringLiteral("１２"), QStringLiteral("12")}, {QString(), QStringLiteral("1")},
        {QStringLiteral("x"), QStringLiteral("1")},   {QStringLiteral("-4"), QStringLiteral("1")},
    };
    CurrentPrinter current(QStringLiteral("Office_Laser"));
    PrintDialogModel model(current, choiceFile(), lister(printers));
    model.build();
    for (const auto& [typed, kept] : cases) {
        model.setCopyCountText(typed);
        model.close(0);
        EXPECT_EQ(model.copyCountText(), kept) << typed.toStdString();
        EXPECT_EQ(model.result(), QStringLiteral("0"));
        EXPECT_FALSE(PrintDialogModel::isCancel(model.result()));
    }
}

// The choice file's folder does not exist, so the choice is not stored, yet close still switches
// the printer to Canon_iP.
TEST_F(PrintDialogTest, ChoiceFileInAMissingFolderIsNotRememberedButTheDialogWorks)
{
    CurrentPrinter current(QStringLiteral("Office_Laser"));
    const QString nowhere = QDir(sandbox.root()).filePath(QStringLiteral("missing/ksprtksrapo"));
    PrintDialogModel model(current, nowhere, lister(printers));
    model.build();
    model.select(1);
    model.close(0);
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(current.deviceName(), QStringLiteral("Canon_iP"));
}

TEST_F(PrintDialogTest, ListIsReadAtEveryOpeningAndTheCloseBoxCancelsWithoutDestroyingIt)
{
    CurrentPrinter current(QStringLiteral("Office_Laser"));
    FormPrt dialog(current, choiceFile(), nullptr, lister(printers));
    // Two prepare calls ask the lister only once. Each later run asks again, which gives 3
    // listings at the end.
    dialog.prepare();
    dialog.prepare();
    EXPECT_EQ(listings, 1);
    // Four entries: the three printers plus the PDF entry.
    EXPECT_EQ(dialog.comboPrt()->count(), 4);
    EXPECT_EQ(dialog.comboPrt()->currentText(), QStringLiteral("Office_Laser"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("印刷"));
    EXPECT_EQ(dialog.labelBool()->text(), QStringLiteral("*"));

    // The user picks another printer, then closes the window with its close box.
    QTimer::singleShot(0, &dialog, [&dialog] {
        // Choosing another printer disables the copy count field and both commandC buttons.
        dialog.comboPrt()->setCurrentIndex(1);
        EXPECT_FALSE(dialog.textPrt()->isEnabled());
        EXPECT_FALSE(dialog.commandC(0)->isEnabled());
        EXPECT_FALSE(dialog.commandC(1)->isEnabled());
        dialog.close();
    });
    // The close box gives "1" and hides the window without destroying it, so it can run again. The
    // printer picked before closing still becomes current.
    EXPECT_EQ(dialog.run(), QStringLiteral("1"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.labelBool()->text(), QStringLiteral("1"));
    EXPECT_EQ(current.deviceName(), QStringLiteral("Canon_iP"));

    // Shown again: the list read anew, the printer last chosen; 印刷開始 gives "0".
    QTimer::singleShot(0, &dialog, [&dialog] {
        // The second run opens on Canon_iP, the choice that the cancelled close stored.
        EXPECT_EQ(dialog.comboPrt()->currentText(), QStringLiteral("Canon_iP"));
        dialog.commandPrt(0)->click();
    });
    EXPECT_EQ(dialog.run(), QStringLiteral("0"));
    EXPECT_EQ(listings, 3);
}

} // namespace
