// The receipt window: opened from the slip by the receipt button's command, its fields, the
// Enter chain, the settings file while shown, the highlight and the print command.
#include "ReceiptDesk.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "platform/Prompter.h"
#include "platform/ui/PictureButton.h"
#include "printing/Seal.h"
#include "printing/ui/PrintDialog.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptForm.h"
#include "receipt/ReceiptPrint.h"
#include "printing/RecordingPrintSurface.h"
#include "receipt/ui/ReceiptWindow.h"
#include "printing/ComplianceSettings.h"
#include "receipt/ReceiptSettings.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QTimer>

using namespace ksrapo;
using F = SlipField;

namespace {

class ReceiptWindowTest : public test::ReceiptDesk {
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, so the two values below overlay what it prepared and
        // are in place before attachWindow.
        ReceiptDesk::SetUp();
        slip.setText(F::Text1, 8, QStringLiteral("鈴木商事"));
        receiptSettings.setComboTadashi(3);
        attachWindow();
    }
};

TEST_F(ReceiptWindowTest, OpensFromTheSlipWithItsCustomerAmountNoteAndTotals)
{
    openReceipt([&](ReceiptWindow& w) {
        // The title is the main caption followed by " -領収証". Text2(1) joins an eight-digit number
        // and the date that Text2(5) shows alone.
        EXPECT_EQ(w.windowTitle(), mainCaption() + QStringLiteral(" -領収証"));
        EXPECT_EQ(w.text1(3)->text(), QStringLiteral("山田商店"));
        EXPECT_EQ(w.text1(8)->text(), QStringLiteral("鈴木商事"));
        EXPECT_EQ(w.comboKeisyou()->currentText(), slip.text(F::ComboKeisyou));
        EXPECT_EQ(w.text2(0)->text(), QStringLiteral("12,000"));
        EXPECT_EQ(w.text2(1)->text(), QStringLiteral("00000012 2026/12/01"));
        EXPECT_EQ(w.text2(5)->text(), QStringLiteral("2026/12/01"));
        EXPECT_EQ(w.combo1(0)->currentText(), QStringLiteral("\\"));
        EXPECT_EQ(w.combo1(1)->currentText(), QStringLiteral("-"));
        // Columns 0 and 2 of the totals grid mirror the slip's subtotal and total labels for rows
        // 0 to 2. Column 1 is left to the stamp-note test.
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(w.totals(0, r)->text(), slip.text(F::LabelShoukei, r));
            EXPECT_EQ(w.totals(2, r)->text(), slip.text(F::LabelGoukei, r));
        }
        EXPECT_EQ(w.labelQ(1)->text(), QStringLiteral("領　収　証"));
        EXPECT_EQ(w.labelQ(1)->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
        // Text1(3) sits at 27.517 mm, 48.683 mm of the client area.
        EXPECT_NEAR(w.text1(3)->x() / w.pixelsPerMm(), 27.517, 0.3);
        EXPECT_NEAR(w.text1(3)->y() / w.pixelsPerMm(), 48.683, 0.3);
    });
    // A second opening refills every field from the slip.
    slip.setText(F::Text1, 3, QStringLiteral("佐藤商店"));
    // The slip changed after the first window closed, so this text can only come from refilling
    // from the slip.
    openReceipt([&](ReceiptWindow& w) { EXPECT_EQ(w.text1(3)->text(), QStringLiteral("佐藤商店")); });
}

TEST_F(ReceiptWindowTest, EnterFollowsTheReceiptChain)
{
    openReceipt([&](ReceiptWindow& w) {
        // The expected Enter order. The last entry repeats Text1(3), so after the seventeenth
        // press focus must wrap back to the start of the chain.
        QWidget* chain[] = {w.text1(3), w.comboKeisyou(), w.text1(4), w.text2(5), w.combo1(0), w.text2(0),
                            w.combo1(1), w.text2(1), w.text1(5), w.text1(6), w.text1(7), w.text1(8),
                            w.text1(9), w.text1(10), w.text1(0), w.text1(1), w.text1(2), w.text1(3)};
        chain[0]->setFocus();
        // Stopping at k + 1 < size keeps chain[k + 1] in range. Each press goes to the widget that
        // should hold focus at that step.
        for (size_t k = 0; k + 1 < std::size(chain); ++k) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(chain[k], &enter);
            // The window's focus widget (the window need not be active offscreen).
            EXPECT_EQ(w.focusWidget(), chain[k + 1]) << k;
        }
        EXPECT_TRUE(w.isVisible());  // Enter never closes it
    });
}

TEST_F(ReceiptWindowTest, MarksAndReductionAreSavedWhileShownAndTextsDropLineBreaks)
{
    // The path is taken before opening, so the nothing-written check and the later reads look at
    // the same file.
    const QString path = controller.form().settingsPath();
    openReceipt([&](ReceiptWindow& w) {
        EXPECT_FALSE(QFile::exists(path));  // the fill wrote nothing
        // The zoom click and the mark choice both happen while the window is shown, which is when
        // changes reach the settings file.
        w.checkZoom()->click();
        w.combo1(1)->setCurrentIndex(2);  // 也
        w.text1(1)->setText(QString());
        // Clearing and then inserting sends the pasted text through the edit. The form keeps the
        // two parts joined with nothing in place of the CR LF.
        w.text1(1)->insert(QStringLiteral("東京都\r\n港区"));
        EXPECT_EQ(controller.form().text1(1), QStringLiteral("東京都港区"));
    });
    // There are six CRLF-ended lines: the first mark, the second mark's encoded bytes, 1 for the
    // zoom box, then three empty lines.
    const QByteArray written("\\\r\n\x96\xe7\r\n" "1\r\n\r\n\r\n\r\n");
    EXPECT_EQ(test::readAll(path), written);
    // Hidden, a change is not written.
    controller.form().setZoom(false);
    EXPECT_EQ(test::readAll(path), written);
}

TEST_F(ReceiptWindowTest, HighlightCoversThePrintButtonUntilThePointerLeaves)
{
    openReceipt([&](ReceiptWindow& w) {
        // The hovered signal is emitted directly, so no real pointer is needed offscreen. The
        // highlight must then take the button's exact geometry.
        emit w.printButton()->hovered(11);
        EXPECT_TRUE(w.highlight()->isVisible());
        EXPECT_EQ(w.highlight()->geometry(), w.printButton()->geometry());
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // A plain mouse move over the TopBar child is enough to hide the highlight again.
        QApplication::sendEvent(w.findChild<QWidget*>(QStringLiteral("TopBar")), &move);
        EXPECT_FALSE(w.highlight()->isVisible());
    });
}

TEST_F(ReceiptWindowTest, PrintLeavesThePaperPortraitWhateverHappened)
{
    // A PDF printer entry lets the Printed case produce a real file at the path the hook returns.
    CurrentPrinter printer(kPdfPrinterEntry);
    const QString pdf = sandbox.root() + QStringLiteral("/receipt.pdf");
    // Dialog result "1" cancels and "0" goes ahead. With "0" and a folder that does not exist the
    // print fails, so all three outcomes are run.
    const struct {
        const char* result;
        QString path;
        PrintCommandOutcome outcome;
    } cases[] = {
        {"1", pdf, PrintCommandOutcome::Cancelled},
        {"0", pdf, PrintCommandOutcome::Printed},
        {"0", sandbox.root() + QStringLiteral("/missing/folder/r.pdf"), PrintCommandOutcome::Failed},
    };
    // Zoom is switched on once for all cases. The printer is turned landscape before each print,
    // so portrait afterwards shows the command restored it on every outcome.
    controller.form().setZoom(true);
    for (const auto& c : cases) {
        openReceipt([&](ReceiptWindow& w) {
            w.setPrinter(&printer);
            w.setPrintHooks([&] {
                PrintCommandHooks hooks;
                hooks.showPrintDialog = [&](const PrintRenderer&) { return QString::fromLatin1(c.result); };
                hooks.askPdfPath = [&](const QString& proposed) {
                    // The proposed file name ends with 領収証_ followed by the customer name shown in
                    // Text1(3).
                    EXPECT_TRUE(proposed.endsWith(QStringLiteral("領収証_山田商店.pdf")));
                    return c.path;
                };
                return hooks;
            });
            printer.printer()->setPageOrientation(QPageLayout::Landscape);
            EXPECT_EQ(w.printReceiptCommand(), c.outcome) << c.result;
            EXPECT_EQ(printer.printer()->pageLayout().orientation(), QPageLayout::Portrait) << c.result;
        });
    }
    // Only the Printed case writes receipt.pdf. A size above 1000 bytes shows content was written,
    // not just an empty file.
    EXPECT_GT(QFile(pdf).size(), 1000);
    // The failed print was reported.
    ASSERT_FALSE(prompter.prompts().isEmpty());
}

} // namespace

namespace {

TEST_F(ReceiptWindowTest, TheStampNoteShowsInTheWindowAndNeverInThePrint)
{
    slip.setText(F::TextSuu, 0, QStringLiteral("60"));  // 60 × 1,000
    openReceipt([&](ReceiptWindow& w) {
        auto* note = w.findChild<QLabel*>(QStringLiteral("RevenueStampNote"));
        ASSERT_NE(note, nullptr);
        const QString before = slip.text(F::LabelShoukei, 2);
        ASSERT_FALSE(w.totals(1, 2)->text().isEmpty());
        // The note is visible exactly when the slip's third subtotal row is 50,000 or more, so the
        // check holds whichever side the fixture amount falls on.
        EXPECT_EQ(before.toInt() >= 50000, note->isVisibleTo(&w)) << before.toStdString();
        EXPECT_EQ(note->text(), QStringLiteral("収入印紙が必要です（¥200）"));
        // Replacing the amount with 1,000 hides the note, and appending 000 makes 1,000,000 and
        // shows it, so the note follows edits and not just the fill.
        w.text2(0)->setText(QString());
        w.text2(0)->insert(QStringLiteral("1,000"));
        EXPECT_FALSE(note->isVisibleTo(&w));
        w.text2(0)->insert(QStringLiteral("000"));  // 1,000,000 with the tax shown
        EXPECT_TRUE(note->isVisibleTo(&w));
    });
    RecordingPrintSurface surface;
    // The form is printed after the window has closed, onto a surface that records each call. No
    // recorded text may carry the stamp wording.
    PrintReceipt(surface, controller.form(), receiptPrintOptions(settings));
    for (const RecordedCall& c : surface.calls())
        EXPECT_FALSE(c.text.contains(QStringLiteral("収入印紙")));
}

TEST_F(ReceiptWindowTest, PrintAsksFirstWhenCheckedAndKeepsAPdfInTheArchiveFolder)
{
    CurrentPrinter printer(kPdfPrinterEntry);
    const QString archive = sandbox.root() + QStringLiteral("/archive");
    QDir().mkpath(archive);
    // With the check switched on and an existing archive folder, the print command first runs the
    // checks and then files a copy.
    compliance.setCheckBeforePrint(true);
    compliance.setArchiveFolder(archive);
    int dialogs = 0;
    openReceipt([&](ReceiptWindow& w) {
        w.setPrinter(&printer);
        w.setPrintHooks([&] {
            PrintCommandHooks hooks;
            hooks.showPrintDialog = [&](const PrintRenderer&) { return ++dialogs, QStringLiteral("0"); };
            hooks.askPdfPath = [&](const QString&) { return sandbox.root() + QStringLiteral("/receipt.pdf"); };
            return hooks;
        });
        // Answering No to the missing-registration prompt cancels before the print dialog opens,
        // which the dialog counter confirms.
        prompter.queue(PromptAnswer::No);  // no registration number: go back
        EXPECT_EQ(w.printReceiptCommand(), PrintCommandOutcome::Cancelled);
        EXPECT_EQ(dialogs, 0);
        prompter.queue(PromptAnswer::Yes);  // print anyway
        EXPECT_EQ(w.printReceiptCommand(), PrintCommandOutcome::Printed);
    });
    // There is one prompt per command: the first was answered No, the second Yes.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts().at(0).text.contains(QStringLiteral("・登録番号（T＋13桁）がありません")));
    EXPECT_EQ(prompter.prompts().at(0).defaultAnswer, PromptAnswer::No);
    // The archive name joins date, amount, customer and document: 2026/12/01 becomes 20261201 and
    // 12,000 becomes 12000.
    EXPECT_EQ(QDir(archive).entryList(QDir::Files), QStringList{QStringLiteral("20261201_12000_山田商店_領収証.pdf")});
}

} // namespace
