#pragma once
// The companion exchange's options: the slip data sent along, the address book's bottom line.
#include "common/SettingsGroup.h"

#include <QString>
#include <QStringList>

namespace ksrapo {

class ExchangeSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int checkSendData() const { return m_checkSendData; }
    void setCheckSendData(int v) { assign(m_checkSendData, v); }
    QStringList comboAdd4Items() const { return m_comboAdd4Items; }
    void setComboAdd4Items(const QStringList& items) { assign(m_comboAdd4Items, items); }
    int comboAdd4() const { return m_comboAdd4; }
    void setComboAdd4(int i) { assign(m_comboAdd4, i); }

private:
    int m_checkSendData = 0;
    QStringList m_comboAdd4Items{QStringLiteral("なし")};
    int m_comboAdd4 = 0;
};

} // namespace ksrapo
