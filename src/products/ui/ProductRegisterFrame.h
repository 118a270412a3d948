#pragma once
// The controls of the 登録商品設定 frame: the register list File1, the four fields
// TextTouroku(0..3), CheckTourokuZei, 登録 (Command1), Check1, 印刷 (Command2) and CSV
// (Command3, which also takes a dropped file). Bound both ways to the register form: the
// form's signals rewrite the widgets, a user's edit calls the form's setters. Printing and the
// CSV export need the window (printer, slip date, launcher), so they are asked of it.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ksrapo {

class ProductRegisterForm;
class ProductSettings;

class ProductRegisterFrame : public QWidget {
    Q_OBJECT
public:
    ProductRegisterFrame(ProductRegisterForm& form, ProductSettings& settings, QWidget* parent = nullptr);

    QListWidget* file1() const { return m_file1; }
    QLineEdit* textTouroku(int i) const { return m_textTouroku[i]; }
    QCheckBox* checkTourokuZei() const { return m_checkTourokuZei; }
    QPushButton* command1() const { return m_command1; }
    QCheckBox* check1() const { return m_check1; }
    QPushButton* command2() const { return m_command2; }
    QPushButton* command3() const { return m_command3; }

    // The index of the entry shown first in the visible part of File1.
    int firstVisibleEntry() const;
    // Refills File1 when the register's entries differ from the list's.
    void showEntries();

signals:
    void printRequested(int firstVisible);  // 印刷
    void csvExportRequested();              // a click on CSV

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFields();
    void showSelection(int index);
    void showRow(int index);
    void showCheck1();

    ProductRegisterForm& m_form;
    ProductSettings& m_settings;
    bool m_updating = false;

    QListWidget* m_file1 = nullptr;
    QLineEdit* m_textTouroku[4] = {};
    QCheckBox* m_checkTourokuZei = nullptr;
    QPushButton* m_command1 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_command3 = nullptr;
};

} // namespace ksrapo
