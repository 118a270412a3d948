/*
 * Holds the program's current printer and the print dialog's logic, without widgets.
 * CurrentPrinter keeps the chosen name, one cached preview QPrinter per entry, and the one-print
 * driver options of a single queue. applicationPrinter() gives the shared instance.
 * PrintDialogModel rebuilds its entry list at each build() and selects the remembered or current
 * printer. It rewrites the choice file at each selection, and on close() switches the
 * CurrentPrinter it holds by reference, so that printer must outlive the model.
 */
#include "printing/ui/PrintDialog.h"

#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPageSize>

namespace ksrapo {

QStringList installedPrinterNames()
{
    return systemSpooler().printers();
}

QString systemDefaultPrinterName()
{
    return systemSpooler().defaultPrinter();
}

CurrentPrinter::CurrentPrinter()
{
    // The default printer is asked for once, when the object is made. An empty default falls
    // through to the first queue, and with no queue at all to the PDF entry.
    m_name = systemDefaultPrinterName();
    if (m_name.isEmpty())
        m_name = installedPrinterNames().value(0);
    if (m_name.isEmpty())
        m_name = kPdfPrinterEntry;
}

CurrentPrinter::CurrentPrinter(const QString& deviceName) : m_name(deviceName) {}

CurrentPrinter::~CurrentPrinter() = default;

QPrinter* CurrentPrinter::printerFor(const QString& deviceName)
{
    // Each entry's QPrinter is cached by name for the object's life. The map owns it, and so also
    // owns the returned pointer.
    auto it = m_printers.find(deviceName);
    if (it != m_printers.end())
        return it->second.get();
    // Every print is the document's PDF, placed by the paper's corner; the preview shows that
    // page for every entry. Nothing is ever printed through this object.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setFullPage(true);
    p->setCreator(QStringLiteral("ksrapo"));
    QPrinter* raw = p.get();
    m_printers.emplace(deviceName, std::move(p));
    return raw;
}

PrintJobOptions CurrentPrinter::printOptions(const QString& queue) const
{
    // Options are kept for one queue only: asking for any other queue gives empty options.
    return queue == m_optionsQueue ? m_options : PrintJobOptions();
}

void CurrentPrinter::setPrintOptions(const QString& queue, const PrintJobOptions& options)
{
    m_optionsQueue = queue;
    m_options = options;
}

PrintJobOptions CurrentPrinter::jobOptionsFor(const QString& queue) const
{
    PrintJobOptions options = defaultJobOptions();
    const PrintJobOptions chosen = printOptions(queue);
    // A paper chosen as either PageSize or media drops the default media entry, so the job never
    // carries two papers. Every other chosen value overrides the default of the same name.
    if (chosen.count(QStringLiteral("PageSize")) || chosen.count(QStringLiteral("media")))
        options.erase(QStringLiteral("media"));
    for (const auto& [name, value] : chosen)
        options[name] = value;
    return options;
}

CurrentPrinter& applicationPrinter()
{
    // Built on the first call, which is when the default printer is asked for, then shared by
    // every caller for the rest of the run.
    static CurrentPrinter printer;
    return printer;
}

QString printerChoiceFilePath(const QString& dataFolder, const QString& programBaseName)
{
    return QDir(dataFolder).filePath(QStringLiteral("ksprt") + programBaseName);
}

QString runningProgramBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// ---- The dialog's logic ---------------------------------------------------------------------

PrintDialogModel::PrintDialogModel(CurrentPrinter& printer, const QString& choiceFilePath, PrinterLister listPrinters)
    : m_printer(printer), m_choiceFile(choiceFilePath), m_listPrinters(std::move(listPrinters))
{
}

QString PrintDialogModel::dialogTitle()
{
    return QStringLiteral("印刷");
}

bool PrintDialogModel::isCancel(const QString& result)
{
    return doubleValue(result) == 1.0;
}

QString PrintDialogModel::missingPrinterText(const QString& name)
{
    return QStringLiteral("前回使ったプリンタ「") + name +
           QStringLiteral("」が見つかりません（削除されたか、名前が変わりました）。\n印刷するプリンタを選んでください。");
}

int PrintDialogModel::build()
{
    m_built = true;
    m_missing.clear();

    QString candidate = m_printer.deviceName();
    if (QFileInfo::exists(m_choiceFile)) {
        const TextReadResult read = readCp932Lines(m_choiceFile);
        if (read.ok && !read.lines.value(0).isEmpty())
            candidate = read.lines.value(0);
    }

    // A null lister counts as no installed printer, which leaves only the PDF entry.
    const QStringList installed = m_listPrinters ? m_listPrinters() : QStringList();
    m_installed = int(installed.size());
    m_entries = installed;
    // Because it is appended after the queues, the PDF entry's index always equals m_installed:
    // with three queues it is 3.
    m_entries.append(kPdfPrinterEntry);

    const int index = int(m_entries.indexOf(candidate));
    if (index >= 0) {
        select(index);
        return m_installed;
    }
    // The remembered printer is gone: the dialog says so and the user chooses. Without an
    // installed printer the PDF entry is the only way to print.
    m_missing = candidate;
    // Reset so that a selection from an earlier build does not survive. With no queue, the PDF
    // entry is then selected, which overwrites the choice file, while missingPrinter() still names
    // the lost printer.
    m_selected = -1;
    if (m_installed == 0)
        select(int(m_entries.indexOf(kPdfPrinterEntry)));
    return m_installed;
}

void PrintDialogModel::select(int index)
{
    // This also catches the -1 that indexOf gives for an unknown name, so selectName with such a
    // name changes nothing.
    if (index < 0 || index >= m_entries.size())
        return;
    m_selected = index;
    writeChoiceFile();
}

void PrintDialogModel::selectName(const QString& name)
{
    select(int(m_entries.indexOf(name)));
}

void PrintDialogModel::writeChoiceFile() const
{
    // A choice that cannot be written (no data folder, a name the code page cannot hold) is
    // simply not remembered; the print itself goes on.
    if (m_choiceFile.isEmpty() || !QFileInfo(QFileInfo(m_choiceFile).path()).isDir())
        return;
    writeCp932Lines(m_choiceFile, {selectedName(), QString(), QString(), QString(), QString()});
}

void PrintDialogModel::close(int result)
{
    if (m_selected < 0)
        result = 1;
    m_result = QString::number(result);
    m_copyText = toHalfWidth(m_copyText);
    // Full-width digits are made half-width first, so "２" counts as 2. A count below 1, such as
    // "0", becomes "1".
    if (doubleValue(m_copyText) < 1)
        m_copyText = QStringLiteral("1");
    const QString chosen = selectedName();
    // This is done for a cancel too. An empty selection leaves the current printer unchanged.
    if (!chosen.isEmpty() && chosen != m_printer.deviceName())
        m_printer.setDeviceName(chosen);
}

} // namespace ksrapo
