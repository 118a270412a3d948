/*
 * Asks for the buyer's and the seller's Peppol endpoint, each as an editable scheme box and a
 * number field prefilled from the question. The constructor builds both rows and stores their
 * widgets in the members. answer() reads them back as "scheme:number" and parses that.
 * askPeppolAddresses reads the answer only after 出力 was pressed.
 */
#include "pint/ui/PeppolAddressDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksrapo::pint {

namespace {

// The box is editable so that a scheme other than the two listed can be typed; each item's data is
// its short Japanese name, its tooltip the longer one.
QComboBox* schemeBox(const QString& current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItem(QStringLiteral("0188"), QStringLiteral("法人番号"));
    box->addItem(QStringLiteral("0221"), QStringLiteral("登録番号"));
    box->setItemData(0, QStringLiteral("0188 法人番号（13桁）"), Qt::ToolTipRole);
    box->setItemData(1, QStringLiteral("0221 適格請求書発行事業者の登録番号（T＋13桁）"), Qt::ToolTipRole);
    // On an editable box this puts current into the edit field even when no item matches, so a
    // remembered scheme outside 0188 and 0221 is shown as it is.
    box->setCurrentText(current);
    return box;
}

} // namespace

PeppolAddressDialog::PeppolAddressDialog(const AddressQuestion& question, QWidget* parent)
    : QDialog(parent), m_question(question)
{
    setObjectName(QStringLiteral("PeppolAddressDialog"));
    setWindowTitle(QStringLiteral("電子インボイスのアドレス"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("電子インボイス（JP PINT）の送り先と送り元のアドレスを入れてください。\n"
                                            "入れたアドレスは名前ごとに覚えて、次からは最初から入っています。"),
                             this);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    // Builds one form row and hands its widgets back through the pointer references, so the
    // members that answer() reads are set here.
    auto row = [&](const QString& caption, const Endpoint& e, QComboBox*& scheme, QLineEdit*& id) {
        auto* line = new QHBoxLayout;
        scheme = schemeBox(e.scheme, this);
        id = new QLineEdit(e.id, this);
        id->setPlaceholderText(QStringLiteral("1234567890123"));
        line->addWidget(scheme);
        line->addWidget(new QLabel(QStringLiteral(":"), this));
        line->addWidget(id, 1);
        form->addRow(caption, line);
    };
    row(QStringLiteral("取引先「%1」").arg(question.customerName), question.buyer, m_buyerScheme, m_buyerId);
    row(QStringLiteral("自社「%1」").arg(question.supplierName), question.seller, m_sellerScheme, m_sellerId);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("出力"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    (question.buyer.id.isEmpty() ? m_buyerId : static_cast<QWidget*>(buttons))->setFocus();
}

AddressQuestion PeppolAddressDialog::answer() const
{
    // Starting from the question keeps its names unchanged; only the two endpoints are replaced.
    AddressQuestion a = m_question;
    const auto endpoint = [](QComboBox* scheme, QLineEdit* id) {
        const auto parsed = parseEndpoint(scheme->currentText() + QLatin1Char(':') + id->text());
        // A pair that parseEndpoint rejects becomes an empty Endpoint instead of failing the
        // dialog.
        return parsed ? *parsed : Endpoint{};
    };
    a.buyer = endpoint(m_buyerScheme, m_buyerId);
    a.seller = endpoint(m_sellerScheme, m_sellerId);
    return a;
}

std::optional<AddressQuestion> askPeppolAddresses(const AddressQuestion& question, QWidget* parent)
{
    PeppolAddressDialog dialog(question, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

} // namespace ksrapo::pint
