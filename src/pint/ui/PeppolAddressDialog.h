#pragma once
// The small dialog of the 電子インボイス command: the customer's Peppol address (prefilled with
// the remembered one, or scheme 0188) and the supplier's own (prefilled with the remembered
// one, or 0221 and the registration number), each as a scheme and a number.
#include "pint/PintExport.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;

namespace ksrapo::pint {

class PeppolAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeppolAddressDialog(const AddressQuestion& question, QWidget* parent = nullptr);
    AddressQuestion answer() const;

    QComboBox* buyerScheme() const { return m_buyerScheme; }
    QLineEdit* buyerId() const { return m_buyerId; }
    QComboBox* sellerScheme() const { return m_sellerScheme; }
    QLineEdit* sellerId() const { return m_sellerId; }

private:
    AddressQuestion m_question;
    QComboBox* m_buyerScheme = nullptr;
    QLineEdit* m_buyerId = nullptr;
    QComboBox* m_sellerScheme = nullptr;
    QLineEdit* m_sellerId = nullptr;
};

// Shows the dialog modally; nothing when it was cancelled.
std::optional<AddressQuestion> askPeppolAddresses(const AddressQuestion& question, QWidget* parent);

} // namespace ksrapo::pint
