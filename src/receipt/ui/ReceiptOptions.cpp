/*
 * Creates the caption and the ComboTadashi list in the given frame and keeps the list and
 * ReceiptSettings in step. A user's choice is stored as its list position, and every settings
 * change sets the list back from the stored value.
 */
#include "receipt/ui/ReceiptOptions.h"

#include "receipt/ReceiptSettings.h"

#include <QComboBox>
#include <QLabel>

namespace ksrapo {

QStringList ReceiptOptions::tadashiChoices()
{
    return {QStringLiteral("空欄"), QStringLiteral("1行目の品名"), QStringLiteral("伝票No."), QStringLiteral("伝票No.＋日付")};
}

ReceiptOptions::ReceiptOptions(ReceiptSettings& settings, QWidget* frame) : QObject(frame), m_settings(settings)
{
    m_caption = new QLabel(QStringLiteral("領収証の但し書き"), frame);
    m_comboTadashi = new QComboBox(frame);
    m_comboTadashi->setObjectName(QStringLiteral("ComboTadashi"));
    m_comboTadashi->addItems(tadashiChoices());
    // activated fires only on a user choice, so showSettings setting the index does not write
    // back.
    connect(m_comboTadashi, &QComboBox::activated, this, [this](int i) { m_settings.setComboTadashi(i); });
    connect(&m_settings, &ReceiptSettings::changed, this, &ReceiptOptions::showSettings);
    showSettings();
}

void ReceiptOptions::showSettings()
{
    m_comboTadashi->setCurrentIndex(m_settings.comboTadashi());
}

} // namespace ksrapo
