/*
 * Setters of the settings panel state funnel through assign, which writes a value and emits
 * changed() only when it differs, so writing back an equal value raises no signal. The feature
 * groups notify the same panel through SettingsGroup::assign, as InvoiceSettings::setColumnHead
 * does.
 */
#include "SettingsPanelState.h"

namespace ksrapo {

SettingsPanelState::SettingsPanelState(QObject* parent) : QObject(parent) {}

template <typename T> void SettingsPanelState::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void SettingsPanelState::setTextIchi(int i, const QString& v) { assign(m_textIchi[i], v); }
void SettingsPanelState::setTextHikae(int i, const QString& v) { assign(m_textHikae[i], v); }
// The bool setter stores 1 or 0, so it overwrites a greyed value of 2.
void SettingsPanelState::setCheckGNo(bool on) { assign(m_checkGNo, on ? 1 : 0); }
void SettingsPanelState::setCheckGNoValue(int v) { assign(m_checkGNo, v); }
void SettingsPanelState::setTextDenName(const QString& v) { assign(m_textDenName, v); }
void SettingsPanelState::setRuledLineColour(ColorValue c) { assign(m_ruledLineColour, c); }
void SettingsPanelState::setEcoLineColour(ColorValue c) { assign(m_ecoLineColour, c); }
void SettingsPanelState::setAmountPrefix(const QString& v) { assign(m_amountPrefix, v); }
void SettingsPanelState::setOptionZCaption(int i, const QString& v) { assign(m_optionZCaption[i], v); }

void InvoiceSettings::setColumnHead(int i, const QString& v)
{
    // An index outside the four heads is ignored and nothing is signalled.
    if (i >= 0 && i < m_columnHeads.size())
        assign(m_columnHeads[i], v);
}

void SettingsPanelState::setCopyRaw(int i, bool on) { assign(m_copy[i], on); }

void SettingsPanelState::clickCopy(int i, bool on)
{
    // Boxes out of range and clicks that change nothing return at once, which also ends the
    // recursion.
    if (i < 0 || i > 2 || m_copy[i] == on)
        return;
    m_copy[i] = on;
    emit changed();
    // Copies are cumulative; each box changed here counts as a click of its own.
    if (on) {
        for (int k = 0; k < i; ++k)
            clickCopy(k, true);
    } else {
        for (int k = i + 1; k < 3; ++k)
            clickCopy(k, false);
    }
}

} // namespace ksrapo
