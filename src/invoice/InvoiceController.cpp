#include "invoice/InvoiceController.h"

#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "invoice/InvoiceSettings.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"
#include "slipfiles/SlipExport.h"
#include "slipfiles/SlipList.h"

#include <QFileInfo>

namespace ksrapo {

void InvoiceController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::GatherCustomerSlips, [this](const CommandEvent&) { gatherCustomerSlips(); });
    registry.on(Command::HandOverToInvoice, [this](const CommandEvent&) { handOverToInvoiceWindow(); });
    registry.on(Command::SelectAllClosingSlips, [this](const CommandEvent&) { selectAllClosingSlips(); });
    registry.on(Command::ResetCarriedOver, [this](const CommandEvent&) { resetCarriedOverAmount(); });
}

void InvoiceController::changed()
{
    if (m_changed)
        m_changed();
}

// The folder is listed once here, so that the slips other PCs saved since the open panel was
// filled are among the candidates.
void InvoiceController::gatherCustomerSlips()
{
    if (!m_list)
        return;
    const QString folder = m_list->folder();
    if (!m_period.gather(folder, SlipList::readFolder(folder), m_list->selectedName()))
        return;
    changed();
    if (m_showPanel)
        m_showPanel();
}

void InvoiceController::selectClosingDay(int entry)
{
    m_period.selectClosingDay(entry);
    changed();
}

void InvoiceController::selectAllClosingSlips()
{
    m_period.selectAll();
    changed();
}

// The hidden boxes TextGD(0) and TextGD(1) always hold "0": copying them into the visible
// ones puts the carried-over amount back to 0.
void InvoiceController::resetCarriedOverAmount()
{
    m_carriedOver = QStringLiteral("0");
    changed();
}

// 次へ: only with candidates; the invoice takes the totals, the blocks and the rows, the
// panel closes and the invoice window opens.
void InvoiceController::handOverToInvoiceWindow()
{
    if (!m_settings)
        return;
    const bool simplified = m_settings->checkSlip() != 0;
    if (!m_form.handOver(m_period, simplified, m_carriedOver, m_slip, *m_settings, QDate::currentDate()))
        return;
    if (m_hidePanel)
        m_hidePanel();
    if (m_showWindow)
        m_showWindow(m_form);
}

void InvoiceController::chooseInvoiceMonth(const QString& month, const QDate& today)
{
    m_form.month = month;
    m_form.updateReducedRateNote(m_slip.text(SlipField::LabelQ, caption::ReducedRateNote), today);
}

QString InvoiceController::exportInvoiceCsv(const QDate& today)
{
    const QString title = QStringLiteral("CSV出力");
    const QString name = m_form.csvFileName(today);
    const QString path = joinPath(desktopFolder(), name);
    if (m_prompter) {
        const Prompt question{slipExportQuestion(name, QFileInfo::exists(path)), title, PromptButtons::YesNo,
                              PromptIcon::None, PromptAnswer::Yes};
        if (m_prompter->ask(question) != PromptAnswer::Yes)
            return {};
    }
    const SlipFileText csv = m_form.csvText(today);
    const TextWriteResult written = writeCp932Lines(path, csv.lines, csv.fields);
    if (!written.ok) {
        if (m_prompter)
            m_prompter->warn(QStringLiteral("ファイル ") + name + QStringLiteral(" を出力できませんでした。\n") + written.error,
                             title);
        return {};
    }
    Launcher& launcher = m_launcher ? *m_launcher : applicationLauncher();
    launcher.openWithAssociatedProgram(path);
    return path;
}

} // namespace ksrapo
