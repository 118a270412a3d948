#include "printing/ui/PrintDialog.h"

#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace ksrapo {

QStringList installedPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString systemDefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

CurrentPrinter::CurrentPrinter()
{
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
    auto it = m_printers.find(deviceName);
    if (it != m_printers.end())
        return it->second.get();
    std::unique_ptr<QPrinter> p;
    if (deviceName == kPdfPrinterEntry || deviceName.isEmpty()) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setFullPage(true);  // positions from the paper corner, as in every PDF of the program
    } else {
        p = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(deviceName), QPrinter::HighResolution);
    }
    p->setCreator(QStringLiteral("ksrapo"));
    QPrinter* raw = p.get();
    m_printers.emplace(deviceName, std::move(p));
    return raw;
}

CurrentPrinter& applicationPrinter()
{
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

int PrintDialogModel::build()
{
    if (m_built)
        return m_installed;
    m_built = true;

    QString candidate = m_printer.deviceName();
    if (QFileInfo::exists(m_choiceFile)) {
        const TextReadResult read = readCp932Lines(m_choiceFile);
        if (read.ok)
            candidate = read.lines.value(0);
    }

    const QStringList installed = m_listPrinters ? m_listPrinters() : QStringList();
    m_installed = int(installed.size());
    m_entries = installed;
    m_entries.append(kPdfPrinterEntry);

    if (!m_entries.contains(candidate))
        candidate = m_printer.deviceName();
    // Without an installed printer the PDF entry is the only way to print.
    if (m_installed == 0)
        candidate = kPdfPrinterEntry;
    // A current printer that is not in the list (it was removed since) gives way to the
    // first entry, so that the list always shows a selection.
    const int index = int(m_entries.indexOf(candidate));
    select(index >= 0 ? index : 0);
    return m_installed;
}

void PrintDialogModel::select(int index)
{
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
    m_result = QString::number(result);
    m_copyText = toHalfWidth(m_copyText);
    if (doubleValue(m_copyText) < 1)
        m_copyText = QStringLiteral("1");
    const QString chosen = selectedName();
    if (!chosen.isEmpty() && chosen != m_printer.deviceName())
        m_printer.setDeviceName(chosen);
}

} // namespace ksrapo
