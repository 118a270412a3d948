/*
 * Builds the closing-period panel and keeps it in step with the InvoiceController. The constructor
 * creates every widget and wires each user action straight to the controller or to the invoice
 * settings, using signals (activated, textEdited, clicked) that programmatic changes do not emit.
 * refresh copies the controller's period back into the widgets with m_updating set, so
 * selectionEdited ignores the selection changes refresh itself makes. selectionEdited writes every
 * item's state into the period and calls refresh to show the totals that follow.
 */
#include "invoice/ui/ClosingPeriodPanel.h"

#include "invoice/InvoiceController.h"
#include "invoice/InvoiceSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace ksrapo {

ClosingPeriodPanel::ClosingPeriodPanel(InvoiceController& invoice, InvoiceSettings& settings, QWidget* parent)
    : QWidget(parent), m_invoice(invoice), m_settings(settings)
{
    setObjectName(QStringLiteral("ClosingPeriodPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);

    m_customer = new QLabel(QStringLiteral("***"), this);
    m_customer->setObjectName(QStringLiteral("LabelGD(0)"));
    layout->addWidget(m_customer);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboGD"));
    m_combo->addItems(closingDayEntries());
    layout->addWidget(m_combo);
    // activated fires only on a user choice, so the setCurrentIndex in refresh does not call
    // selectClosingDay again.
    connect(m_combo, &QComboBox::activated, this, [this](int entry) {
        m_invoice.selectClosingDay(entry);
    });

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListGD"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumHeight(120);
    layout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { selectionEdited(); });

    auto* grid = new QGridLayout;
    const char16_t* heads[3] = {u"本体", u"消費税額", u"税込"};
    for (int c = 0; c < 3; ++c) {
        auto* head = new QLabel(QString::fromUtf16(heads[c]), this);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, c + 1);
    }
    const char16_t* rows[3] = {u"10%対象", u"8%対象※", u"合　 計"};
    // Maximum lengths are per column, indexed by c: 14 characters for 本体 and 税込, 9 for 消費税額.
    const int limits[3] = {14, 9, 14};
    for (int r = 0; r < 3; ++r) {
        m_rowCaptions[r] = new QLabel(QString::fromUtf16(rows[r]), this);
        grid->addWidget(m_rowCaptions[r], r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* box = new QLineEdit(QStringLiteral("0"), this);
            // Names give the column, then the row: column 1, row 2 gives LabelZeikinGD(2).
            box->setObjectName(QStringLiteral("Label%1GD(%2)")
                                   .arg(c == 0 ? QStringLiteral("Shoukei") : c == 1 ? QStringLiteral("Zeikin")
                                                                                   : QStringLiteral("Goukei"))
                                   .arg(r));
            box->setAlignment(Qt::AlignRight);
            box->setMaxLength(limits[c]);
            grid->addWidget(box, r + 1, c + 1);
            m_totals[r][c] = box;
        }
    }
    layout->addLayout(grid);

    auto* carryRow = new QGridLayout;
    carryRow->addWidget(new QLabel(QStringLiteral("未収金（前回ご請求額）"), this), 0, 0);
    m_carry = new QLineEdit(QStringLiteral("0"), this);
    m_carry->setObjectName(QStringLiteral("TextGD(3)"));
    m_carry->setAlignment(Qt::AlignRight);
    carryRow->addWidget(m_carry, 0, 1);
    layout->addLayout(carryRow);
    connect(m_carry, &QLineEdit::textEdited, this, [this](const QString& text) { m_invoice.setCarriedOver(text); });

    m_checkSlip = new QCheckBox(QStringLiteral("明細を簡略化(伝票番号＋合計金額)"), this);
    m_checkSlip->setObjectName(QStringLiteral("CheckSlip"));
    // Only a stored value of exactly 1 shows as checked; any other value shows unchecked.
    m_checkSlip->setChecked(m_settings.checkSlip() == 1);
    layout->addWidget(m_checkSlip);
    connect(m_checkSlip, &QCheckBox::clicked, this, [this](bool on) { m_settings.setCheckSlip(on ? 1 : 0); });
}

void ClosingPeriodPanel::setRowCaption(int row, const QString& caption)
{
    // Rows outside 0 to 2 are ignored.
    if (row >= 0 && row < 3)
        m_rowCaptions[row]->setText(caption);
}

void ClosingPeriodPanel::selectionEdited()
{
    // Selection changes made by refresh itself are not written back to the period.
    if (m_updating)
        return;
    // List index i is candidate i, because refresh fills the list from the candidates in order.
    for (int i = 0; i < m_list->count(); ++i)
        m_invoice.period().setSelected(i, m_list->item(i)->isSelected());
    // refresh shows the totals for the new selection and the selection the period actually holds.
    refresh();
}

void ClosingPeriodPanel::refresh()
{
    m_updating = true;
    const ClosingPeriod& period = m_invoice.period();
    // An empty customer part shows ***, as the label did before any customer was loaded.
    m_customer->setText(period.customerPart().isEmpty() ? QStringLiteral("***") : period.customerPart());
    QStringList names;
    for (const SlipSummary& s : period.candidates())
        names << s.name;
    QStringList shown;
    for (int i = 0; i < m_list->count(); ++i)
        shown << m_list->item(i)->text();
    // The list is rebuilt only when the candidate names have changed, so an unchanged list is not
    // cleared.
    if (shown != names) {
        m_list->clear();
        m_list->addItems(names);
    }
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(period.isSelected(i));
    // The combo index is the period's closing day, the same number that selectClosingDay receives.
    m_combo->setCurrentIndex(period.closingDay());
    const InvoiceTotals t = period.totals();
    // t[r][c] is rate row r by column c, the same layout as m_totals.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_totals[r][c]->setText(t[r][c].toPlainText());
    m_carry->setText(m_invoice.carriedOver());
    m_checkSlip->setChecked(m_settings.checkSlip() == 1);
    m_updating = false;
}

} // namespace ksrapo
