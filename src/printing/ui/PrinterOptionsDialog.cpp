/*
 * Shows one combo box per option the spooler reports for a queue and turns the user's picks into
 * that queue's options. m_boxes is filled in the same order as m_options, and acceptChoices relies
 * on that index match to compare each box with its option's current value. Changes are either
 * saved to the spooler as the queue's defaults, which leaves no one-print options, or kept on the
 * CurrentPrinter for the next print.
 */
#include "printing/ui/PrinterOptionsDialog.h"

#include "platform/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksrapo {

PrinterOptionsDialog::PrinterOptionsDialog(PrintSpooler& spooler, CurrentPrinter& printer, const QString& queue,
                                           Prompter* prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_spooler(spooler), m_printer(printer), m_queue(queue), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("プロパティ - ") + queue);
    setModal(true);
    m_options = spooler.options(queue);
    const PrintJobOptions chosen = printer.printOptions(queue);

    auto* form = new QFormLayout;
    for (const PrinterOption& option : m_options) {
        auto* box = new QComboBox(this);
        box->setObjectName(option.name);
        for (const PrinterOptionChoice& c : option.choices)
            box->addItem(c.text, c.value);
        const auto it = chosen.find(option.name);
        // A choice still pending for this queue from an earlier OK wins over the value the queue
        // uses now.
        const QString current = it != chosen.end() ? it->second : option.current;
        // findData gives -1 for a value that is not among the choices, and the box then shows the
        // first choice.
        box->setCurrentIndex(std::max(0, box->findData(current)));
        form->addRow(option.text, box);
        m_boxes.append(box);
    }

    auto* layout = new QVBoxLayout(this);
    if (m_options.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("このプリンタには設定できる項目がありません。"), this));
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("ここでの設定は今回の印刷だけに使われます。"), this);
    layout->addWidget(note);
    m_save = new QCheckBox(QStringLiteral("この設定を保存する（次回からもこのプリンタで使う）"), this);
    // With no option offered, there is nothing to save.
    m_save->setEnabled(!m_options.isEmpty());
    layout->addWidget(m_save);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        acceptChoices();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QComboBox* PrinterOptionsDialog::box(const QString& option) const
{
    for (QComboBox* b : m_boxes) {
        if (b->objectName() == option)
            return b;
    }
    return nullptr;
}

void PrinterOptionsDialog::acceptChoices()
{
    // Only what differs from the queue's own setting goes into the job.
    PrintJobOptions changed;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        const QString value = m_boxes.at(i)->currentData().toString();
        if (value != m_options.at(i).current)
            changed[m_options.at(i).name] = value;
    }
    // With nothing changed, no save is tried, and the empty map below clears any earlier one-print
    // choice.
    if (m_save->isChecked() && !changed.empty()) {
        if (m_spooler.saveOptions(m_queue, changed)) {
            // The saved values are now the queue's own, so no one-print options are left.
            m_printer.setPrintOptions(m_queue, {});
            return;
        }
        if (m_prompter)
            m_prompter->warn(QStringLiteral("プリンタの設定を保存できませんでした。\n今回の印刷だけに使います。"),
                             QStringLiteral("印刷"));
    }
    // This is also the fallback when the save failed.
    m_printer.setPrintOptions(m_queue, changed);
}

} // namespace ksrapo
