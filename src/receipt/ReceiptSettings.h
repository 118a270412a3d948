#pragma once
// The receipt's option kept in the settings file: 領収証の但し書き.
#include "common/SettingsGroup.h"

namespace ksrapo {

class ReceiptSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int comboTadashi() const { return m_comboTadashi; }  // 0 空欄, 1 1行目の品名, 2 伝票No., 3 伝票No.＋日付
    void setComboTadashi(int i) { assign(m_comboTadashi, i); }

private:
    int m_comboTadashi = 0;
};

} // namespace ksrapo
