#pragma once
// The product register's option: 商品Noを商品名欄に転記しない.
#include "common/SettingsGroup.h"

namespace ksrapo {

class ProductSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int check1() const { return m_check1; }
    void setCheck1(int v) { assign(m_check1, v); }

private:
    int m_check1 = 0;
};

} // namespace ksrapo
