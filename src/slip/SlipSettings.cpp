/*
 * The setters of the slip's panel options store through assign; the copy boxes have two ways in, a
 * raw setter and a click handler that keeps the three boxes cumulative.
 */
#include "SlipSettings.h"

namespace ksrapo {

void SlipSettings::setTextIchi(int i, const QString& v) { assign(m_textIchi[i], v); }
void SlipSettings::setTextHikae(int i, const QString& v) { assign(m_textHikae[i], v); }
void SlipSettings::setCheckGNo(bool on) { assign(m_checkGNo, on ? 1 : 0); }
// Takes any number, 2 (greyed) included, while setCheckGNo only ever stores 0 or 1.
void SlipSettings::setCheckGNoValue(int v) { assign(m_checkGNo, v); }
void SlipSettings::setTextDenName(const QString& v) { assign(m_textDenName, v); }
void SlipSettings::setRuledLineColour(ColorValue c) { assign(m_ruledLineColour, c); }
void SlipSettings::setEcoLineColour(ColorValue c) { assign(m_ecoLineColour, c); }
void SlipSettings::setAmountPrefix(const QString& v) { assign(m_amountPrefix, v); }
void SlipSettings::setOptionZCaption(int i, const QString& v) { assign(m_optionZCaption[i], v); }

void SlipSettings::setCopyRaw(int i, bool on) { assign(m_copy[i], on); }

void SlipSettings::clickCopy(int i, bool on)
{
    // The early return for an unchanged box also ends the recursion: clicking 控３ on from {on, off,
    // off} sets box 2, then box 0 returns at once and box 1 is set, each set emitting changed(),
    // so changed() comes twice.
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
