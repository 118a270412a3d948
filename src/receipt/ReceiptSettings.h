#pragma once
// The receipt's option kept in the settings file: 領収証の但し書き.
#include "common/DataLines.h"
#include "common/SettingsGroup.h"

namespace ksrapo {

class ReceiptSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int comboTadashi() const { return m_comboTadashi; }  // 0 空欄, 1 1行目の品名, 2 伝票No., 3 伝票No.＋日付
    void setComboTadashi(int i) { assign(m_comboTadashi, i); }

    // Line 118 of rapo7.ini: ComboTadashi as a list position of its four choices.
    QString settingsFileLine(int line) const override
    {
        return line == 118 ? QString::number(m_comboTadashi) : QString();
    }
    bool readSettingsFileLine(int line, const QString& text) override
    {
        const std::optional<int> index = indexLineValue(text, kNoteChoices);
        if (line != 118 || !index)
            return line != 118;
        setComboTadashi(*index);
        return true;
    }
    static constexpr int kNoteChoices = 4;  // 空欄, 1行目の品名, 伝票No., 伝票No.＋日付

private:
    int m_comboTadashi = 0;
};

} // namespace ksrapo
