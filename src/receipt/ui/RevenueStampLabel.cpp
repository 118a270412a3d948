/*
 * Keeps the revenue-stamp note in step with the receipt: the label is styled, tied to the form's
 * changed signal and refreshed once at construction, so it is right before the first change.
 */
#include "receipt/ui/RevenueStampLabel.h"

#include "receipt/ReceiptCompliance.h"
#include "receipt/ReceiptForm.h"

namespace ksrapo {

RevenueStampLabel::RevenueStampLabel(const ReceiptForm& form, QWidget* parent) : QLabel(parent), m_form(form)
{
    setObjectName(QStringLiteral("RevenueStampNote"));
    setStyleSheet(QStringLiteral("QLabel#RevenueStampNote { color: #5a3a00; background: #ffe8a8; border-radius: 3px; "
                                 "padding: 0 6px; font-weight: bold; }"));
    setToolTip(QStringLiteral("領収証には印刷されません"));
    connect(&form, &ReceiptForm::changed, this, &RevenueStampLabel::refresh);
    refresh();
}

void RevenueStampLabel::refresh()
{
    const QString note = revenueStampNote(m_form);
    setText(note);
    // An empty note hides the label.
    setVisible(!note.isEmpty());
}

} // namespace ksrapo
