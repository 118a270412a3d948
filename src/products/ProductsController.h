#pragma once
// The product register of the main window, without widgets: the register frame of the
// settings panel (opened by 登録商品設定, closed with its closing step) and the picker on
// the slip lines (▼, F3, a product number typed into the name box). It registers its
// commands with the window's registry; the window connects the page's picker requests.
#include "platform/Commands.h"

namespace ksrapo {

class SlipDocument;

class ProductsController {
public:
    explicit ProductsController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);

    void clearRegisterChanged();      // the register frame is opened
    void closeRegister();             // the settings panel is closed
    void openProductList(int line);   // ▼, Up/Down in TextHinmei
    void searchProduct(int line);     // F3 in TextHinmei
    void productNameLeft(int line);   // a product number typed into TextHinmei

private:
    SlipDocument& m_slip;
};

} // namespace ksrapo
