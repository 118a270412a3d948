/*
 * Forwards the changed signal of each of the six settings groups to the holder's own changed, so
 * one connection to the holder follows every group.
 */
#include "settings/ProgramSettings.h"

namespace ksrapo {

ProgramSettings::ProgramSettings(QObject* parent) : QObject(parent)
{
    for (SettingsGroup* group : {static_cast<SettingsGroup*>(&m_slip), static_cast<SettingsGroup*>(&m_invoice),
                                 static_cast<SettingsGroup*>(&m_receipt), static_cast<SettingsGroup*>(&m_products),
                                 static_cast<SettingsGroup*>(&m_exchange), static_cast<SettingsGroup*>(&m_compliance)})
        connect(group, &SettingsGroup::changed, this, &ProgramSettings::changed);
}

} // namespace ksrapo
