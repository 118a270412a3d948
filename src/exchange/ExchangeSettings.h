#pragma once
// The companion exchange's options: the slip data sent along, the address book's bottom line.
#include "common/DataLines.h"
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

    // Lines 108 (CheckSendData, a check box line) and 129 (ComboAdd4) of rapo7.ini. An empty
    // line 129 or a choice beyond the list keeps the choice; one below -1 is refused.
    QString settingsFileLine(int line) const override
    {
        switch (line) {
        case 108: return QString::number(m_checkSendData);
        case 129: return QString::number(m_comboAdd4);
        default: return {};
        }
    }
    bool readSettingsFileLine(int line, const QString& text) override
    {
        if (line == 108) {
            const std::optional<int> flag = flagLineValue(text);
            if (flag)
                setCheckSendData(*flag);
            return flag.has_value();
        }
        if (line == 129 && !text.isEmpty()) {
            const qint64 choice = wholeLineValue(text);
            if (choice < m_comboAdd4Items.size()) {
                if (choice < -1)
                    return false;
                setComboAdd4(int(choice));
            }
        }
        return true;
    }

private:
    int m_checkSendData = 0;
    QStringList m_comboAdd4Items{QStringLiteral("なし")};
    int m_comboAdd4 = 0;
};

} // namespace ksrapo
