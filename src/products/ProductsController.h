#pragma once
// The product register of the main window, without widgets: the register frame of the
// settings panel (opened by 登録商品設定, closed with its closing step) and the picker on
// the slip lines (▼, F3, a product number typed into the name box). It registers its
// commands with the window's registry; the window connects the page's picker requests, shows
// form().entries() and picker().entries() in its two lists and binds the signals of both.
#include "platform/Commands.h"
#include "products/ProductPicker.h"
#include "products/core/ProductRegister.h"
#include "products/ProductRegisterForm.h"

namespace ksrapo {

class Prompter;
class SlipDocument;

class ProductsController {
public:
    explicit ProductsController(SlipDocument& slip);

    // The register folder (start-up, once the data root is known); reads it and fills both lists.
    void setRegisterFolder(const QString& folder);
    void setPrompter(Prompter* prompter);
    // Check1 "商品Noを商品名欄に転記しない" of the settings.
    void setOmitNumber(bool on) { m_picker.setOmitNumber(on); }

    ProductRegister& productRegister() { return m_register; }
    ProductRegisterForm& form() { return m_form; }
    ProductPicker& picker() { return m_picker; }

    void registerCommands(CommandRegistry& registry);

    void clearRegisterChanged();      // the register frame is opened
    // The settings panel is closed: after a registration the saving message is shown and the
    // picker list reads the register folder again. Returns whether that happened.
    bool closeRegister();
    void openProductList(int line);   // ▼, Up/Down in TextHinmei
    void searchProduct(int line);     // F3 in TextHinmei
    void productNameLeft(int line);   // a product number typed into TextHinmei

private:
    SlipDocument& m_slip;
    ProductRegister m_register;
    ProductRegisterForm m_form;
    ProductPicker m_picker;
};

} // namespace ksrapo
