/*
 * A panel of saved slips: the list of slip names, a search box with its button, and four picture
 * buttons (close, delete, open, calculate). Every mouse and key event of the panel and its
 * children passes through one event filter. The filter turns those events into signals for the
 * window, or into searches and selections on SlipFiles. The row shown in the list and SlipList's
 * selection follow each other both ways, and m_syncing keeps a change made from the list's side
 * from being sent back to it. The picture under the pointer is drawn through a colour mask.
 */
#include "slipfiles/OpenPanel.h"

#include "slip/SlipDocument.h"
#include "slip/SettingsPanelState.h"
#include "slipfiles/SlipFiles.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksrapo {

namespace {

// These are ColorValue numbers, turned into colours by toQColor rather than read as QColor values.
constexpr int kPanelBackground = 0xC0FFC0;
constexpr int kTitleBand = 0x404040;
constexpr int kTitleText = 0xC0FFC0;
constexpr int kMaskColour = 0x80FFFF;  // ANDed over the button under the pointer

// Pixmap and label share this size; the icon fills the top and the caption is drawn from y 36 to
// 56.
constexpr QSize kButtonSize(64, 58);

// The icon of a picture button: a simple drawing above its caption.
QPixmap drawButton(int index)
{
    // Each picture is drawn again on every highlight change; nothing is cached.
    QPixmap pm(kButtonSize);
    pm.fill(toQColor(kPanelBackground));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x50, 0x30);
    p.setPen(QPen(ink, 2));
    // The 28-pixel icon square at x 18 is centred in the 64-pixel width: (64 − 28) / 2 = 18.
    const QRectF icon(18, 4, 28, 28);
    switch (index) {
    case OpenPanel::kCloseButton:  // a cross in a box
        p.setBrush(Qt::white);
        p.drawRoundedRect(icon, 4, 4);
        p.setPen(QPen(QColor(0xB0, 0x30, 0x30), 3));
        p.drawLine(icon.topLeft() + QPointF(7, 7), icon.bottomRight() - QPointF(7, 7));
        p.drawLine(icon.topRight() + QPointF(-7, 7), icon.bottomLeft() + QPointF(7, -7));
        break;
    case OpenPanel::kDeleteButton: {  // a waste bin
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawRect(QRectF(icon.left() + 6, icon.top() + 7, 16, 20));
        p.drawLine(QPointF(icon.left() + 3, icon.top() + 5), QPointF(icon.right() - 3, icon.top() + 5));
        p.drawRect(QRectF(icon.left() + 11, icon.top() + 1, 6, 4));
        for (int k = 0; k < 3; ++k) {
            const qreal x = icon.left() + 10 + k * 4;
            p.drawLine(QPointF(x, icon.top() + 11), QPointF(x, icon.top() + 23));
        }
        break;
    }
    case OpenPanel::kOpenButton: {  // an open folder
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        QPainterPath back;
        back.moveTo(icon.left() + 2, icon.bottom() - 3);
        back.lineTo(icon.left() + 2, icon.top() + 5);
        back.lineTo(icon.left() + 11, icon.top() + 5);
        back.lineTo(icon.left() + 14, icon.top() + 9);
        back.lineTo(icon.right() - 4, icon.top() + 9);
        back.lineTo(icon.right() - 4, icon.top() + 13);
        p.drawPath(back);
        p.setBrush(QColor(0xF8, 0xDC, 0x80));
        QPolygonF front;
        front << QPointF(icon.left() + 2, icon.bottom() - 3) << QPointF(icon.left() + 7, icon.top() + 13)
              << QPointF(icon.right() - 1, icon.top() + 13) << QPointF(icon.right() - 6, icon.bottom() - 3);
        p.drawPolygon(front);
        break;
    }
    case OpenPanel::kCalcButton: {  // a calculator
        p.setBrush(QColor(0xE0, 0xE8, 0xF0));
        const QRectF body(icon.left() + 5, icon.top() + 1, 18, 26);
        p.drawRoundedRect(body, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(body.left() + 3, body.top() + 3, 12, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(body.left() + 3 + c * 4.5, body.top() + 11 + r * 4.5, 3, 3));
        break;
    }
    // An unknown index draws no icon, and its caption is empty because toolTipOf gives an empty
    // text.
    default:
        break;
    }
    p.setPen(ink);
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    // The caption is the tooltip text, so the picture and its tooltip always read the same.
    p.drawText(QRectF(0, 36, kButtonSize.width(), 20), Qt::AlignCenter, OpenPanel::toolTipOf(index));
    return pm;
}

// The button under the mask: every pixel ANDed with the mask colour.
QPixmap maskedButton(const QPixmap& plain)
{
    // After conversion to RGB32 each scan line can be read as a row of QRgb. The mask's alpha is
    // 0xFF, so the AND keeps every pixel opaque, and a white pixel takes the mask colour itself.
    QImage img = plain.toImage().convertToFormat(QImage::Format_RGB32);
    const QColor m = toQColor(kMaskColour);
    const QRgb mask = qRgb(m.red(), m.green(), m.blue());
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = row[x] & mask;
    }
    return QPixmap::fromImage(img);
}

} // namespace

// Bits: 1 Shift, 2 Ctrl, 4 Alt, so Ctrl with Shift gives 3. Callers that test for exactly 2 want
// Ctrl alone.
int OpenPanel::shiftState(Qt::KeyboardModifiers modifiers)
{
    int s = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        s |= 1;
    if (modifiers.testFlag(Qt::ControlModifier))
        s |= 2;
    if (modifiers.testFlag(Qt::AltModifier))
        s |= 4;
    return s;
}

QString OpenPanel::toolTipOf(int index)
{
    switch (index) {
    case kCloseButton: return QStringLiteral("閉じる");
    case kDeleteButton: return QStringLiteral("削除");
    case kOpenButton: return QStringLiteral("開く");
    case kCalcButton: return QStringLiteral("計算");
    default: return {};
    }
}

OpenPanel::OpenPanel(SlipFiles& files, QWidget* parent) : QWidget(parent), m_files(files)
{
    setObjectName(QStringLiteral("Picture2"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(kPanelBackground));
    setPalette(pal);
    // Tracking on the panel and its children delivers moves with no mouse button held, which the
    // hover highlight needs.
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
    m_title->installEventFilter(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FileRireki"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    // Mouse events of a list widget arrive at its viewport, so the filter watches the viewport,
    // not the list.
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboKensaku"));
    m_combo->setEditable(true);
    // Typed searches never join the drop-down items, which only fillCustomerNames fills.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The search text is exactly what the user types: an editable combo box would complete a
    // typed "山田" inline to a listed name such as "山田商店", and the search would then miss
    // every other customer whose name holds "山田".
    m_combo->setCompleter(nullptr);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->installEventFilter(this);
    // Key presses reach the line edit inside the combo box, so both are watched.
    m_combo->lineEdit()->installEventFilter(this);

    m_search = new QPushButton(this);
    m_search->setObjectName(QStringLiteral("CommandKensaku"));
    m_search->setMinimumWidth(56);
    // The filter runs the search on the press of this button, not on a completed click.
    m_search->installEventFilter(this);

    m_note = new QLabel(QStringLiteral("※上記一覧からの検索です。伝票内の語句の検索はできません"), this);
    m_note->setWordWrap(true);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_combo, 1);
    searchRow->addWidget(m_search);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    // The order here sets the buttons' order left to right. m_buttons pairs each index with its
    // label for lookups in both directions.
    for (int index : {kCloseButton, kDeleteButton, kOpenButton, kCalcButton}) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Image1(%1)").arg(index));
        label->setPixmap(drawButton(index));
        label->setFixedSize(kButtonSize);
        label->setToolTip(toolTipOf(index));
        label->setMouseTracking(true);
        label->installEventFilter(this);
        m_buttons.append({index, label});
        buttonRow->addWidget(label);
    }
    buttonRow->addStretch(1);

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
    connect(&list, &SlipList::selectionChanged, this, &OpenPanel::showSelection);
    connect(&list, &SlipList::customerNamesChanged, this, &OpenPanel::fillCustomerNames);
    // Without the guard, the row changes made by fillList and showSelection would be sent back to
    // SlipList::select.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_syncing)
            m_files.list().select(row);
    });
    // The panel opens nothing itself; the double-click only asks through openRequested.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { emit openRequested(); });

    // 計算 is hidden with the tax columns, as the slip page hides it.
    SlipDocument& doc = m_files.document();
    // The visibility is read once here; after that, only the visibilityChanged signal for this one
    // control changes it.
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

// Gives nullptr for −1 or for an index with no button, so setHighlight may pass −1.
QLabel* OpenPanel::pictureButton(int index) const
{
    for (const Button& b : m_buttons)
        if (b.index == index)
            return b.label;
    return nullptr;
}

int OpenPanel::buttonIndexOf(QObject* o) const
{
    for (const Button& b : m_buttons)
        if (b.label == o)
            return b.index;
    return -1;
}

// clear and addItems fire currentRowChanged; with the guard set, the list's selection stays as it
// is and is shown again afterwards.
void OpenPanel::fillList()
{
    m_syncing = true;
    m_list->clear();
    m_list->addItems(m_files.list().names());
    m_syncing = false;
    showSelection(m_files.list().selectedIndex());
}

void OpenPanel::showSelection(int index)
{
    m_syncing = true;
    // A negative index clears the row; an index past the end is ignored and leaves the current row
    // shown.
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
    // clear() empties the edit text too, so the typed search is saved and put back.
    const QString typed = m_combo->currentText();
    m_combo->clear();
    m_combo->addItems(m_files.list().customerNames());
    m_combo->setEditText(typed);
    // The search button's caption comes from the list, and is refreshed with the customer names.
    m_search->setText(m_files.list().kensakuCaption());
}

void OpenPanel::setHighlight(int index)
{
    // Skipping an unchanged index avoids redrawing on every mouse move over the same picture.
    if (index == m_highlight)
        return;
    // The previous picture gets its plain drawing back before the new one is masked.
    if (QLabel* old = pictureButton(m_highlight))
        old->setPixmap(drawButton(m_highlight));
    m_highlight = index;
    if (QLabel* now = pictureButton(index))
        now->setPixmap(maskedButton(drawButton(index)));
}

void OpenPanel::hideHighlight()
{
    setHighlight(-1);
}

bool OpenPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!m_list || !m_combo || !m_search)
        return QWidget::eventFilter(watched, event);

    // Picture buttons: the command runs on the release of a button pressed on the picture.
    const int button = buttonIndexOf(watched);
    // A release counts only after a press on this same picture. m_pressedButton is cleared, so one
    // press gives at most one pictureButtonReleased.
    if (button >= 0) {
        if (type == QEvent::MouseButtonPress) {
            m_pressedButton = button;
            return true;
        }
        if (type == QEvent::MouseButtonRelease && m_pressedButton == button) {
            auto* me = static_cast<QMouseEvent*>(event);
            m_pressedButton = -1;
            emit pictureButtonReleased(button, me->button(), shiftState(me->modifiers()));
            return true;
        }
        if (type == QEvent::MouseMove) {
            setHighlight(button);
            emit pictureButtonHovered(button);
            return true;  // not passed on to the panel, whose own move removes the highlight
        }
        // Other events, such as tooltip events, go on as usual, so the tooltips still show.
        return QWidget::eventFilter(watched, event);
    }

    // Moves over the panel, its title or the list remove the highlight; moves over the search box
    // or search button leave it.
    if (type == QEvent::MouseMove && (watched == this || watched == m_title || watched == m_list->viewport())) {
        hideHighlight();
        emit backgroundHovered();
    }

    if (watched == m_list->viewport() && type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A press with Ctrl alone selects the row under the pointer, if there is one, and asks for
        // a copy as a new slip even over empty space. The event is consumed, so the list's own
        // selection does not follow.
        if (shiftState(me->modifiers()) == 2) {
            if (QListWidgetItem* item = m_list->itemAt(me->position().toPoint()))
                m_files.list().select(m_list->row(item));
            emit copyAsNewRequested();
            return true;
        }
    }

    if ((watched == m_combo || watched == m_combo->lineEdit()) && type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Return or Enter searches with the typed text and the modifier bits, and is consumed
            // before the combo box can act on it.
            m_files.SearchSlipList(shiftState(ke->modifiers()), m_combo->currentText());
            return true;
        }
    }

    if (watched == m_search && type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The modifiers held at the press go with the text, as for Return in the search box.
        m_files.SearchSlipList(shiftState(me->modifiers()), m_combo->currentText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ksrapo
