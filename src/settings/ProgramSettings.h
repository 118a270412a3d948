#pragma once
// Every option of the program in one holder: the slip's own (slip/SlipSettings) and the group
// of each feature, each group living with its feature. The settings file rapo7.ini and the
// side files are read into and written from this holder (SettingsFile, SideFiles,
// ComplianceSettingsFile); a feature is handed only its own group. A change of any group is a
// change of the whole setup (changed), which the window follows to write the settings file.
#include "exchange/ExchangeSettings.h"
#include "invoice/InvoiceSettings.h"
#include "printing/ComplianceSettings.h"
#include "products/ProductSettings.h"
#include "receipt/ReceiptSettings.h"
#include "slip/SlipSettings.h"

#include <QObject>

namespace ksrapo {

class ProgramSettings : public QObject {
    Q_OBJECT
public:
    explicit ProgramSettings(QObject* parent = nullptr);

    SlipSettings& slip() { return m_slip; }
    const SlipSettings& slip() const { return m_slip; }
    InvoiceSettings& invoice() { return m_invoice; }
    const InvoiceSettings& invoice() const { return m_invoice; }
    ReceiptSettings& receipt() { return m_receipt; }
    const ReceiptSettings& receipt() const { return m_receipt; }
    ProductSettings& products() { return m_products; }
    const ProductSettings& products() const { return m_products; }
    ExchangeSettings& exchange() { return m_exchange; }
    const ExchangeSettings& exchange() const { return m_exchange; }
    ComplianceSettings& compliance() { return m_compliance; }
    const ComplianceSettings& compliance() const { return m_compliance; }

signals:
    void changed();

private:
    SlipSettings m_slip;
    InvoiceSettings m_invoice;
    ReceiptSettings m_receipt;
    ProductSettings m_products;
    ExchangeSettings m_exchange;
    ComplianceSettings m_compliance;
};

} // namespace ksrapo
