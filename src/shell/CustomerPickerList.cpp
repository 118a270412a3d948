#include "shell/CustomerPickerList.h"

#include "shell/SlipPage.h"
#include "slip/SlipDocument.h"
#include "slipfiles/CustomerSuggestions.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

namespace ksrapo {

namespace {

// At most this many rows are seen at once; the rest scroll.
constexpr int kVisibleRows = 10;
constexpr double kMinWidthMm = 70.0;

} // namespace

CustomerPickerList::CustomerPickerList(CustomerSuggestions& suggestions, SlipPage& page, Prompter* prompter)
    : QListWidget(&page), m_suggestions(suggestions), m_page(page), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ListTorihikisaki"));
    setAccessibleName(QStringLiteral("これまでの納品先"));
    // The box keeps the focus while the list is open: typing goes on there.
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hide();
    m_box = qobject_cast<QLineEdit*>(page.fieldWidget(SlipField::Text1, 3));
    if (m_box) {
        // Installed after the page's own filter, so this one sees the box's keys first.
        m_box->installEventFilter(this);
        connect(m_box, &QLineEdit::textEdited, this, &CustomerPickerList::offer);
    }
}

void CustomerPickerList::offer(const QString& text)
{
    const QList<CustomerSuggestions::Customer> customers = m_suggestions.matching(text);
    clear();
    m_files.clear();
    if (customers.isEmpty()) {
        hide();
        return;
    }
    for (const CustomerSuggestions::Customer& c : customers) {
        addItem(c.name);
        m_files.append(c.latestFile);
    }
    setCurrentRow(-1);  // nothing is chosen until the user moves into the list
    placeUnderTheBox();
    show();
    raise();
}

void CustomerPickerList::placeUnderTheBox()
{
    // The names in the face and size of the box (the font marker may have changed it).
    if (font() != m_box->font())
        setFont(m_box->font());
    const QPoint at = m_box->mapTo(&m_page, QPoint(0, m_box->height()));
    const int rows = std::min(count(), kVisibleRows);
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    const int height = rows * rowHeight + 2 * frameWidth();
    const int width = std::max(m_box->width(), m_page.px(kMinWidthMm));
    setGeometry(at.x(), at.y(), width, height);
}

void CustomerPickerList::moveCurrent(int step)
{
    const int row = currentRow() < 0 ? (step > 0 ? 0 : count() - 1) : std::clamp(currentRow() + step, 0, count() - 1);
    setCurrentRow(row);
    scrollToItem(item(row));
}

void CustomerPickerList::choose(int row)
{
    if (row < 0 || row >= count())
        return;
    const CustomerSuggestions::Customer customer{item(row)->text(), m_files.value(row)};
    hide();
    if (m_suggestions.fillCustomerBlock(m_page.document(), customer, m_prompter) && m_box) {
        m_box->setFocus(Qt::OtherFocusReason);
        m_box->deselect();
        m_box->end(false);
    }
}

bool CustomerPickerList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return QListWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    switch (k->key()) {
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentRow() >= 0) {
            choose(currentRow());
            return true;
        }
        hide();
        return false;  // Enter goes on to the next field as usual
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        return false;
    }
}

void CustomerPickerList::mousePressEvent(QMouseEvent* event)
{
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    if (!hit || event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    choose(row(hit));
}

} // namespace ksrapo
