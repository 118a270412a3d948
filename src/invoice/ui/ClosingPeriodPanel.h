#pragma once
// The contents of the closing-period panel PictureGD(0): the customer (LabelGD(0)), the
// closing day (ComboGD), the candidates (ListGD, several selected with Shift and Ctrl), the
// nine totals, the carried-over amount TextGD(3) and 明細を簡略化 (CheckSlip). It shows the
// invoice controller's state and hands every choice back to it.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace ksrapo {

class InvoiceController;
class InvoiceSettings;

class ClosingPeriodPanel : public QWidget {
    Q_OBJECT
public:
    ClosingPeriodPanel(InvoiceController& invoice, InvoiceSettings& settings, QWidget* parent = nullptr);

    // Shows the controller's state again (candidates, selection, totals, amounts).
    void refresh();

    QComboBox* comboGD() const { return m_combo; }
    QListWidget* listGD() const { return m_list; }
    QLineEdit* total(int row, int column) const { return m_totals[row][column]; }
    QLineEdit* carriedOver() const { return m_carry; }
    QCheckBox* checkSlip() const { return m_checkSlip; }
    // The row captions follow the slip page's rate captions.
    void setRowCaption(int row, const QString& caption);

private:
    void selectionEdited();

    InvoiceController& m_invoice;
    InvoiceSettings& m_settings;
    QLabel* m_customer = nullptr;
    QComboBox* m_combo = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_rowCaptions[3] = {};
    QLineEdit* m_totals[3][3] = {};
    QLineEdit* m_carry = nullptr;
    QCheckBox* m_checkSlip = nullptr;
    bool m_updating = false;
};

} // namespace ksrapo
