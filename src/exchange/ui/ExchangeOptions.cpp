/*
 * Creates the check box, its caption and the combo box in the given frame and keeps them in step
 * with ExchangeSettings. User actions write into the settings, and each changed signal redraws the
 * widgets through showSettings. Parented to the frame, the object lives as long as the frame does.
 */
#include "exchange/ui/ExchangeOptions.h"

#include "exchange/ExchangeSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace ksrapo {

ExchangeOptions::ExchangeOptions(ExchangeSettings& settings, QWidget* frame) : QObject(frame), m_settings(settings)
{
    m_checkSendData = new QCheckBox(QStringLiteral("モルカなどへのデータ送信で伝票データも送る"), frame);
    m_checkSendData->setObjectName(QStringLiteral("CheckSendData"));
    // clicked fires only on user action, not on setChecked, so showSettings never writes back into
    // the settings.
    connect(m_checkSendData, &QCheckBox::clicked, this, [this](bool on) { m_settings.setCheckSendData(on ? 1 : 0); });
    m_comboAdd4Caption = new QLabel(QStringLiteral("モルカから納品先情報最下行"), frame);
    m_comboAdd4 = new QComboBox(frame);
    m_comboAdd4->setObjectName(QStringLiteral("ComboAdd4"));
    // activated, unlike currentIndexChanged, is not emitted by setCurrentIndex in showSettings.
    connect(m_comboAdd4, &QComboBox::activated, this, [this](int i) { m_settings.setComboAdd4(i); });
    connect(&m_settings, &ExchangeSettings::changed, this, &ExchangeOptions::showSettings);
    showSettings();
}

void ExchangeOptions::showSettings()
{
    m_checkSendData->setChecked(m_settings.checkSendData() != 0);
    QStringList items;
    for (int k = 0; k < m_comboAdd4->count(); ++k)
        items << m_comboAdd4->itemText(k);
    // The choices are rebuilt only when the settings' list differs from the shown one. The current
    // index is then set either way.
    if (items != m_settings.comboAdd4Items()) {
        m_comboAdd4->clear();
        m_comboAdd4->addItems(m_settings.comboAdd4Items());
    }
    m_comboAdd4->setCurrentIndex(m_settings.comboAdd4());
}

} // namespace ksrapo
