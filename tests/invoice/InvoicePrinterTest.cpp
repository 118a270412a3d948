// The invoice window's 印刷 to a printer queue of a CUPS server of the test's own (cups-pdf):
// the invoice comes out with the pages of its PDF under its name, and a queue that refuses
// the job gives "印刷できませんでした" with the reason instead of a print believed done.
#include "InvoiceDesk.h"
#include "invoice/ui/InvoiceWindow.h"
#include "platform/ui/PictureButton.h"
#include "printing/ui/PrintDialog.h"
#include "slipfiles/SlipFiles.h"
#include "support/CustomerSlips.h"
#include "support/PrivateCups.h"

#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// Two queue names on the private server: the first takes jobs, and the second is added the same
// way and then made to refuse jobs by running cupsreject on it in SetUpTestSuite.
const QString kQueue = QStringLiteral("ksrapo_pdf");
const QString kRefusing = QStringLiteral("ksrapo_refusing");

class InvoicePrinterTest : public test::InvoiceDesk {
protected:
    static void SetUpTestSuite()
    {
        // One server serves the whole suite; the && chain stops at the first step that fails, so
        // ready is false if the server is not running, if either queue could not be added or if
        // the refusal could not be applied.
        cups = std::make_unique<test::PrivateCups>();
        ready = cups->running() && cups->addQueue(kQueue) && cups->addQueue(kRefusing) &&
                cups->tool(QStringLiteral("cupsreject"), {kRefusing});
    }
    static void TearDownTestSuite() { cups.reset(); }

    void SetUp() override
    {
        // The order matters: a machine without CUPS skips, while a CUPS that is installed but
        // failed the suite's setup fails each test with why() and the server log.
        if (!cups->installed())
            GTEST_SKIP() << cups->why().toStdString();
        ASSERT_TRUE(ready) << cups->why().toStdString() << cups->log().toStdString();
    }

    // 印刷 of the invoice window of 山田商店's January slips, the print dialog answered with 印刷開始.
    PrintCommandOutcome printInvoice(CurrentPrinter& printer)
    {
        // gtest makes a new fixture for each test, so saved starts false in each one; the slip is
        // typed and saved on the first call, and a second call in the same test prints the same
        // saved slip.
        if (!saved) {
            test::typeYamadaSlip(doc, "2024/01/15", "1", "500");
            doc.setText(F::TextSuu, 0, QStringLiteral("2"));
            EXPECT_TRUE(files.SaveSlip(false).saved());
            saved = true;
        }
        calculate(QStringLiteral("240115_00000001_山田商店"));
        PrintCommandOutcome outcome = PrintCommandOutcome::Cancelled;
        bool ran = false;
        // A zero-delay timer runs the lambda from the event loop, so the window's print happens
        // while commands.run is handling 次へ; ran tells afterwards whether it got there at all.
        QTimer::singleShot(0, [&] {
            InvoiceWindow* w = invoiceWindow();
            // A failed ASSERT here returns only from the lambda, so ran stays false and the
            // EXPECT_TRUE after 次へ reports it.
            ASSERT_NE(w, nullptr);
            w->setPrinter(&printer);
            // The hooks stand in for both dialogs: "0" answers the print dialog as 印刷開始 ("1" gives
            // Cancelled in the window tests), and every PDF goes to the same path under
            // box.root(), replacing the one before.
            w->setPrintHooks([&] {
                PrintCommandHooks hooks;
                hooks.showPrintDialog = [](const PrintRenderer&) { return QStringLiteral("0"); };
                hooks.askPdfPath = [this](const QString&) { return box.root() + QStringLiteral("/invoice.pdf"); };
                return hooks;
            });
            outcome = w->printInvoiceCommand();
            ran = true;
            w->close();
        });
        commands.run(Command::HandOverToInvoice);  // 次へ
        EXPECT_TRUE(ran);
        return outcome;
    }

    // Static so that SetUpTestSuite's server and result reach every test's SetUp.
    static inline std::unique_ptr<test::PrivateCups> cups;
    static inline bool ready = false;
    bool saved = false;
};

TEST_F(InvoicePrinterTest, ComesOutWithThePagesOfItsPdfUnderItsName)
{
    // The PDF entry first gives the reference page count, which the queue's output must then
    // match.
    CurrentPrinter pdf(kPdfPrinterEntry);
    ASSERT_EQ(printInvoice(pdf), PrintCommandOutcome::Printed);
    const int pages = test::PrivateCups::pdfPages(box.root() + QStringLiteral("/invoice.pdf"));
    ASSERT_GT(pages, 0);

    CurrentPrinter queue(kQueue);
    // On failure this shows the first prompt, which holds the reason the queue gave.
    ASSERT_EQ(printInvoice(queue), PrintCommandOutcome::Printed) << prompter.prompts().value(0).text.toStdString();
    const int job = cups->lastJob();
    // An empty path fails the test with the server's log attached.
    const QString paper = cups->waitForJobPdf(job);
    ASSERT_FALSE(paper.isEmpty()) << cups->log().toStdString();
    EXPECT_EQ(test::PrivateCups::pdfPages(paper), pages);
    EXPECT_EQ(cups->jobName(job), QStringLiteral("ご請求書_山田商店_2024年1月締分"));  // as its PDF is named
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(InvoicePrinterTest, ARefusingQueueIsReportedNotBelievedPrinted)
{
    // The queue that cupsreject made refuse jobs.
    CurrentPrinter queue(kRefusing);
    EXPECT_EQ(printInvoice(queue), PrintCommandOutcome::Failed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    // The prompt is checked line by line: the heading first, then the queue's name, then a reason
    // that must contain 受け付けていません.
    EXPECT_TRUE(prompter.prompts()[0].text.startsWith(QStringLiteral("印刷できませんでした\n") + kRefusing + u'\n'))
        << prompter.prompts()[0].text.toStdString();
    EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("受け付けていません")));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
}

} // namespace
