#pragma once
// The picker list File2 on the slip page: one list of all products shared by the 28 lines,
// hidden while not in use. It shows the picker's entries, opens under the ▼ button of its line
// (above it when the list would reach past the bottom of the page), follows the picker's
// selection and hands the user's input to the picker: Enter or a mouse press picks, Esc goes
// back to the line's name field, F3 searches on, and losing the focus hides the list.
#include "slip/SlipDocument.h"

#include <QListWidget>
#include <functional>

namespace ksrapo {

class ProductPicker;

// What the list needs of the slip page it lies on.
struct PickerListPage {
    QWidget* page = nullptr;
    std::function<int(double mm)> px;                       // pixels for millimetres
    std::function<const QWidget*(int line)> productButton;  // the ▼ of a line
    std::function<const QWidget*(int line)> nameField;      // TextHinmei(line)
    std::function<void(SlipField field, int line)> focusField;
};

class ProductPickerList : public QListWidget {
    Q_OBJECT
public:
    ProductPickerList(ProductPicker& picker, PickerListPage page);

    // Where the list of `line` goes on the page (its size as it is now).
    QPoint placeFor(int line) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showFor(int line, int selected);
    void showEntries();
    void showSelection(int index);

    ProductPicker& m_picker;
    PickerListPage m_page;
    bool m_updating = false;
};

} // namespace ksrapo
