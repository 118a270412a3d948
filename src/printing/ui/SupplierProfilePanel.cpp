/*
 * A floating panel that lists the saved supplier profiles and lets the user save the slip's
 * supplier block under a name, recall one into the slip and seal, or delete one. open() records
 * the mode only as the action button's caption, and onAction branches on that caption later.
 * Clicking a list entry copies its name into the name box, and Enter in the box clicks the action
 * button. Save and recall close the panel and emit closed; delete keeps it open and lists the
 * folder again.
 */
#include "printing/ui/SupplierProfilePanel.h"

#include "common/Folders.h"
#include "printing/Seal.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ksrapo {

SupplierProfilePanel::SupplierProfilePanel(SlipDocument& slip, SealState& seal, Prompter* prompter,
                                           const QString& dataRoot, QWidget* parent)
    : QWidget(parent), m_slip(slip), m_seal(seal), m_prompter(prompter), m_dataRoot(dataRoot)
{
    setObjectName(QStringLiteral("PictureS"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xFF, 0xE0));
    setPalette(pal);

    // Title band with the close button at its right end.
    auto* band = new QWidget(this);
    m_band = band;
    band->setAutoFillBackground(true);
    QPalette bandPal = band->palette();
    bandPal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    bandPal.setColor(QPalette::WindowText, QColor(0xC0, 0xFF, 0xC0));
    band->setPalette(bandPal);
    m_title = new QLabel(band);
    m_title->setObjectName(QStringLiteral("LabelVVer5"));
    m_close = new QToolButton(band);
    m_close->setObjectName(QStringLiteral("Image1_31"));
    m_close->setText(QStringLiteral("閉じる"));
    m_close->setToolTip(QStringLiteral("閉じる"));
    m_close->setAutoRaise(true);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(4, 2, 2, 2);
    bandLayout->addWidget(m_title, 1);
    bandLayout->addWidget(m_close);

    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("FileS"));
    m_files->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* nameCaption = new QLabel(QStringLiteral("ファイル名"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("TextS"));
    // The filter is installed so that eventFilter sees the name box's focus-in events.
    m_name->installEventFilter(this);

    m_action = new QPushButton(QStringLiteral("保存"), this);
    m_action->setObjectName(QStringLiteral("CommandSC0"));
    m_action->setAutoDefault(false);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    m_delete->setObjectName(QStringLiteral("CommandSC1"));
    m_delete->setAutoDefault(false);

    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("LabelS"));
    m_folder->setWordWrap(true);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_action);
    buttons->addWidget(m_delete);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 8);
    body->addWidget(m_files, 1);
    body->addWidget(nameCaption);
    body->addWidget(m_name);
    body->addLayout(buttons);
    body->addWidget(m_folder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);
    resize(300, 340);

    connect(m_files, &QListWidget::itemClicked, this, [this] { onFileClicked(); });
    // Enter in the name box acts as a click on the action button, so it saves or recalls according
    // to the button's current caption.
    connect(m_name, &QLineEdit::returnPressed, m_action, &QPushButton::click);
    connect(m_action, &QPushButton::clicked, this, [this] { onAction(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { onDelete(); });
    connect(m_close, &QToolButton::clicked, this, [this] { closePanel(); });
}

void SupplierProfilePanel::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SupplierProfilePanel::setTitleBandShown(bool shown)
{
    m_band->setVisible(shown);
}

void SupplierProfilePanel::open(int mode)
{
    setTitle(supplierPanelTitle());
    // Any mode other than RecallMode is treated as save.
    if (mode == RecallMode) {
        m_action->setText(QStringLiteral("呼出"));
    } else {
        m_action->setText(QStringLiteral("保存"));
        // In save mode the name box is overwritten with a name proposed from the slip; recall mode
        // keeps whatever the box held last.
        m_name->setText(proposedProfileName(m_slip));
    }
    refresh();
    m_folder->setText(QDir::toNativeSeparators(supplierProfileFolder(m_dataRoot)));
    show();
    raise();
    // Focus first, then select all, so that typing replaces the proposed name.
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void SupplierProfilePanel::refresh()
{
    m_files->clear();
    m_files->addItems(supplierProfileNames(supplierProfileFolder(m_dataRoot)));
    // Clearing both the current row and the selection leaves nothing selected, so onDelete sees no
    // selection until the user clicks an entry.
    m_files->setCurrentRow(-1);
    m_files->clearSelection();
}

bool SupplierProfilePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the name box selects its whole text; deferred, so that the click that gave the
    // focus does not put the caret back afterwards.
    if (watched == m_name && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(m_name, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void SupplierProfilePanel::onFileClicked()
{
    const QListWidgetItem* item = m_files->currentItem();
    if (!item)
        return;
    m_name->setText(item->text());
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void SupplierProfilePanel::onAction()
{
    const QString name = m_name->text();
    if (name.isEmpty())
        return;
    // The mode is read back from the caption: a caption containing 呼, as 呼出 does, recalls; any
    // other caption saves.
    if (m_action->text().contains(QStringLiteral("呼"))) {
        RecallSupplierProfile(m_slip, m_seal, name, m_dataRoot, m_prompter);
    } else {
        const ProfileOutcome out = SaveSupplierProfile(m_slip, name, m_dataRoot, m_prompter);
        // The name box takes the name reported in the save's outcome rather than keeping the typed
        // text.
        m_name->setText(out.name);
    }
    closePanel();
}

void SupplierProfilePanel::onDelete()
{
    // Only the selection state is passed; the name used is the one in the name box, which a click
    // on an entry fills.
    const bool selected = !m_files->selectedItems().isEmpty();
    const ProfileOutcome out = DeleteSupplierProfile(m_name->text(), selected, m_dataRoot, m_prompter);
    // The list is rebuilt after a delete that was done or failed; any other outcome leaves the
    // list as it is.
    if (out.status == ProfileOutcome::Done || out.status == ProfileOutcome::Failed)
        refresh();
}

void SupplierProfilePanel::closePanel()
{
    // Hiding before emitting means receivers of closed already see the panel hidden.
    hide();
    emit closed();
}

} // namespace ksrapo
