#pragma once
// The logic of the print dialog FormPrt, without widgets: the current printer of the
// program, the printer list, the printer choice file and the print result.
//
// The current printer is application-wide: every print goes to it, and the dialog switches
// it. It is one of the printer queues of the print system (systemSpooler(), in the system's
// order) or the PDF entry that the list always ends with, which prints into a PDF file the
// user names. A print to a queue is the document's PDF handed to the queue (PrintSpooler.h).
//
// The printer choice file "ksprt" + the program's base name (ksprtksrapo for the main
// program) in the data folder holds the chosen name on its first line and four empty lines
// (code page 932, CR LF). It is rewritten at every selection change, so a choice made before
// cancelling is remembered too.
#include "printing/PrintSpooler.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QPrinter;

namespace ksrapo {

// The last entry of the printer list: printing into a PDF file.
inline const QString kPdfPrinterEntry = QStringLiteral("PDFファイルに保存");

// The printer queues in the system's order (asked anew at each call), and the system's
// default printer (empty when there is none).
QStringList installedPrinterNames();
QString systemDefaultPrinterName();

class CurrentPrinter {
public:
    // Starts with the system's default printer, else the first installed printer, else the
    // PDF entry.
    CurrentPrinter();
    explicit CurrentPrinter(const QString& deviceName);
    ~CurrentPrinter();
    CurrentPrinter(const CurrentPrinter&) = delete;
    CurrentPrinter& operator=(const CurrentPrinter&) = delete;

    QString deviceName() const { return m_name; }
    void setDeviceName(const QString& name) { m_name = name; }
    bool isPdf() const { return m_name == kPdfPrinterEntry; }

    // The page of an entry for the preview: A4 whose drawing origin is the paper corner, as
    // the document's PDF that every print is made of. Made on first use, kept for the run.
    QPrinter* printerFor(const QString& deviceName);
    QPrinter* printer() { return printerFor(m_name); }

    // What the user chose in the printer's own options (プロパティ) for one queue, for the next
    // print only: cleared when the print dialog opens again and after the print.
    PrintJobOptions printOptions(const QString& queue) const;
    void setPrintOptions(const QString& queue, const PrintJobOptions& options);
    void clearPrintOptions() { m_optionsQueue.clear(), m_options.clear(); }
    // The options of a job on the current printer: A4 without scaling, then the choices of
    // the printer's own options (a paper chosen there replaces A4).
    PrintJobOptions jobOptions() const { return jobOptionsFor(m_name); }
    PrintJobOptions jobOptionsFor(const QString& queue) const;

    // The folder of the PDF file chosen last in this run (empty before the first), where the
    // next PDF file is proposed.
    QString pdfFolder() const { return m_pdfFolder; }
    void setPdfFolder(const QString& folder) { m_pdfFolder = folder; }

private:
    QString m_name;
    QString m_pdfFolder;
    QString m_optionsQueue;
    PrintJobOptions m_options;
    std::map<QString, std::unique_ptr<QPrinter>> m_printers;
};

// The printer every print of the program draws on.
CurrentPrinter& applicationPrinter();

// The printer choice file in a folder: folder + "/ksprt" + base name, no extension.
QString printerChoiceFilePath(const QString& dataFolder, const QString& programBaseName);
// The running program's base name (ksrapo for the main program).
QString runningProgramBaseName();

class PrintDialogModel {
public:
    using PrinterLister = std::function<QStringList()>;

    PrintDialogModel(CurrentPrinter& printer, const QString& choiceFilePath,
                     PrinterLister listPrinters = installedPrinterNames);

    // Reads the printer list anew (each time the dialog opens, so that a printer added or
    // removed since shows): the candidate is the first line of the choice file when it names
    // one, else the current printer. A candidate in the list is selected (which writes the
    // choice file). A candidate that is no longer there is never replaced silently: it is
    // kept as missingPrinter() for the dialog to report, and nothing is selected until the
    // user chooses (without any installed printer the PDF entry, the only way to print, is
    // selected). Returns the number of installed printers.
    int build();
    // The remembered printer that the last build did not find ("" when it was there).
    QString missingPrinter() const { return m_missing; }
    // The message about it.
    static QString missingPrinterText(const QString& name);
    bool built() const { return m_built; }

    QStringList entries() const { return m_entries; }
    int installedCount() const { return m_installed; }
    int selectedIndex() const { return m_selected; }
    QString selectedName() const { return m_entries.value(m_selected); }

    // A selection change in the list (by the user or by build): rewrites the choice file at
    // once. An index outside the list is ignored.
    void select(int index);
    void selectName(const QString& name);

    // The copy count box TextPrt: every print disables it; no print reads it.
    QString copyCountText() const { return m_copyText; }
    void setCopyCountText(const QString& text) { m_copyText = text; }
    bool copyCountEnabled() const { return m_copyEnabled; }
    void setCopyCountEnabled(bool on) { m_copyEnabled = on; }

    // The print result: "*" before the first close, then "0" (print) or "1" (cancel).
    QString result() const { return m_result; }
    static bool isCancel(const QString& result);

    // ClosePrintDialog: the result ("0" or "1"), the copy count made half-width and at least
    // 1, and the current printer switched to the selected entry (for both results). With
    // nothing selected the result is "1": no print goes to a printer nobody chose. The window
    // hides itself afterwards.
    void close(int result);

    static QString dialogTitle();     // "印刷"
    QString choiceFilePath() const { return m_choiceFile; }

private:
    void writeChoiceFile() const;

    CurrentPrinter& m_printer;
    QString m_choiceFile;
    PrinterLister m_listPrinters;
    bool m_built = false;
    QStringList m_entries;
    int m_installed = 0;
    int m_selected = -1;
    QString m_missing;
    QString m_copyText = QStringLiteral("1");
    bool m_copyEnabled = true;
    QString m_result = QStringLiteral("*");
};

} // namespace ksrapo
