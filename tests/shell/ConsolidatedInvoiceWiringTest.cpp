// The main window's wiring of the consolidated invoice. The closing-period panel, the invoice
// window and the receipt window themselves are tested beside their library (tests/invoice);
// this guards what the window adds: 計算 of the open panel reads the chosen slip and shows the
// panel in the window's frame with the candidate list focused (Form1 and Features), the
// panel's picture buttons 24, 25 and 戻る reach the controller and the frame, and 次へ hides the
// frame and opens the invoice window as a child of the main window, whose receipt button opens
// the receipt window there too (Features hands the invoice window the receipt controller).
#include "invoice/ui/ClosingPeriodPanel.h"
#include "invoice/ui/InvoiceWindow.h"
#include "platform/Prompter.h"
#include "receipt/ui/ReceiptWindow.h"
#include "shell/Form1.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "StartedWindow.h"
#include "support/CustomerSlips.h"
#include "PressButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

class ConsolidatedInvoiceInWindow : public test::StartedWindow {
protected:
    void save(const char* day, const char* number, const char* price)
    {
        test::typeYamadaSlip(doc, day, number, price);
        ASSERT_TRUE(form.slipFiles().SaveSlip(false).saved());
    }
    // The open panel (8), the slip chosen in its list, then 計算 (21).
    void calculate()
    {
        pressButton(form, Command::ShowOpenPanel);
        ASSERT_TRUE(form.slipFiles().list().selectName(QStringLiteral("240115_00000001_山田商店")));
        pressButton(form, Command::GatherCustomerSlips);
        ASSERT_TRUE(form.closingPanel()->isVisible());
    }
};

TEST_F(ConsolidatedInvoiceInWindow, TheToolbarAndThePanelButtonsReachTheInvoice)
{
    save("2024/01/15", "1", "1000");
    save("2024/02/15", "2", "2000");

    calculate();
    ClosingPeriodPanel* panel = form.closingPeriodPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(form.closingPanel()));
    EXPECT_EQ(panel->listGD()->count(), 2);
    EXPECT_EQ(panel->listGD()->selectedItems().size(), 2);
    EXPECT_EQ(panel->total(2, 2)->text(), QStringLiteral("3300"));
    EXPECT_EQ(QApplication::focusWidget(), panel->listGD());

    panel->listGD()->clearSelection();
    EXPECT_EQ(panel->total(2, 2)->text(), QStringLiteral("0"));
    pressButton(form, Command::SelectAllClosingSlips);
    EXPECT_EQ(panel->listGD()->selectedItems().size(), 2);
    EXPECT_EQ(panel->total(0, 1)->text(), QStringLiteral("300"));

    panel->carriedOver()->setText(QStringLiteral("1500"));
    emit panel->carriedOver()->textEdited(QStringLiteral("1500"));  // as typing reports it
    pressButton(form, Command::ResetCarriedOver);  // the carried-over amount back to 0
    EXPECT_EQ(panel->carriedOver()->text(), QStringLiteral("0"));

    pressButton(form, Command::HideClosingPanel);
    EXPECT_FALSE(form.closingPanel()->isVisible());

    // 次へ: the frame goes, the invoice window of the window opens; its receipt button opens
    // the window's receipt.
    calculate();
    bool invoiceShown = false;
    bool receiptShown = false;
    QTimer::singleShot(0, [&] {
        auto* w = form.findChild<InvoiceWindow*>(QStringLiteral("Form2"));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(form.closingPanel()->isVisible());
        EXPECT_EQ(w->text1(3)->text(), QStringLiteral("山田商店"));
        invoiceShown = true;
        QTimer::singleShot(0, [&] {
            auto* r = form.findChild<ReceiptWindow*>(QStringLiteral("Form3"));
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->isVisible());
            EXPECT_EQ(r->text1(3)->text(), QStringLiteral("山田商店"));
            receiptShown = true;
            r->close();
        });
        w->handToReceipt();
        w->close();
    });
    pressButton(form, Command::HandOverToInvoice);
    EXPECT_TRUE(invoiceShown);
    EXPECT_TRUE(receiptShown);
}

} // namespace
