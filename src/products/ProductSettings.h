#pragma once
// The product register's option: 商品Noを商品名欄に転記しない.
#include "common/DataLines.h"
#include "common/SettingsGroup.h"

namespace ksrapo {

class ProductSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int check1() const { return m_check1; }
    void setCheck1(int v) { assign(m_check1, v); }

    // Line 103 of rapo7.ini: Check1 as a check box line.
    QString settingsFileLine(int line) const override { return line == 103 ? QString::number(m_check1) : QString(); }
    bool readSettingsFileLine(int line, const QString& text) override
    {
        const std::optional<int> flag = flagLineValue(text);
        if (line != 103 || !flag)
            return line != 103;
        setCheck1(*flag);
        return true;
    }

private:
    int m_check1 = 0;
};

} // namespace ksrapo
