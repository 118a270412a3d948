/*
 * A floating product list on the slip page that mirrors a ProductPicker and passes the user's keys
 * and clicks back to it. The picker drives it through signals: listShown sizes, fills, places and
 * focuses it under a line, selectionMoved moves the current row, and listHidden hides it. User
 * moves of the current row go back through picker.select, but m_updating blocks the echo while the
 * list itself is being filled or moved. Sizes come from the page's millimetre-to-pixel function,
 * so the list scales with the page.
 */
#include "products/ui/ProductPickerList.h"

#include "products/ProductPicker.h"
#include "products/ui/ProductListEntries.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ksrapo {

namespace {

// The list's size on the page, in millimetres.
constexpr double kListWidthMm = 70.0;
constexpr double kListHeightMm = 55.0;

} // namespace

// The base is built from page.page before m_page takes the page by move; bases are set up before
// members, so that order is sound.
ProductPickerList::ProductPickerList(ProductPicker& picker, PickerListPage page)
    : QListWidget(page.page), m_picker(picker), m_page(std::move(page))
{
    setObjectName(QStringLiteral("File2"));
    setUniformItemSizes(true);
    setItemDelegate(new ProductPriceDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
    resize(m_page.px(kListWidthMm), m_page.px(kListHeightMm));
    hide();
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // Skipping the row the picker already holds avoids a redundant select while the list
        // follows the picker.
        if (!m_updating && row != m_picker.selected())
            m_picker.select(row);
    });
    connect(&m_picker, &ProductPicker::listShown, this, &ProductPickerList::showFor);
    connect(&m_picker, &ProductPicker::listHidden, this, &QWidget::hide);
    connect(&m_picker, &ProductPicker::selectionMoved, this, &ProductPickerList::showSelection);
    connect(&m_picker, &ProductPicker::focusQuantity, this,
            [this](int line) { m_page.focusField(SlipField::TextSuu, line); });
    connect(&m_picker, &ProductPicker::focusName, this,
            [this](int line) { m_page.focusField(SlipField::TextHinmei, line); });
    connect(&m_picker, &ProductPicker::beep, this, [] { QApplication::beep(); });
}

QPoint ProductPickerList::placeFor(int line) const
{
    const QWidget* button = m_page.productButton(line);
    const QWidget* name = m_page.nameField(line);
    // Without the line's button or name field the list goes to the page's top-left corner.
    if (!button || !name)
        return {};
    const QRect b(button->mapTo(m_page.page, QPoint(0, 0)), button->size());
    const int left = name->mapTo(m_page.page, QPoint(0, 0)).x();
    // Upwards when the list would reach past the bottom of the page.
    const int top = b.top() + b.height() + height() > m_page.page->height() ? b.top() - height() : b.bottom() + 1;
    // The clamp keeps the list on the page when there is no room above either.
    return {left, std::max(0, top)};
}

void ProductPickerList::showFor(int line, int selected)
{
    // The size is set first because placeFor reads the list's current height.
    resize(m_page.px(kListWidthMm), m_page.px(kListHeightMm));
    showEntries();
    showSelection(selected);
    move(placeFor(line));
    show();
    raise();
    // The focus makes the list receive Enter, Esc, F3 and the arrows, and a later focus loss hides
    // it.
    setFocus(Qt::OtherFocusReason);
}

void ProductPickerList::showEntries()
{
    // The picker's list changes only when it reads the register again.
    m_updating = true;
    showProductEntries(this, m_picker.entries(), m_picker.entryPrices());
    m_updating = false;
}

void ProductPickerList::showSelection(int index)
{
    m_updating = true;
    // A refill happens only when the row count differs from the picker's entries; the current row
    // is then set on the refilled list.
    if (count() != m_picker.entries().size())
        showEntries();
    setCurrentRow(index);
    // A negative or out-of-range index clears the current row without scrolling.
    if (index >= 0 && index < count())
        scrollToItem(item(index), QAbstractItemView::PositionAtCenter);
    m_updating = false;
}

void ProductPickerList::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter arrives with KeypadModifier, so that modifier is accepted alongside none.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_picker.PickProduct();
            return;
        case Qt::Key_Escape:
            m_page.focusField(SlipField::TextHinmei, m_picker.targetLine());
            return;
        case Qt::Key_F3:
            m_picker.searchAgain();
            return;
        default:
            break;
        }
    }
    // Other keys, such as the arrows, keep the list's own navigation, which reaches the picker
    // through currentRowChanged.
    QListWidget::keyPressEvent(event);
}

void ProductPickerList::mousePressEvent(QMouseEvent* event)
{
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    // Only a left press on an entry is handled here; a press on empty space or with another button
    // keeps the default behaviour.
    if (!hit || event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    // One press both selects the row in the picker and picks it.
    m_picker.select(row(hit));
    m_picker.PickProduct();
}

void ProductPickerList::focusOutEvent(QFocusEvent* event)
{
    // The base runs first so the view updates its own focus state before the list may be hidden.
    QListWidget::focusOutEvent(event);
    // A message box over the window (the search's) or another window does not close the list.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Hiding goes through the picker, not through hide(), so the picker learns the list is closed.
    m_picker.setListVisible(false);
}

} // namespace ksrapo
