#pragma once
// The receipt window as the slip's receipt button opens it: a typed example slip, its settings,
// a seal, the window attached to the controller's command, and a runner that opens the window,
// lets a test work in it and closes it.
#include "platform/Commands.h"
#include "platform/Prompter.h"
#include "printing/ComplianceSettings.h"
#include "printing/Seal.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptSettings.h"
#include "receipt/ui/ReceiptWindow.h"
#include "slip/SlipDocument.h"
#include "slip/SlipSettings.h"
#include "support/CustomerSlips.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace ksrapo::test {

class ReceiptDesk : public ::testing::Test {
protected:
    // The example slip: twelve apples at 1,000 yen, number 00000012 of 2026/12/01.
    void SetUp() override
    {
        QDir().mkpath(sandbox.dataFolder());
        typeSlip(slip, {.day = "2026/12/01", .number = "00000012", .item = "りんご", .quantity = "12", .price = "1000"});
    }

    // The receipt window on the receipt button's command, with the settings as they are now.
    void attachWindow()
    {
        attachReceiptWindow(controller, {settings, receiptSettings, compliance}, seal, &prompter, &parent);
    }

    // Runs the receipt button's command; `inside` sees the open window, which is then closed.
    void openReceipt(const std::function<void(ReceiptWindow&)>& inside)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* w = parent.findChild<ReceiptWindow*>(QStringLiteral("Form3"));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            inside(*w);
            ran = true;
            w->close();
        });
        registry.run(Command::HandOverToReceipt);
        EXPECT_TRUE(ran);
    }

    Sandbox sandbox;
    ScriptedPrompter prompter;
    SlipDocument slip;
    SlipSettings settings;
    ReceiptSettings receiptSettings;
    ComplianceSettings compliance;
    SealState seal;
    QWidget parent;
    ReceiptController controller{slip};
    CommandRegistry registry = [this] {
        CommandRegistry r;
        controller.registerCommands(r);
        return r;
    }();
};

} // namespace ksrapo::test
