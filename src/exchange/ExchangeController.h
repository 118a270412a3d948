#pragma once
// The companion exchange of the main window, without widgets: the hand-overs to the transfer
// form, the bookkeeping program and the address book, the postal-code search and take-over,
// the imports from the address book and from a gift order, and the continuous print of an
// address-book group. It registers its commands and window keys with the window's registry.
#include "platform/Commands.h"

namespace ksrapo {

class SlipDocument;
struct StartupSteps;

class ExchangeController {
public:
    explicit ExchangeController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);
    // The command-line tokens of the companions: "kapp5" imports the address book's data,
    // "Kovrel" a gift order, at the end of start-up.
    void registerStartupSteps(StartupSteps& steps);

    void handSlipToTransferForm();
    void handSlipToBookkeeping();
    void sendCustomerToAddressBook();
    void searchPostalCode(const CommandEvent& event);
    void importAddressBookData();  // Shift+F12, command line "kapp5"
    void importGiftOrder();        // Shift+F11, command line "Kovrel"
    void takeOverPostalCode();     // Shift+F9
    void printGroupSlips();        // 連続印刷開始

private:
    SlipDocument& m_slip;
};

} // namespace ksrapo
