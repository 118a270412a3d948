#pragma once
// FormPrt, the print dialog "印刷": the window over PrintDialogModel.
//
// It is created on first use and hidden, never destroyed, when it closes; every print of the
// program shows the same dialog (shared()). run() is the calling order every print uses:
// build the list on first use, disable the copy count box, show the dialog modally and
// return the print result ("0" print, "1" cancel). Closing the window counts as キャンセル.
//
// Besides the listed controls the dialog offers 印刷プレビュー, which shows the pages of the
// document the caller is about to print (setPreviewRenderer) as they lie on the paper, with
// the printable area of the selected printer drawn in.
//
// The printer list is read each time the dialog opens; a remembered printer that is gone is
// reported and nothing is selected until the user chooses. プロパティ opens the options of the
// selected queue's driver (PrinterOptionsDialog), which last for this print only unless the
// user saves them.
#include "printing/ui/PrintDialog.h"
#include "printing/PrintSurface.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ksrapo {

class Prompter;

class FormPrt : public QDialog {
    Q_OBJECT
public:
    using Renderer = std::function<void(PrintSurface&)>;

    FormPrt(CurrentPrinter& printer, const QString& choiceFilePath, QWidget* parent = nullptr,
            PrintDialogModel::PrinterLister listPrinters = installedPrinterNames);

    // The dialog of the run, on the application's printer and the choice file of the running
    // program in the data folder.
    static FormPrt& shared();

    PrintDialogModel& model() { return m_model; }

    // Where the dialog's messages go (a message box by default).
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    Prompter* prompter();
    // The print system asked for the margins and the options of a queue (the program's by default).
    void setSpooler(PrintSpooler* spooler) { m_spooler = spooler; }
    PrintSpooler& spooler() { return m_spooler ? *m_spooler : systemSpooler(); }
    // Runs the printer's own options dialog modally; tests put a scripted one here.
    using OptionsRunner = std::function<void(FormPrt& dialog, const QString& queue)>;
    void setOptionsRunner(OptionsRunner runner) { m_optionsRunner = std::move(runner); }

    // Shows the dialog modally and returns the print result.
    QString run();

    // Builds the list (first use only) and fills the controls, without showing anything.
    void prepare();

    // ClosePrintDialog(result): the single way the dialog ends.
    void ClosePrintDialog(int result);

    // What 印刷プレビュー draws; without one the button is disabled.
    void setPreviewRenderer(Renderer renderer);

    // Controls, for the tests.
    QComboBox* comboPrt() const { return m_comboPrt; }
    QLineEdit* textPrt() const { return m_textPrt; }
    QLabel* labelBool() const { return m_labelBool; }
    QPushButton* commandPrt(int i) const { return m_commandPrt[i]; }
    QPushButton* commandC(int i) const { return m_commandC[i]; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* command2() const { return m_command2; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public slots:
    void reject() override;  // Esc: キャンセル

private:
    void syncControls();
    void followCopyBoxState();
    void stepCopies(int delta);
public:
    void showProperties();
    void showPreview();

private:

    PrintDialogModel m_model;
    CurrentPrinter& m_printer;
    Renderer m_renderer;
    bool m_syncing = false;
    Prompter* m_prompter = nullptr;
    std::unique_ptr<Prompter> m_ownPrompter;
    PrintSpooler* m_spooler = nullptr;
    OptionsRunner m_optionsRunner;

    QComboBox* m_comboPrt = nullptr;
    QLineEdit* m_textPrt = nullptr;
    QLabel* m_labelBool = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_commandPrt[2] = {};
    QPushButton* m_commandC[2] = {};
    QPushButton* m_preview = nullptr;
};

} // namespace ksrapo
