/*
 * Runs the "receipt" command of the command-line tool. It parses the saved-slip file and the print
 * options, reads the settings into a CliSlip, and opens the slip for printing. It then drives a
 * ReceiptController through the same steps the window takes: load the form settings, set the
 * sources, hand over. Last, it either prints the receipt through printToOutput or writes
 * receiptState as indented JSON. Prompts are collected by the ScriptedPrompter throughout, and
 * they decide the exit status.
 */
#include "ReceiptCommand.h"

#include "PrintCommand.h"
#include "SettingsOption.h"
#include "SlipJson.h"
#include "platform/Prompter.h"
#include "printing/Seal.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptPrint.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

const QString kCommand = QStringLiteral("receipt");
const QString kZoomOption = QStringLiteral("--zoom");

QJsonArray jsonTexts(const QStringList& texts)
{
    QJsonArray a;
    for (const QString& t : texts)
        a.append(t);
    return a;
}

} // namespace

// The form is read by index: Text1 entries 0 to 10, three rows each of subtotal, tax and total,
// and the two marks. Only Text2 entries 0, 1 and 5 are written, keyed by their index as strings.
// The zoom flag becomes 1 or 0.
QJsonObject receiptState(const ReceiptForm& form, const QList<Prompt>& prompts)
{
    QStringList text1, shoukei, zeikin, goukei;
    for (int i = 0; i < 11; ++i)
        text1.append(form.text1(i));
    for (int j = 0; j < 3; ++j) {
        shoukei.append(form.shoukei(j));
        zeikin.append(form.zeikin(j));
        goukei.append(form.goukei(j));
    }
    const QJsonArray messages = messagesJson(prompts);
    return QJsonObject{
        {QStringLiteral("Text1"), jsonTexts(text1)},
        {QStringLiteral("ComboKeisyou"), form.keisyou()},
        {QStringLiteral("Text2"), QJsonObject{{QStringLiteral("0"), form.text2(0)},
                                              {QStringLiteral("1"), form.text2(1)},
                                              {QStringLiteral("5"), form.text2(5)}}},
        {QStringLiteral("Combo1"), jsonTexts({form.mark(0), form.mark(1)})},
        {QStringLiteral("LabelShoukei"), jsonTexts(shoukei)},
        {QStringLiteral("LabelZeikin"), jsonTexts(zeikin)},
        {QStringLiteral("LabelGoukei"), jsonTexts(goukei)},
        {QStringLiteral("CheckZOOM"), form.zoom() ? 1 : 0},
        {QStringLiteral("messages"), messages},
    };
}

namespace {

int runReceipt(const QStringList& args, CliIo& io)
{
    SavedSlipPrintArgs a;
    // "--zoom" is the one extra option this command accepts on top of the shared saved-slip print
    // options; a parse failure has already reported itself, so only the exit code is returned.
    if (!parseSavedSlipPrintArgs(kCommand, args, {kZoomOption}, false, a, io))
        return ExitUsage;

    CliSlip run;
    auto& [prompter, slip, settings] = run;
    QString error;
    // Settings are read into the slip document as well as the options panel, so this runs before
    // openSlipForPrint loads the file into that same slip; a missing --settings file is a usage
    // error, while a failed open ends with ExitMessage.
    if (!run.readSettings(a.parsed, error))
        return commandUsageError(kCommand, io, error);
    SealState seal;
    if (!openSlipForPrint(a.file, slip, seal, prompter, io))
        return ExitMessage;

    // The receipt as the window holds it after its load and the hand-over. The window is not
    // shown, so nothing is written to the receipt settings file.
    ReceiptController controller(slip);
    ReceiptForm& form = controller.form();
    // The form's own settings are loaded before setSources and the hand-over so that the hand-over
    // fills the receipt on top of them.
    form.loadSettings();
    controller.setSources(settings.slip(), settings.receipt(), seal);
    controller.handOverToReceiptWindow();
    // Applied after loadSettings and the hand-over, so --zoom turns the reduction on even when the
    // receipt settings file left it off.
    if (a.parsed.options.contains(kZoomOption))
        form.setZoom(true);

    if (a.prints()) {
        const ReceiptPrintOptions options = receiptPrintOptions(settings.slip());
        return printToOutput(PrintTarget{a.record, a.pdfPath, a.printer}, receiptDocumentName(form),
                             [&](PrintSurface& surface) { PrintReceipt(surface, form, options); }, prompter, io);
    }
    // The state is written even when messages were raised; the exit status then becomes
    // ExitMessage when any of them carries a warning or error icon.
    io.out += QJsonDocument(receiptState(form, prompter.prompts())).toJson(QJsonDocument::Indented);
    return hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

} // namespace

CliCommand receiptCommand()
{
    return CliCommand{kCommand,
                      QStringLiteral("receipt FILE [--settings F] [--zoom] [--pdf OUT | --record | --printer QUEUE]\n"
                                     "                           the receipt filled from a saved slip file: its state, or its print"),
                      runReceipt};
}

} // namespace ksrapo::cli
