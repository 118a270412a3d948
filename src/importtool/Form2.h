#pragma once
// The manual window 説明書: one read-only text filling the window.
#include <QDialog>

class QPlainTextEdit;

namespace ksrapo::rapotool {

class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);
    QPlainTextEdit* text() const { return m_text; }
    // The size it opens at where the screen has room for it.
    static QSize preferredSize();

private:
    QPlainTextEdit* m_text;
};

} // namespace ksrapo::rapotool
