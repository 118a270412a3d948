#include "products/ProductsController.h"

namespace ksrapo {

void ProductsController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::OpenProductRegister, [this](const CommandEvent&) { clearRegisterChanged(); });
    registry.on(Command::CloseSettingsPanel, [this](const CommandEvent&) { closeRegister(); });
}

// The register and the picker are not connected yet: the commands and the page's requests
// already reach these.
void ProductsController::clearRegisterChanged() {}
void ProductsController::closeRegister() {}
void ProductsController::openProductList(int) {}
void ProductsController::searchProduct(int) {}
void ProductsController::productNameLeft(int) {}

} // namespace ksrapo
