#pragma once
// The import window "rapoTool": the register folder, the CSV path field that takes a dropped
// file, インポート and 説明書. The behaviour lives in ImportToolForm; this class only shows it.
#include "importtool/core/ImportTool.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ksrapo::rapotool {

class CsvPathEdit;
class Form2;

class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1(Prompter& prompter, const QString& registerFolder, QWidget* parent = nullptr);

    ImportToolForm& form() { return m_form; }
    CsvPathEdit* text1() const { return m_text1; }
    QLineEdit* text2() const { return m_text2; }
    QLabel* folderStatus() const { return m_status; }
    QPushButton* command1() const { return m_command1; }
    QPushButton* command2() const { return m_command2; }
    Form2* manual() const { return m_manual; }

    // Drops files on the path field as a file manager does.
    void dropFiles(const QStringList& paths);
    // Command1 インポート / Command2 説明書.
    void importCsv();
    void showManual();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showFolderStatus();
    void placeManual();

    ImportToolForm m_form;
    QLineEdit* m_text2;
    CsvPathEdit* m_text1;
    QLabel* m_status;
    QPushButton* m_command1;
    QPushButton* m_command2;
    Form2* m_manual = nullptr;
};

} // namespace ksrapo::rapotool
