// The receipt window's 印刷 to a printer queue of a CUPS server of the test's own (cups-pdf),
// the reduced (landscape) print too: the receipt comes out with the pages of its PDF under its
// name; a stopped queue holds the job and says so instead of a print believed done.
#include "platform/Prompter.h"
#include "printing/ComplianceSettings.h"
#include "printing/Seal.h"
#include "printing/ui/PrintDialog.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptForm.h"
#include "receipt/ReceiptSettings.h"
#include "receipt/ui/ReceiptWindow.h"
#include "platform/Commands.h"
#include "slip/SlipDocument.h"
#include "slip/SlipSettings.h"
#include "support/PrivateCups.h"
#include "ReceiptDesk.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Both queues belong to the private server. kStopped is disabled with cupsdisable in
// SetUpTestSuite, and kQueue keeps accepting.
const QString kQueue = QStringLiteral("ksrapo_pdf");
const QString kStopped = QStringLiteral("ksrapo_stopped");

class ReceiptPrinterTest : public test::ReceiptDesk {
protected:
    static void SetUpTestSuite()
    {
        // One server serves the whole suite. ready is true only if it runs, both queues are added
        // and the disable succeeds, and the && chain stops at the first failure.
        cups = std::make_unique<test::PrivateCups>();
        ready = cups->running() && cups->addQueue(kQueue) && cups->addQueue(kStopped) &&
                cups->tool(QStringLiteral("cupsdisable"), {kStopped});
    }
    static void TearDownTestSuite() { cups.reset(); }

    void SetUp() override
    {
        // Without a CUPS installation the tests are skipped. An installed server that did not get
        // ready fails instead, with the reason and the server log.
        if (!cups->installed())
            GTEST_SKIP() << cups->why().toStdString();
        ASSERT_TRUE(ready) << cups->why().toStdString() << cups->log().toStdString();
        ReceiptDesk::SetUp();
        attachWindow();
    }

    // The receipt button, then 印刷 in the receipt window with the print dialog's 印刷開始.
    PrintCommandOutcome printReceipt(CurrentPrinter& printer)
    {
        // The outcome stays Cancelled unless the window's command actually runs inside
        // openReceipt.
        PrintCommandOutcome outcome = PrintCommandOutcome::Cancelled;
        openReceipt([&](ReceiptWindow& w) {
            w.setPrinter(&printer);
            w.setPrintHooks([&] {
                PrintCommandHooks hooks;
                hooks.showPrintDialog = [](const PrintRenderer&) { return QStringLiteral("0"); };
                // The hook's PDF path is the one the first test reads back to count pages.
                hooks.askPdfPath = [this](const QString&) { return sandbox.root() + QStringLiteral("/receipt.pdf"); };
                return hooks;
            });
            outcome = w.printReceiptCommand();
        });
        return outcome;
    }

    static inline std::unique_ptr<test::PrivateCups> cups;
    static inline bool ready = false;
};

TEST_F(ReceiptPrinterTest, ComesOutWithThePagesOfItsPdfUnderItsNameReducedToo)
{
    // For each size, the receipt is first saved as a PDF to learn its page count. The queue's job
    // output must then have the same count and be named 領収証 plus the customer.
    for (const bool zoom : {false, true}) {
        SCOPED_TRACE(zoom ? "reduced" : "whole");
        controller.form().setZoom(zoom);
        CurrentPrinter pdf(kPdfPrinterEntry);
        ASSERT_EQ(printReceipt(pdf), PrintCommandOutcome::Printed);
        const int pages = test::PrivateCups::pdfPages(sandbox.root() + QStringLiteral("/receipt.pdf"));
        ASSERT_GT(pages, 0);

        CurrentPrinter queue(kQueue);
        ASSERT_EQ(printReceipt(queue), PrintCommandOutcome::Printed) << prompter.prompts().value(0).text.toStdString();
        const int job = cups->lastJob();
        const QString paper = cups->waitForJobPdf(job);
        ASSERT_FALSE(paper.isEmpty()) << cups->log().toStdString();
        EXPECT_EQ(test::PrivateCups::pdfPages(paper), pages);
        EXPECT_EQ(cups->jobName(job), QStringLiteral("領収証_山田商店"));
    }
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(ReceiptPrinterTest, AStoppedQueueHoldsTheJobAndSaysSo)
{
    CurrentPrinter queue(kStopped);
    EXPECT_EQ(printReceipt(queue), PrintCommandOutcome::Failed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    const QString text = prompter.prompts()[0].text;
    // The single prompt starts with the failure line and the queue name, and its text must carry
    // the number of the job left waiting.
    EXPECT_TRUE(text.startsWith(QStringLiteral("印刷できませんでした\n") + kStopped + u'\n')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("は停止しています。印刷ジョブ %1 はキューで待機中").arg(cups->lastJob())))
        << text.toStdString();
    // Cancelling every job on the stopped queue keeps held jobs from carrying over to later tests
    // on the shared server.
    cups->tool(QStringLiteral("cancel"), {QStringLiteral("-a"), kStopped});
}

} // namespace
