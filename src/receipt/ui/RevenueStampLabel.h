#pragma once
// The revenue-stamp note of the receipt window ("収入印紙が必要です（¥200）"), in the top bar
// beside 縮小して印刷する: part of the window only, never of the print. It follows every change
// of the receipt and is hidden while no stamp is needed.
#include <QLabel>

namespace ksrapo {

class ReceiptForm;

class RevenueStampLabel : public QLabel {
    Q_OBJECT
public:
    RevenueStampLabel(const ReceiptForm& form, QWidget* parent);

private:
    void refresh();

    const ReceiptForm& m_form;
};

} // namespace ksrapo
