/*
 * Shows the saved slips of a SlipFiles list, a search box over its customer names and four picture
 * buttons, and keeps them in step with the SlipList's signals. The widget list is built lazily:
 * fillList marks it stale while the panel is hidden, and showEvent fills it. Until then
 * insertEntry and showSelection do nothing. m_syncing is set around every programmatic change so
 * the widget's own currentRowChanged does not echo back into SlipList::select. One event filter on
 * the panel and its children handles pointer hover, Ctrl+press copy, and the search by Enter or by
 * press.
 */
#include "slipfiles/ui/OpenPanel.h"

#include "platform/ui/PictureButton.h"
#include "slip/SlipDocument.h"
#include "slip/SlipSettings.h"
#include "slipfiles/SlipFiles.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace ksrapo {

namespace {

constexpr int kPanelBackground = 0xC0FFC0;
constexpr int kTitleBand = 0x404040;
constexpr int kTitleText = 0xC0FFC0;
constexpr int kMaskColour = 0x80FFFF;  // ANDed over the button under the pointer

} // namespace

OpenPanel::OpenPanel(SlipFiles& files, QWidget* parent) : QWidget(parent), m_files(files)
{
    setObjectName(QStringLiteral("Picture2"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(kPanelBackground));
    setPalette(pal);
    // Mouse tracking here, on the title and on the list viewport makes plain pointer moves reach
    // eventFilter, so the button highlight can be dropped when the pointer leaves the buttons.
    setMouseTracking(true);

    m_title = new QLabel(QStringLiteral("　開　く"), this);
    m_title->setObjectName(QStringLiteral("LabelVVer(1)"));
    m_title->setAutoFillBackground(true);
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::Window, toQColor(kTitleBand));
    tp.setColor(QPalette::WindowText, toQColor(kTitleText));
    m_title->setPalette(tp);
    m_title->setMinimumHeight(22);
    m_title->setMouseTracking(true);
    // The filter is installed before m_list exists, so eventFilter must cope with null members
    // during construction.
    m_title->installEventFilter(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FileRireki"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    // The list's presses arrive at its viewport, not at the QListWidget, so the filter is
    // installed on the viewport.
    m_list->viewport()->installEventFilter(this);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboKensaku"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The search text is exactly what the user types: an editable combo box would complete a
    // typed "山田" inline to a listed name such as "山田商店", and the search would then miss
    // every other customer whose name holds "山田".
    m_combo->setCompleter(nullptr);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The drop-down list may hold tens of thousands of customers: it is one string list that
    // is replaced in one step, the box's width does not follow the longest name, and the list
    // view does not measure each row.
    m_customerModel = new QStringListModel(this);
    m_combo->setModel(m_customerModel);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(12);
    if (auto* view = qobject_cast<QListView*>(m_combo->view()))
        view->setUniformItemSizes(true);
    m_combo->installEventFilter(this);
    // Enter is delivered to the line edit, not the combo box, so both are filtered.
    m_combo->lineEdit()->installEventFilter(this);

    m_search = new QPushButton(this);
    m_search->setObjectName(QStringLiteral("CommandKensaku"));
    m_search->setMinimumWidth(56);
    // The filter consumes this button's presses, so the QPushButton itself never sees them; no
    // clicked signal is used.
    m_search->installEventFilter(this);

    m_note = new QLabel(QStringLiteral("※上記一覧からの検索です。伝票内の語句の検索はできません"), this);
    m_note->setWordWrap(true);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_combo, 1);
    searchRow->addWidget(m_search);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (int index : {kCloseButton, kDeleteButton, kOpenButton, kCalcButton}) {
        auto* button = new PictureButton(index, true, this);
        connect(button, &PictureButton::released, this, &OpenPanel::pictureButtonReleased);
        // Hovering a button moves the mask onto it before the window hears of it.
        connect(button, &PictureButton::hovered, this, [this](int i) {
            setHighlight(i);
            emit pictureButtonHovered(i);
        });
        m_buttons.append(button);
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);
    // ShapeCMask(1): tints the picture button under the pointer.
    m_mask = new HighlightMask(1, kMaskColour, false, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(6);
    body->addWidget(m_list, 1);
    body->addLayout(searchRow);
    body->addWidget(m_note);
    body->addLayout(buttonRow);
    layout->addLayout(body, 1);
    resize(340, 520);

    SlipList& list = m_files.list();
    connect(&list, &SlipList::namesReset, this, &OpenPanel::fillList);
    connect(&list, &SlipList::nameInserted, this, &OpenPanel::insertEntry);
    connect(&list, &SlipList::selectionChanged, this, &OpenPanel::showSelection);
    connect(&list, &SlipList::customerNamesChanged, this, &OpenPanel::fillCustomerNames);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Only user-driven row changes reach the SlipList; fills and showSelection set m_syncing.
        if (!m_syncing)
            m_files.list().select(row);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { emit openRequested(); });

    // 計算 is hidden with the tax columns, as the slip page hides it.
    SlipDocument& doc = m_files.document();
    // The start state follows the document, and later visibility changes follow through the lambda
    // below.
    pictureButton(kCalcButton)->setVisible(doc.visible(SlipField::Image1, SlipDocument::kOpenPanelCalcButton));
    connect(&doc, &SlipDocument::visibilityChanged, this, [this, &doc](SlipField f, int index) {
        if (f == SlipField::Image1 && index == SlipDocument::kOpenPanelCalcButton)
            pictureButton(kCalcButton)->setVisible(doc.visible(f, index));
    });

    fillList();
    fillCustomerNames();
    // Last, once every child the filter looks at exists.
    installEventFilter(this);
}

PictureButton* OpenPanel::pictureButton(int index) const
{
    // This is a linear search over the buttons made in the constructor; an index not among them
    // yields nullptr.
    for (PictureButton* b : m_buttons)
        if (b->index() == index)
            return b;
    return nullptr;
}

void OpenPanel::fillList()
{
    if (!isVisible()) {
        m_stale = true;  // filled when the panel is shown
        return;
    }
    // clear() and addItems() emit currentRowChanged, which m_syncing keeps from changing the
    // SlipList's selection.
    m_syncing = true;
    m_list->clear();
    // The names held now: a reading under way brings its names in when it is done.
    m_list->addItems(m_files.list().heldNames());
    m_syncing = false;
    m_stale = false;
    // The widget's selection is restored from the SlipList after the rebuild, because clear()
    // dropped it.
    showSelection(m_files.list().selectedIndex());
}

void OpenPanel::insertEntry(int index)
{
    // A stale list is rebuilt in full on show, which will include this name anyway.
    if (m_stale)
        return;
    m_syncing = true;
    // This relies on the SlipList already holding the name at `index`, so the widget and heldNames
    // keep the same order.
    m_list->insertItem(index, m_files.list().heldNames().at(index));
    m_syncing = false;
}

void OpenPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        fillList();
}

void OpenPanel::showSelection(int index)
{
    if (m_stale)
        return;
    m_syncing = true;
    if (index < 0) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    } else if (index < m_list->count()) {
        m_list->setCurrentRow(index);
        m_list->scrollToItem(m_list->item(index));
    }
    m_syncing = false;
}

void OpenPanel::fillCustomerNames()
{
    // Replacing the model resets the combo's text, so the user's typed search is saved and put
    // back.
    const QString typed = m_combo->currentText();
    m_customerModel->setStringList(m_files.list().customerNames());
    m_combo->setEditText(typed);
    m_search->setText(m_files.list().kensakuCaption());
}

void OpenPanel::setHighlight(int index)
{
    m_highlight = index;
    // Any index not on the panel, including -1, hides the mask.
    if (PictureButton* button = pictureButton(index))
        m_mask->cover(button);
    else
        m_mask->hide();
}

void OpenPanel::hideHighlight()
{
    setHighlight(-1);
}

bool OpenPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Events can reach the filter from m_title before the other children are made; those pass
    // through untouched.
    if (!m_list || !m_combo || !m_search)
        return QWidget::eventFilter(watched, event);

    // A move over the background, the title or the list means no button is under the pointer.
    if (type == QEvent::MouseMove && (watched == this || watched == m_title || watched == m_list->viewport())) {
        hideHighlight();
        emit backgroundHovered();
    }

    if (watched == m_list->viewport() && type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only shift code 2 turns a press into copy as new. The entry under the pointer, if any,
        // is selected first. The press is consumed so the list does not act on it. Presses with
        // other codes select normally.
        if (shiftStateCode(me->modifiers()) == 2) {
            if (QListWidgetItem* item = m_list->itemAt(me->position().toPoint()))
                m_files.list().select(m_list->row(item));
            emit copyAsNewRequested();
            return true;
        }
    }

    if ((watched == m_combo || watched == m_combo->lineEdit()) && type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The Enter key is consumed so the combo box does not also act on it.
            m_files.SearchSlipList(shiftStateCode(ke->modifiers()), m_combo->currentText());
            return true;
        }
    }

    if (watched == m_search && type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        m_files.SearchSlipList(shiftStateCode(me->modifiers()), m_combo->currentText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ksrapo
