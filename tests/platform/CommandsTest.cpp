// Picture-button indexes to named commands, window key codes, and the registry that the
// features hand their work to.
#include "platform/Commands.h"

#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

TEST(Commands, ButtonIndexesAndKeyCodes)
{
    // Button indexes map straight to commands. 18, 19, 27 and 29 are gaps, and -1 and 32 lie
    // outside the table, so all of them give no command.
    EXPECT_EQ(commandOfButton(0), Command::NewSlip);
    EXPECT_EQ(commandOfButton(17), Command::ExportSlipCsv);
    EXPECT_EQ(commandOfButton(20), Command::SaveSlip);
    EXPECT_EQ(commandOfButton(31), Command::HideSupplierPanel);
    for (int none : {-1, 18, 19, 27, 29, 32})
        EXPECT_EQ(commandOfButton(none), std::nullopt) << none;
    // The key codes are Windows virtual-key codes: 118 is F7, 121 is F10 and 123 is F12.
    EXPECT_EQ(windowKeyOf(123), WindowKey::F12);
    EXPECT_EQ(windowKeyOf(118), WindowKey::F7);
    EXPECT_EQ(windowKeyOf(121), std::nullopt);  // F10 is no window key
}

TEST(Commands, TheRegistryRunsWhatWasRegisteredLastAndNothingElse)
{
    // run and runKey return whether a handler was found.
    CommandRegistry registry;
    QStringList ran;
    EXPECT_FALSE(registry.run(Command::ExportSlipText));
    registry.on(Command::ExportSlipText, [&](const CommandEvent&) { ran << "first"; });
    // This second registration replaces the first, so "first" never runs. The {1, 2} event below
    // carries shift 2, which is what gets recorded.
    registry.on(Command::ExportSlipText, [&](const CommandEvent& e) { ran << QString::number(e.shift); });
    registry.onKey(WindowKey::F7, [&] { ran << "F7"; });
    EXPECT_TRUE(registry.run(Command::ExportSlipText, {1, 2}));
    EXPECT_TRUE(registry.runKey(WindowKey::F7));
    EXPECT_FALSE(registry.runKey(WindowKey::F9));
    EXPECT_FALSE(registry.run(Command::ExportSlipCsv));
    EXPECT_EQ(ran, (QStringList{"2", "F7"}));
}

} // namespace
