#pragma once
// The receipt window Form3: a fixed-size modal window that shows a ReceiptForm on a white
// sheet laid out in millimetres (the positions the print uses), with a top bar holding
// 縮小して印刷する (CheckZOOM) and the print button.
//
//   * A user's edit calls the form's setter; a change of the form rewrites the widgets whose
//     text differs, so no reaction runs twice.
//   * Enter moves the focus along the receipt: Text1(3) → ComboKeisyou → Text1(4) → Text2(5)
//     → Combo1(0) → Text2(0) → Combo1(1) → Text2(1) → Text1(5); Text1(i) → Text1(i + 1) for
//     the other block lines, Text1(10) → Text1(0). Entering a text box selects its text.
//   * Loading the window reads the receipt settings file; while the window is shown, every
//     change of a mark or of CheckZOOM rewrites it.
//   * Closing hides the window; it lives for the whole run.
#include "printing/ui/PrintPipeline.h"

#include "platform/ui/FormWindow.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ksrapo {

class HighlightMask;
class PictureButton;
class Prompter;
class ReceiptController;
class ReceiptForm;
class SealState;
class SlipSettings;
class ReceiptSettings;
class ComplianceSettings;

// What the receipt window reads of the user's options: the receipt's own group, the print
// options it shares with the slip (offsets, copy, colours, amount prefix) and the qualified
// invoice's check and archive.
struct ReceiptWindowSettings {
    const SlipSettings& slip;
    const ReceiptSettings& receipt;
    const ComplianceSettings& compliance;
};

class ReceiptWindow : public FormWindow {
    Q_OBJECT
public:
    ReceiptWindow(ReceiptForm& form, ReceiptWindowSettings settings, Prompter* prompter,
                  QWidget* parent = nullptr);
    ~ReceiptWindow() override;

    // The caption: the main window's caption followed by " -領収証".
    static QString caption();

    // Shows the window modally and returns when it is closed.
    void showModal();

    // 印刷: the print dialog, then PrintReceipt on the current printer; the paper is portrait
    // again afterwards, whatever happened.
    PrintCommandOutcome printReceiptCommand();
    // The printer, the print dialog and the PDF question the print uses (tests replace them).
    void setPrinter(CurrentPrinter* printer) { m_printing.setPrinter(printer); }
    void setPrintHooks(std::function<PrintCommandHooks()> hooks) { m_printing.setHooks(std::move(hooks)); }

    // Controls, for the tests.
    QLineEdit* text1(int i) const { return m_text1.at(i); }
    QLineEdit* text2(int i) const;
    QComboBox* comboKeisyou() const { return m_keisyou; }
    QComboBox* combo1(int i) const { return m_marks.at(i); }
    QCheckBox* checkZoom() const { return m_zoom; }
    QLabel* labelQ(int i) const { return m_labelQ.at(i); }
    QLabel* totals(int column, int row) const { return m_totals.at(column).at(row); }
    QLabel* sealPicture() const { return m_seal; }
    PictureButton* printButton() const { return m_printButton; }
    HighlightMask* highlight() const { return m_mask; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* makeEdit(const QString& name, double points, const QString& face, Qt::Alignment align);
    QComboBox* makeCombo(const QString& name, const QStringList& items, double points, const QString& face);
    void build();
    void refresh();
    void placeSeal();
    void focusNext(QWidget* from) override;
    void reportSettingsWrite(const QString& error);

    ReceiptForm& m_form;
    ReceiptWindowSettings m_settings;
    Prompter* m_prompter;
    FormWindowPrinting m_printing{this};
    bool m_syncing = false;
    bool m_writeReported = false;

    QWidget* m_topBar = nullptr;
    QWidget* m_paper = nullptr;
    QCheckBox* m_zoom = nullptr;
    PictureButton* m_printButton = nullptr;
    HighlightMask* m_mask = nullptr;
    std::array<QLabel*, 17> m_labelQ{};
    std::array<QLineEdit*, 11> m_text1{};
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_note = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_keisyou = nullptr;
    std::array<QComboBox*, 2> m_marks{};
    std::array<std::array<QLabel*, 3>, 3> m_totals{};
    QLabel* m_seal = nullptr;
    QWidget* m_shape = nullptr;
};

// Gives the controller the main window's settings and seal and a receipt window, made on
// first use as a child of `parent` (object name "Form3") and kept for the run.
void attachReceiptWindow(ReceiptController& controller, ReceiptWindowSettings settings, const SealState& seal,
                         Prompter* prompter, QWidget* parent);

} // namespace ksrapo
