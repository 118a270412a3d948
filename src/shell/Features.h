#pragma once
// The features of the main window, assembled in one place: their widget-free controllers
// (products, slip export, consolidated invoice, receipt, companion exchange), the widgets that
// show them on the window (the product register frame and picker list, the customer picker,
// the registration note, the closing-period and supplier-profile panels, the invoice and
// receipt windows), their commands, and their start-up and shutdown steps.
//
// The window stays a window: it owns its controls, dispatches the picture buttons and keys
// and keeps the geometry; the features reach it only through its face (WindowFace: the page,
// the panels' frames, the settings, the prompter, the command registry, the step lists). The
// program composes the two: main() makes the window, then the features for it.
#include <QObject>
#include <QString>
#include <memory>

namespace ksrapo {

class ClosingPeriodPanel;
class ContinuousPrintNote;
class CustomerPickerList;
class CustomerSuggestions;
class ExchangeController;
class GiftTotalCheck;
class InvoiceController;
class Launcher;
class ProductPickerList;
class ProductRegisterFrame;
class ProductsController;
class ReceiptController;
class SlipExportController;
class SlipSeal;
struct SlipPrintOptions;
class SupplierProfilePanel;
class WindowFace;
namespace pint {
class PintCommand;
class PintExporter;
} // namespace pint

class Features : public QObject {
    Q_OBJECT
public:
    // Makes the controllers, hands their commands to `window`, shows the features on it and
    // gives them its hooks, and contributes their start-up and shutdown steps. The window's
    // controls exist by then.
    explicit Features(WindowFace& window);
    ~Features() override;

    ProductsController& products() { return *m_products; }
    ExchangeController& exchange() { return *m_exchange; }
    // 電子インボイス of the slip page and of the invoice window.
    pint::PintCommand& digitalInvoice() { return *m_pint; }
    ProductPickerList* productList() const { return m_productList; }
    ProductRegisterFrame* registerFrame() const { return m_registerFrame; }
    CustomerPickerList* customerList() const { return m_customerList; }
    CustomerSuggestions& customerSuggestions() { return *m_customers; }
    ClosingPeriodPanel* closingPeriodPanel() const { return m_periodPanel; }
    SupplierProfilePanel* supplierProfilePanel() const { return m_profilePanel; }
    // The seal of the supplier block and its menu.
    SlipSeal& seal() { return *m_seal; }
    // LoadSeal for the supplier name Text1(8); the seal box and the supplier lines follow.
    void loadSeal();
    // What the print commands print with: the seal as the slip page shows it, the fonts.
    SlipPrintOptions slipPrintOptions() const;
    ContinuousPrintNote* continuousPrintNote() const { return m_continuousNote; }

    // The features that start programs use this launcher from now on.
    void setLauncher(Launcher* launcher);
    // A click on CommandS(i): the supplier-profile panel (i = 0 save, 1 recall).
    void supplierProfileClicked(int i);

    // Asked before a slip without a number (empty or 0) is printed (Yes/No, Yes by default):
    // "伝票番号がありません。このまま印刷しますか？"
    static QString missingSlipNumberQuestion();

private:
    void makeControllers();
    void joinSlipPage();
    void joinSettingsPanel();
    void joinClosingPanel();
    void joinSupplierPanel();
    void joinExchange();
    void joinSeal();
    void addSteps();
    // 印刷 of the register frame: the scope asked, then the list on the current printer.
    void printProductList(int firstVisible);
    // 印刷 of the toolbar: the slip on the one print pipeline.
    void printSlip();
    // 電子インボイス: the slip, or the invoice of the invoice window, as a JP PINT file.
    void exportDigitalInvoice(bool invoice);

    WindowFace& m_window;
    SlipSeal* m_seal = nullptr;
    std::unique_ptr<ProductsController> m_products;
    std::unique_ptr<SlipExportController> m_exports;
    std::unique_ptr<InvoiceController> m_invoice;
    std::unique_ptr<ReceiptController> m_receipt;
    std::unique_ptr<ExchangeController> m_exchange;
    std::unique_ptr<pint::PintExporter> m_pintExporter;
    std::unique_ptr<pint::PintCommand> m_pint;

    ProductRegisterFrame* m_registerFrame = nullptr;
    ProductPickerList* m_productList = nullptr;
    CustomerSuggestions* m_customers = nullptr;
    CustomerPickerList* m_customerList = nullptr;
    ClosingPeriodPanel* m_periodPanel = nullptr;
    SupplierProfilePanel* m_profilePanel = nullptr;
    ContinuousPrintNote* m_continuousNote = nullptr;
    GiftTotalCheck* m_giftCheck = nullptr;
};

} // namespace ksrapo
