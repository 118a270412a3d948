#pragma once
// The qualified-invoice options of the settings panel (frame 印刷設定): the check before a
// print and the folder every print is archived into as a PDF, with 参照… choosing the folder
// through the file dialogs of the window. Bound to ComplianceSettings both ways.
#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ksrapo {

class ComplianceSettings;

class QualifiedInvoiceOptions : public QWidget {
    Q_OBJECT
public:
    QualifiedInvoiceOptions(ComplianceSettings& settings, QWidget* parent = nullptr);

    // Asks for a folder, starting at the current one; an empty answer keeps the setting.
    void setFolderChooser(std::function<QString(const QString& current)> chooser) { m_chooser = std::move(chooser); }
    void chooseFolder();

    QCheckBox* checkBeforePrint() const { return m_check; }
    QLineEdit* archiveFolder() const { return m_folder; }
    QPushButton* chooseButton() const { return m_choose; }

private:
    void showSettings();

    ComplianceSettings& m_settings;
    std::function<QString(const QString&)> m_chooser;
    bool m_updating = false;
    QCheckBox* m_check = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_choose = nullptr;
};

} // namespace ksrapo
