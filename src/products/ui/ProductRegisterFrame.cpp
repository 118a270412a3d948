/*
 * Builds the product register frame and keeps it in step with a ProductRegisterForm and
 * ProductSettings. The form's signals (fieldsChanged, selectionChanged, listChanged, focusName)
 * rewrite File1, the four fields and the check box. User edits, clicks and selections call the
 * form's setters and commands. m_updating marks the spans in which the frame writes its own
 * widgets, so the signals this raises are not sent back to the form. The frame's event filter adds
 * F5 on File1, dropping a CSV file on Command3, and whole-text selection when a field gets the
 * focus. Print and CSV export are left to the window through signals.
 */
#include "products/ui/ProductRegisterFrame.h"

#include "products/ProductRegisterForm.h"
#include "products/ui/ProductListEntries.h"
#include "products/ProductSettings.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ksrapo {

namespace {

// The first local file of a drop (of several files only the first counts).
QString firstDroppedFile(const QMimeData* data)
{
    // A null mime data, a drop without URLs or a drop of only non-local URLs all give an empty
    // path.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

// Widgets are created and connected before the show calls at the end, because those calls write
// the widgets the form's state fills.
ProductRegisterFrame::ProductRegisterFrame(ProductRegisterForm& form, ProductSettings& settings, QWidget* parent)
    : QWidget(parent), m_form(form), m_settings(settings)
{
    setObjectName(QStringLiteral("ProductRegisterFrame"));
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);

    // The list with its header and the note under it.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("No　商品名"), this));
    // Each entry shows its price at the right of its row (ProductPriceDelegate).
    m_file1 = new QListWidget(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setUniformItemSizes(true);
    m_file1->setItemDelegate(new ProductPriceDelegate(m_file1));
    m_file1->setMinimumSize(170, 150);
    // The filter is what delivers File1's F5 to eventFilter.
    m_file1->installEventFilter(this);
    left->addWidget(m_file1, 1);
    auto* note = new QLabel(QStringLiteral("※上のリストをクリックして品名、単価を入力後に下の登録ボタンをクリックして下さい"), this);
    note->setProperty("note", true);
    note->setWordWrap(true);
    note->setMaximumWidth(190);
    left->addWidget(note);
    columns->addLayout(left, 1);

    // The fields, the buttons and Check1.
    auto* right = new QGridLayout;
    const struct {
        int index;
        const char16_t* caption;
    } fields[4] = {{ProductRegisterForm::Number, u"商品No"},
                   {ProductRegisterForm::Name, u"商品名"},
                   {ProductRegisterForm::Price, u"単　価"},
                   {ProductRegisterForm::Remark, u"備　考"}};
    // Each row's field is stored under the form's field index, not the row, so m_textTouroku[i]
    // matches m_form.field(i).
    for (int row = 0; row < 4; ++row) {
        const int i = fields[row].index;
        right->addWidget(new QLabel(QString::fromUtf16(fields[row].caption), this), row, 0);
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("TextTouroku(%1)").arg(i));
        // The filter lets a field select all of its text when it gets the focus.
        e->installEventFilter(this);
        m_textTouroku[i] = e;
        right->addWidget(e, row, 1, 1, 2);
        // textEdited fires only on user edits, not on setText, and m_updating also guards against
        // writes made by showFields.
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (!m_updating)
                m_form.setField(i, t);
        });
    }
    // The number is read-only and three characters at most; it is changed only by the form.
    m_textTouroku[ProductRegisterForm::Number]->setReadOnly(true);
    m_textTouroku[ProductRegisterForm::Number]->setMaxLength(3);
    m_textTouroku[ProductRegisterForm::Number]->setFixedWidth(48);
    m_textTouroku[ProductRegisterForm::Price]->setAlignment(Qt::AlignRight);

    m_checkTourokuZei = new QCheckBox(QStringLiteral("軽減税率適用"), this);
    m_checkTourokuZei->setObjectName(QStringLiteral("CheckTourokuZei"));
    right->addWidget(m_checkTourokuZei, 4, 1);
    // clicked comes only from the user, so setChecked in showFields does not call the form back.
    connect(m_checkTourokuZei, &QCheckBox::clicked, this, [this](bool on) { m_form.setReducedMark(on); });
    m_command1 = new QPushButton(QStringLiteral("登　　録"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    right->addWidget(m_command1, 4, 2);
    connect(m_command1, &QPushButton::clicked, this, [this] { m_form.RegisterProduct(); });

    m_check1 = new QCheckBox(QStringLiteral("商品Noを商品名欄に転記しない"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    right->addWidget(m_check1, 5, 0, 1, 3);
    // The setting is stored as 1 or 0 from a click; showCheck1 also shows a third value, 2, as
    // partly checked.
    connect(m_check1, &QCheckBox::clicked, this, [this](bool on) { m_settings.setCheck1(on ? 1 : 0); });

    m_command2 = new QPushButton(QStringLiteral("印刷"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setToolTip(QStringLiteral("登録商品リストを印刷します"));
    right->addWidget(m_command2, 6, 1);
    // The list's top visible row goes with the request, so the printout can start where the user
    // is looking.
    connect(m_command2, &QPushButton::clicked, this, [this] { emit printRequested(firstVisibleEntry()); });
    m_command3 = new QPushButton(QStringLiteral("CSV"), this);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setToolTip(QStringLiteral("クリックでデスクトップへ出力、CSVファイルをドロップで登録"));
    // Drops on Command3 are handled in eventFilter; a plain click asks the window to export.
    m_command3->setAcceptDrops(true);
    m_command3->installEventFilter(this);
    right->addWidget(m_command3, 6, 2);
    connect(m_command3, &QPushButton::clicked, this, &ProductRegisterFrame::csvExportRequested);
    right->setRowStretch(7, 1);
    columns->addLayout(right, 1);

    // A selection is the user's choice; the current entry alone (which the list sets when it
    // gets the focus) selects nothing.
    connect(m_file1, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_file1->selectedItems();
        // For example, the focus alone making row 0 current, with nothing selected, gives -1, and
        // the form is left alone.
        const int row = chosen.isEmpty() ? -1 : m_file1->row(chosen.first());
        if (!m_updating && row >= 0 && row != m_form.selected())
            m_form.select(row);
    });
    connect(&m_form, &ProductRegisterForm::fieldsChanged, this, &ProductRegisterFrame::showFields);
    connect(&m_form, &ProductRegisterForm::selectionChanged, this, &ProductRegisterFrame::showSelection);
    connect(&m_form, &ProductRegisterForm::listChanged, this, &ProductRegisterFrame::showEntries);
    connect(&m_form, &ProductRegisterForm::focusName, this,
            [this] { m_textTouroku[ProductRegisterForm::Name]->setFocus(Qt::OtherFocusReason); });
    connect(&m_settings, &ProductSettings::changed, this, &ProductRegisterFrame::showCheck1);
    // Entries are filled first so that showRow in showEntries has rows to mark.
    showEntries();
    showFields();
    showCheck1();
}

int ProductRegisterFrame::firstVisibleEntry() const
{
    // The point lies just inside the viewport's top-left corner; an empty list, or no item there,
    // gives 0.
    QListWidgetItem* top = m_file1->itemAt(QPoint(2, 2));
    return top ? m_file1->row(top) : 0;
}

void ProductRegisterFrame::showEntries()
{
    m_updating = true;
    // The result is not used: the current row is set again whether or not the list was refilled,
    // since a refill clears it.
    showProductEntries(m_file1, m_form.entries(), m_form.entryPrices());
    showRow(m_form.selected());
    m_updating = false;
}

void ProductRegisterFrame::showRow(int index)
{
    // A negative index means no product is selected, so the list shows no selection.
    if (index < 0) {
        m_file1->clearSelection();
        return;
    }
    m_file1->setCurrentRow(index);
    m_file1->scrollToItem(m_file1->item(index));
}

void ProductRegisterFrame::showFields()
{
    m_updating = true;
    for (int i = 0; i < 4; ++i)
        if (m_textTouroku[i]->text() != m_form.field(i))
            m_textTouroku[i]->setText(m_form.field(i));
    // setChecked does not emit clicked, so the form is not called back.
    m_checkTourokuZei->setChecked(m_form.reducedMark());
    m_updating = false;
}

void ProductRegisterFrame::showSelection(int index)
{
    m_updating = true;
    // A refill happens only when the row count differs from the form's entries.
    if (m_file1->count() != m_form.entries().size())
        showEntries();
    showRow(index);
    m_updating = false;
}

void ProductRegisterFrame::showCheck1()
{
    const int v = m_settings.check1();
    // Value 2 turns on the third state and shows it as partly checked, value 1 as checked, and any
    // other value as unchecked.
    m_check1->setTristate(v == 2);
    m_check1->setCheckState(v == 2 ? Qt::PartiallyChecked : v == 1 ? Qt::Checked : Qt::Unchecked);
}

bool ProductRegisterFrame::eventFilter(QObject* watched, QEvent* event)
{
    // F5 without modifiers on File1 is consumed, so the list never sees it.
    if (watched == m_file1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5 && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        m_form.checkOnRequest();
        return true;
    }
    // Drag events are consumed whether or not they hold a file; only a drag with a local file is
    // accepted, so other drags show no drop.
    if (watched == m_command3) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            if (!firstDroppedFile(e->mimeData()).isEmpty())
                e->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QString path = firstDroppedFile(e->mimeData());
            if (!path.isEmpty()) {
                e->acceptProposedAction();
                // Only the first local file of the drop is imported.
                m_form.ImportProductCsv(path);
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // Each register field selects its whole text on entry (after the click placed the caret).
        for (QLineEdit* e : m_textTouroku)
            if (watched == e)
                QTimer::singleShot(0, e, [e] {
                    if (e->hasFocus())
                        e->selectAll();
                });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ksrapo
