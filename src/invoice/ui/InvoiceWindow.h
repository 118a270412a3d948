#pragma once
// The consolidated-invoice window Form2: a fixed-size modal window that shows an InvoiceForm
// on a white sheet laid out in millimetres (the positions the print uses), with a dark top bar
// holding 印刷 and CSV（エクセル）出力, and the receipt button beside the summary heads.
//
//   * A user's edit calls the form; a change of the form is shown by refresh(), which rewrites
//     only the widgets whose text differs.
//   * Typing 繰越額, 今回お買上額(税込) or (うち消費税) recomputes 今回ご請求額.
//   * Enter moves the focus along the customer block and the amounts, and down the supplier
//     block; entering a text box selects its text.
//   * Closing hides the window; it lives for the whole run and keeps what the hand-over does
//     not overwrite.
#include "printing/Seal.h"
#include "printing/ui/PrintPipeline.h"

#include "platform/ui/FormWindow.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace ksrapo {

class HighlightMask;
class InvoiceController;
class InvoiceForm;
class PictureButton;
class Prompter;
class ReceiptController;
class SlipSettings;
class InvoiceSettings;
class ComplianceSettings;

// What the invoice window reads of the user's options: the invoice's own group, the print
// options it shares with the slip (offsets, copy, colours, amount prefix) and the qualified
// invoice's check and archive.
struct InvoiceWindowSettings {
    const SlipSettings& slip;
    const InvoiceSettings& invoice;
    const ComplianceSettings& compliance;
};

class InvoiceWindow : public FormWindow {
    Q_OBJECT
public:
    InvoiceWindow(InvoiceController& controller, InvoiceWindowSettings settings, ReceiptController* receipt,
                  Prompter* prompter, QWidget* parent = nullptr);
    ~InvoiceWindow() override;

    // The caption: the main window's caption followed by " -合計請求書".
    static QString caption();

    // Takes the main window's seal and shows the window modally; returns when it is closed.
    void showModal(const SealState& mainSeal);
    // Shows the form's contents (after a hand-over, or a change from outside).
    void refresh();

    // 印刷: the print dialog, then PrintInvoice on the current printer.
    PrintCommandOutcome printInvoiceCommand();
    void setPrinter(CurrentPrinter* printer) { m_printing.setPrinter(printer); }
    void setPrintHooks(std::function<PrintCommandHooks()> hooks) { m_printing.setHooks(std::move(hooks)); }
    // CSV（エクセル）出力 and the receipt button.
    QString exportCsvCommand();
    void handToReceipt();
    // 電子インボイス beside 印刷 and CSV: the invoice as a digital invoice (JP PINT), through
    // the controller.
    void digitalInvoiceCommand();

    const SealState& seal() const { return m_seal; }

    // Controls, for the tests.
    QLineEdit* title() const { return m_title; }
    QComboBox* month() const { return m_month; }
    // The closing period's dates beside 締分, as the print shows them.
    QLabel* period() const { return m_period; }
    QLineEdit* text1(int i) const { return m_text1.at(size_t(i)); }
    QComboBox* comboKeisyou() const { return m_keisyou; }
    QLineEdit* text2(int i) const { return m_text2.at(size_t(i)); }
    QLabel* labelQ(int i) const { return m_labelQ.at(size_t(i)); }
    QLabel* totals(int column, int row) const { return m_totals.at(size_t(column)).at(size_t(row)); }
    QTableWidget* grid() const { return m_grid; }
    QPlainTextEdit* message() const { return m_message; }
    QLabel* sealPicture() const { return m_sealLabel; }
    PictureButton* printButton() const { return m_printButton; }
    PictureButton* csvButton() const { return m_csvButton; }
    PictureButton* receiptButton() const { return m_receiptButton; }
    PictureButton* digitalInvoiceButton() const { return m_pintButton; }

private:
    QLineEdit* makeEdit(const QString& name, const PrintFont& font, Qt::Alignment align);
    QComboBox* makeCombo(const QString& name, const QStringList& items, const PrintFont& font);
    PictureButton* makeButton(int index, const QString& tip, QWidget* parent, double left, double top);
    void build();
    void placeSeal();
    void updateReducedRateNote();
    void focusNext(QWidget* from) override;

    InvoiceController& m_controller;
    InvoiceForm& m_form;
    InvoiceWindowSettings m_settings;
    ReceiptController* m_receipt;
    Prompter* m_prompter;
    SealState m_seal;
    FormWindowPrinting m_printing{this};
    bool m_syncing = false;

    QWidget* m_topBar = nullptr;
    QWidget* m_sheet = nullptr;
    HighlightMask* m_mask = nullptr;
    PictureButton* m_printButton = nullptr;
    PictureButton* m_csvButton = nullptr;
    PictureButton* m_receiptButton = nullptr;
    PictureButton* m_pintButton = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_month = nullptr;
    QLabel* m_period = nullptr;
    QComboBox* m_keisyou = nullptr;
    std::array<QLineEdit*, 11> m_text1{};
    std::array<QLineEdit*, 4> m_text2{};
    std::array<QLabel*, 17> m_labelQ{};
    std::array<std::array<QLabel*, 3>, 3> m_totals{};
    QLabel* m_band = nullptr;
    QTableWidget* m_grid = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_sealLabel = nullptr;
};

// Gives the controller the main window's settings and seal and an invoice window, made on
// first use as a child of `parent` (object name "Form2") and kept for the run; its receipt
// button fills the receipt through `receipt`.
void attachInvoiceWindow(InvoiceController& controller, InvoiceWindowSettings settings, const SealState& seal,
                         ReceiptController* receipt, Prompter* prompter, QWidget* parent);

} // namespace ksrapo
