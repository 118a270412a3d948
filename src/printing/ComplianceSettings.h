#pragma once
// The qualified invoice's options, kept in a side file of their own (the settings file keeps
// its 137 lines): the check before printing and the folder every print is archived into as a PDF.
#include "common/SettingsGroup.h"

#include <QString>

namespace ksrapo {

class ComplianceSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    bool checkBeforePrint() const { return m_checkBeforePrint; }  // 印刷前に適格請求書の記載事項を確認する
    void setCheckBeforePrint(bool on) { assign(m_checkBeforePrint, on); }
    QString archiveFolder() const { return m_archiveFolder; }  // PDFを保存するフォルダ; empty = off
    void setArchiveFolder(const QString& folder) { assign(m_archiveFolder, folder); }

private:
    bool m_checkBeforePrint = false;
    QString m_archiveFolder;
};

} // namespace ksrapo
