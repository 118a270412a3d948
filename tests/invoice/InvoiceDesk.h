#pragma once
// The consolidated invoice's windows without the main window: the slip and its saved files in
// a data root of their own, the invoice and receipt controllers with their windows attached,
// and the closing-period panel in a frame that the controller shows and hides. The commands go
// through the controllers' registry, the one the main window's picture buttons run.
#include "common/Folders.h"
#include "invoice/InvoiceController.h"
#include "invoice/ui/ClosingPeriodPanel.h"
#include "invoice/ui/InvoiceWindow.h"
#include "platform/Commands.h"
#include "platform/Prompter.h"
#include "printing/Seal.h"
#include "receipt/ReceiptController.h"
#include "receipt/ui/ReceiptWindow.h"
#include "invoice/InvoiceSettings.h"
#include "printing/ComplianceSettings.h"
#include "receipt/ReceiptSettings.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace ksrapo::test {

class InvoiceDesk : public ::testing::Test {
protected:
    InvoiceDesk()
    {
        invoice.registerCommands(commands);
        receipt.registerCommands(commands);
        attachReceiptWindow(receipt, {slipSettings, receiptSettings, compliance}, seal, &prompter, &host);
        attachInvoiceWindow(invoice, {slipSettings, invoiceSettings, compliance}, seal, &receipt, &prompter, &host);

        panel = new ClosingPeriodPanel(invoice, invoiceSettings, frame);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        frame->hide();
        invoice.setSlipList(&files.list());
        invoice.setPrompter(&prompter);
        invoice.setChanged([this] { panel->refresh(); });
        invoice.setHidePanel([this] { frame->hide(); });
        invoice.setShowPanel([this] { frame->show(); });

        host.resize(800, 600);
        host.show();
        host.activateWindow();
        QApplication::processEvents();
    }

    // 計算 on the saved slip `name`, as the open panel's button runs it: the slip is read into
    // the slip page, then its customer's slips are gathered into the panel, which shows.
    void calculate(const QString& name)
    {
        ASSERT_TRUE(files.list().selectName(name));
        ASSERT_EQ(files.openForCalculation(), OpenOutcome::Opened);
        commands.run(Command::GatherCustomerSlips);
        ASSERT_TRUE(frame->isVisible());
    }

    InvoiceWindow* invoiceWindow() const { return host.findChild<InvoiceWindow*>(QStringLiteral("Form2")); }
    ReceiptWindow* receiptWindow() const { return host.findChild<ReceiptWindow*>(QStringLiteral("Form3")); }

    Sandbox box;
    const QString slipFolder = [] {
        const QString folder = slipFilesFolder(locateDataRoot());
        QDir().mkpath(folder);
        return folder;
    }();
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    // The option groups the windows are handed, as the main window's settings hold them.
    SlipSettings slipSettings;
    InvoiceSettings invoiceSettings;
    ReceiptSettings receiptSettings;
    ComplianceSettings compliance;
    SealState seal;
    SlipFiles files{doc, &prompter, slipFolder};
    InvoiceController invoice{doc};
    ReceiptController receipt{doc};
    CommandRegistry commands;
    // The windows' parent, and the frame the panel lies in, as on the main window's desk.
    QWidget host;
    QWidget* frame = new QWidget(&host);
    ClosingPeriodPanel* panel = nullptr;
};

} // namespace ksrapo::test
