/*
 * Owns the register, the settings form and the slip-line picker, and passes the window's calls on
 * to them. The form and the picker hold references to m_register, so it must be built before them,
 * as its declaration order ensures. Both opening the register frame and closing it reload the
 * register before anything reads it again.
 */
#include "products/ProductsController.h"

namespace ksrapo {

ProductsController::ProductsController(SlipDocument& slip)
    : m_slip(slip), m_form(m_register), m_picker(slip, m_register)
{
}

void ProductsController::setRegisterFolder(const QString& folder)
{
    m_register.setFolder(folder);
    m_picker.reload();
    // The picker has just read every product file, so its prices fill the form's cache and the
    // settings list does not read the same files again.
    m_form.knowPrices(m_picker.entries(), m_picker.entryPrices());
}

void ProductsController::setPrompter(Prompter* prompter)
{
    m_form.setPrompter(prompter);
    m_picker.setPrompter(prompter);
}

void ProductsController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::OpenProductRegister, [this](const CommandEvent&) { clearRegisterChanged(); });
    registry.on(Command::CloseSettingsPanel, [this](const CommandEvent&) { closeRegister(); });
}

void ProductsController::clearRegisterChanged()
{
    // The register is re-read and the price cache emptied, so the frame starts from the files as
    // they are now.
    m_register.reload();
    m_form.clearChanged();
}

bool ProductsController::closeRegister()
{
    if (!m_form.closeRegister())
        return false;
    // The register reloads before the picker, so the picker takes a snapshot of the fresh list.
    m_register.reload();
    m_picker.reload();
    return true;
}

void ProductsController::openProductList(int line)
{
    m_picker.OpenProductList(line);
}

void ProductsController::searchProduct(int line)
{
    m_picker.searchFromNameField(line);
}

void ProductsController::productNameLeft(int line)
{
    m_picker.nameLeft(line);
}

} // namespace ksrapo
