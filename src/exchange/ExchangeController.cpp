#include "exchange/ExchangeController.h"

#include "startup/Startup.h"

namespace ksrapo {

void ExchangeController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::HandToTransferForm, [this](const CommandEvent&) { handSlipToTransferForm(); });
    registry.on(Command::HandToBookkeeping, [this](const CommandEvent&) { handSlipToBookkeeping(); });
    registry.on(Command::SendToAddressBook, [this](const CommandEvent&) { sendCustomerToAddressBook(); });
    registry.on(Command::SearchPostalCode, [this](const CommandEvent& e) { searchPostalCode(e); });
    registry.on(Command::PrintGroupSlips, [this](const CommandEvent&) { printGroupSlips(); });
    registry.onKey(WindowKey::F12, [this] { importAddressBookData(); });
    registry.onKey(WindowKey::F11, [this] { importGiftOrder(); });
    registry.onKey(WindowKey::F9, [this] { takeOverPostalCode(); });
}

void ExchangeController::registerStartupSteps(StartupSteps& steps)
{
    steps.importAddressBookData = [this](StartupContext&) { importAddressBookData(); };
    steps.importGiftOrder = [this](StartupContext&) { importGiftOrder(); };
}

// The exchange files and the companion programs are not connected yet: each command is
// registered so that the window and the command line already reach it.
void ExchangeController::handSlipToTransferForm() {}
void ExchangeController::handSlipToBookkeeping() {}
void ExchangeController::sendCustomerToAddressBook() {}
void ExchangeController::searchPostalCode(const CommandEvent&) {}
void ExchangeController::importAddressBookData() {}
void ExchangeController::importGiftOrder() {}
void ExchangeController::takeOverPostalCode() {}
void ExchangeController::printGroupSlips() {}

} // namespace ksrapo
