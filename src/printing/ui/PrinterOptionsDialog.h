#pragma once
// The printer's own options of one queue (プロパティ of the print dialog): the options its
// driver offers (paper, both sides, quality and the driver's own), each as a list of its
// choices, starting from what the queue uses now. What the user changes applies to the next
// print only; with 「この設定を保存する」 it is kept as the user's defaults for the queue.
// Nothing here turns or scales the page: the document is always printed as its A4 PDF.
#include "printing/ui/PrintDialog.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace ksrapo {

class Prompter;

class PrinterOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PrinterOptionsDialog(PrintSpooler& spooler, CurrentPrinter& printer, const QString& queue, Prompter* prompter,
                         QWidget* parent = nullptr);

    // The option boxes in the driver's order, their option names, and the controls (tests).
    QComboBox* box(const QString& option) const;
    QCheckBox* saveBox() const { return m_save; }
    QPushButton* okButton() const { return m_ok; }

    // OK: the changed choices become the next print's options (and are saved when asked).
    void acceptChoices();

private:
    PrintSpooler& m_spooler;
    CurrentPrinter& m_printer;
    QString m_queue;
    Prompter* m_prompter;
    QList<PrinterOption> m_options;
    QList<QComboBox*> m_boxes;
    QCheckBox* m_save = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace ksrapo
