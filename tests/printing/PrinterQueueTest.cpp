// The slip's 印刷 through the print dialog to the printer queues of a CUPS server of the test's
// own (cups-pdf): the job comes out with the pages of the slip's PDF under the slip file's
// name, the printer list is read at every opening and a remembered printer that is gone is
// reported, a printable area that cuts the slip is warned about with the offset to change,
// and プロパティ gives the queue's own options for that print only.
#include "common/TextFile.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "printing/ComplianceSettings.h"
#include "printing/PrintableArea.h"
#include "printing/QtPrintSurface.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintPipeline.h"
#include "printing/ui/PrinterOptionsDialog.h"
#include "printing/ui/SlipPrintCommand.h"
#include "slip/SlipDocument.h"
#include "slip/SlipSettings.h"
#include "slipfiles/SlipFiles.h"
#include "support/PrivateCups.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

const QString kQueue = QStringLiteral("ksrapo_pdf");
const QString kNarrow = QStringLiteral("ksrapo_margins");  // 6.35 mm round, 12.7 mm at the bottom
const QString kGone = QStringLiteral("ksrapo_gone");
const QString kSlipName = QStringLiteral("240115_00000012_山田商店");

class PrinterQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cups = std::make_unique<test::PrivateCups>();
        ready = cups->running() && cups->addQueue(kQueue) && cups->addQueue(kNarrow, 6.35, 6.35, 6.35, 12.7);
    }
    static void TearDownTestSuite() { cups.reset(); }

    void SetUp() override
    {
        if (!cups->installed())
            GTEST_SKIP() << cups->why().toStdString();
        ASSERT_TRUE(ready) << cups->why().toStdString() << cups->log().toStdString();
        QDir().mkpath(folder);
        QDir().mkpath(sandbox.dataFolder());
        files.pointAtFolder(folder);
        test::typeSlip(slip, {.day = "2024/01/15", .number = "00000012", .item = "りんご", .quantity = "2", .price = "150"});
        slip.setText(F::TextMss, QStringLiteral("毎度ありがとうございます"));
        dialog.setPrompter(&prompter);
    }

    // The slip's 印刷 as the window runs it, with the user choosing `queue` in the dialog and
    // pressing 印刷開始 (or キャンセル).
    PrintCommandOutcome printSlip(const QString& queue, bool start = true)
    {
        QTimer::singleShot(0, &dialog, [this, queue, start] {
            shownEntries.clear();
            for (int i = 0; i < dialog.comboPrt()->count(); ++i)
                shownEntries << dialog.comboPrt()->itemText(i);
            const int index = dialog.comboPrt()->findText(queue);
            if (index >= 0)
                dialog.comboPrt()->setCurrentIndex(index);
            (start ? dialog.commandPrt(0) : dialog.commandPrt(1))->click();
        });
        return runSlipPrintCommand(printer, files, settings, compliance, {}, windowPrintHooks(dialog, fileDialogs),
                                   &prompter);
    }

    int slipPdfPages()
    {
        return renderPdfDocument(kSlipName, [this](PrintSurface& s) { PrintSlip(s, slip, settings, {}); }).pages;
    }

    static inline std::unique_ptr<test::PrivateCups> cups;
    static inline bool ready = false;
    test::Sandbox sandbox;
    ScriptedPrompter prompter;
    ScriptedFileDialogs fileDialogs;
    SlipDocument slip{&prompter};
    QString folder = QDir(sandbox.root()).filePath(QStringLiteral("slips"));
    SlipFiles files{slip, &prompter, folder};
    SlipSettings settings;
    ComplianceSettings compliance;
    CurrentPrinter printer{kPdfPrinterEntry};
    QString choiceFile = printerChoiceFilePath(sandbox.dataFolder(), QStringLiteral("ksrapo"));
    FormPrt dialog{printer, choiceFile};
    QStringList shownEntries;
};

TEST_F(PrinterQueueTest, SlipComesOutWithThePagesOfItsPdfUnderTheSlipFileNameAndIsSaved)
{
    settings.clickCopy(0, true);
    settings.clickCopy(1, true);  // three sets in the half-sheet layout: two sheets
    const int pages = slipPdfPages();
    ASSERT_EQ(pages, 2);

    ASSERT_EQ(printSlip(kQueue), PrintCommandOutcome::Printed) << prompter.prompts().value(0).text.toStdString();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(shownEntries.contains(kQueue));
    EXPECT_EQ(shownEntries.last(), kPdfPrinterEntry);
    EXPECT_EQ(printer.deviceName(), kQueue);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(kSlipName)));  // saved before the print

    const int job = cups->lastJob();
    const QString paper = cups->waitForJobPdf(job);
    ASSERT_FALSE(paper.isEmpty()) << cups->log().toStdString();
    EXPECT_EQ(test::PrivateCups::pdfPages(paper), pages);
    EXPECT_EQ(cups->jobName(job), kSlipName);
    // Placed by the paper's corner: A4 without any scaling.
    const QByteArray record = cups->jobRecord(job);
    EXPECT_TRUE(record.contains("print-scaling")) << record.toStdString();
}

TEST_F(PrinterQueueTest, ThePrinterListIsReadAtEveryOpeningAndAGoneChoiceIsReported)
{
    ASSERT_TRUE(cups->addQueue(kGone));
    EXPECT_EQ(printSlip(kGone, false), PrintCommandOutcome::Cancelled);
    EXPECT_TRUE(shownEntries.contains(kGone));
    EXPECT_FALSE(shownEntries.contains(QStringLiteral("ksrapo_new")));
    EXPECT_EQ(readCp932Lines(choiceFile).lines.value(0), kGone);

    // A printer added since shows at the next opening, without a restart.
    ASSERT_TRUE(cups->addQueue(QStringLiteral("ksrapo_new")));
    printSlip(kGone, false);
    EXPECT_TRUE(shownEntries.contains(QStringLiteral("ksrapo_new")));

    // The chosen printer removed: the dialog says so, selects nothing and prints nothing;
    // the user chooses.
    ASSERT_TRUE(cups->tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kGone}));
    bool startEnabled = true;
    int selected = 0;
    QTimer::singleShot(0, &dialog, [&] {
        startEnabled = dialog.commandPrt(0)->isEnabled();
        selected = dialog.comboPrt()->currentIndex();
        dialog.commandPrt(0)->click();  // disabled: nothing happens
        QTimer::singleShot(0, &dialog, [&] {
            dialog.comboPrt()->setCurrentIndex(dialog.comboPrt()->findText(kQueue));
            dialog.commandPrt(0)->click();
        });
    });
    const PrintCommandOutcome outcome =
        runSlipPrintCommand(printer, files, settings, compliance, {}, windowPrintHooks(dialog, fileDialogs), &prompter);
    ASSERT_GE(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, PrintDialogModel::missingPrinterText(kGone));
    EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("「ksrapo_gone」が見つかりません")));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("印刷"));
    EXPECT_FALSE(startEnabled);
    EXPECT_EQ(selected, -1);
    // The user's choice goes through.
    EXPECT_EQ(outcome, PrintCommandOutcome::Printed);
    EXPECT_EQ(printer.deviceName(), kQueue);
}

TEST_F(PrinterQueueTest, APrintableAreaThatCutsTheSlipIsWarnedAboutWithTheOffsetToChange)
{
    // The whole-sheet layout moved down until its lowest line runs 3 mm past the printable
    // bottom of the queue (297 − 12.7 mm).
    slip.setLayout(1);
    const auto bottom = [this] {
        double b = 0;
        for (const PageContent& p : documentContent([this](PrintSurface& s) { PrintSlip(s, slip, settings, {}); }))
            b = std::max(b, p.bottom);
        return b;
    };
    const double offset = std::ceil(297 - 12.7 - bottom()) + 3;
    settings.setTextIchi(0, QString::number(offset));
    ASSERT_GT(bottom(), 297 - 12.7 + 2);

    // いいえ (the default): nothing is saved or printed.
    EXPECT_EQ(printSlip(kNarrow), PrintCommandOutcome::Cancelled);
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt warning = prompter.prompts()[0];
    EXPECT_EQ(warning.buttons, PromptButtons::YesNo);
    EXPECT_EQ(warning.defaultAnswer, PromptAnswer::No);
    EXPECT_TRUE(warning.text.contains(QStringLiteral("下 12.7 mm"))) << warning.text.toStdString();
    EXPECT_TRUE(warning.text.contains(QStringLiteral("下に "))) << warning.text.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(kSlipName)));
    const QRegularExpressionMatch advised =
        QRegularExpression(QStringLiteral("上\\(-\\)下\\(\\+\\) を (-?[0-9.]+)")).match(warning.text);
    ASSERT_TRUE(advised.hasMatch()) << warning.text.toStdString();

    // The offset as advised: the slip fits, no question, printed.
    settings.setTextIchi(0, advised.captured(1));
    EXPECT_LE(bottom(), 297 - 12.7 + 0.05);
    prompter.clear();
    EXPECT_EQ(printSlip(kNarrow), PrintCommandOutcome::Printed) << prompter.prompts().value(0).text.toStdString();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    // A queue that reaches the whole paper never asks.
    settings.setTextIchi(0, QString::number(offset));
    EXPECT_EQ(printSlip(kQueue), PrintCommandOutcome::Printed);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(PrinterQueueTest, ThePreviewDrawsThePrintableArea)
{
    RecordingPrintSurface surface;
    drawPrintableArea(surface, systemSpooler().margins(kNarrow, defaultJobOptions()));
    ASSERT_EQ(surface.calls().size(), 4);
    // The outline 6.35 mm in from three edges and 12.7 mm from the bottom.
    EXPECT_NEAR(surface.calls()[0].x1, 6.35, 0.01);
    EXPECT_NEAR(surface.calls()[0].y1, 6.35, 0.01);
    EXPECT_NEAR(surface.calls()[1].x2, 210 - 6.35, 0.01);
    EXPECT_NEAR(surface.calls()[1].y2, 297 - 12.7, 0.01);
    EXPECT_TRUE(std::all_of(surface.calls().begin(), surface.calls().end(),
                            [](const RecordedCall& c) { return c.op == RecordedCall::Op::Dots; }));
    // The full-page queue has no margin.
    const PrinterMargins whole = systemSpooler().margins(kQueue, defaultJobOptions());
    EXPECT_TRUE(whole.known);
    EXPECT_EQ(whole.left + whole.top + whole.right + whole.bottom, 0);
}

TEST_F(PrinterQueueTest, PropertiesGiveTheQueuesOwnOptionsForThatPrintOnly)
{
    PrinterOptionsDialog options(systemSpooler(), printer, kQueue, &prompter);
    QComboBox* resolution = options.box(QStringLiteral("Resolution"));
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->currentData().toString(), QStringLiteral("300dpi"));
    QComboBox* paper = options.box(QStringLiteral("PageSize"));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->currentData().toString(), QStringLiteral("A4"));
    resolution->setCurrentIndex(resolution->findData(QStringLiteral("150dpi")));
    options.okButton()->click();
    EXPECT_EQ(printer.printOptions(kQueue).at(QStringLiteral("Resolution")), QStringLiteral("150dpi"));

    // The print of this dialog session carries the choice; the dialog opened again forgets it.
    dialog.setOptionsRunner([](FormPrt&, const QString&) {});
    QTimer::singleShot(0, &dialog, [&] {
        dialog.comboPrt()->setCurrentIndex(dialog.comboPrt()->findText(kQueue));
        EXPECT_TRUE(dialog.command2()->isEnabled());
        printer.setPrintOptions(kQueue, {{QStringLiteral("Resolution"), QStringLiteral("150dpi")}});
        dialog.commandPrt(0)->click();
    });
    ASSERT_EQ(runSlipPrintCommand(printer, files, settings, compliance, {}, windowPrintHooks(dialog, fileDialogs),
                                  &prompter),
              PrintCommandOutcome::Printed);
    const int first = cups->lastJob();
    EXPECT_TRUE(cups->jobRecord(first).contains("150dpi"));
    EXPECT_TRUE(printer.printOptions(kQueue).empty());
    ASSERT_EQ(printSlip(kQueue), PrintCommandOutcome::Printed);
    EXPECT_EQ(cups->lastJob(), first + 1);
    EXPECT_FALSE(cups->jobRecord(first + 1).contains("150dpi"));
    // The page is never turned or scaled by them: A4 portrait as the PDF.
    EXPECT_EQ(printer.jobOptions().at(QStringLiteral("print-scaling")), QStringLiteral("none"));
}

TEST_F(PrinterQueueTest, PropertiesSavedAreTheUsersOwnForEveryLaterPrint)
{
    // 「この設定を保存する」: the choice goes into the program's own file of the data folder,
    // comes with every later print on the queue and is what the dialog shows next time.
    {
        PrinterOptionsDialog options(systemSpooler(), printer, kQueue, &prompter);
        QComboBox* resolution = options.box(QStringLiteral("Resolution"));
        ASSERT_NE(resolution, nullptr);
        resolution->setCurrentIndex(resolution->findData(QStringLiteral("150dpi")));
        options.saveBox()->setChecked(true);
        options.okButton()->click();
    }
    EXPECT_TRUE(printer.printOptions(kQueue).empty());
    EXPECT_EQ(test::readAll(sandbox.dataFolder() + QStringLiteral("/ksprtopt.txt")),
              (kQueue + QStringLiteral("\tResolution\t150dpi\n")).toUtf8());
    ASSERT_EQ(printSlip(kQueue), PrintCommandOutcome::Printed);
    EXPECT_TRUE(cups->jobRecord(cups->lastJob()).contains("150dpi"));
    PrinterOptionsDialog again(systemSpooler(), printer, kQueue, &prompter);
    EXPECT_EQ(again.box(QStringLiteral("Resolution"))->currentData().toString(), QStringLiteral("150dpi"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

} // namespace
