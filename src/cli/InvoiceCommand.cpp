/*
 * Implements the invoice command. From one saved slip it gathers the slips of that customer in the
 * same folder into a closing period and hands the period over to an invoice form. It then makes
 * one output: the invoice state as JSON (optionally also written as CSV), a print to PDF, record
 * or printer, a digital invoice with --pint, or the receipt filled from the invoice. The order is
 * fixed: options are checked, settings are read, and the chosen slip is read with its supplier's
 * seal. Then the period is gathered and its closing day and selection applied, the form is handed
 * over, and the output is made.
 */
#include "InvoiceCommand.h"

#include "PintCommand.h"
#include "PrintCommand.h"
#include "ReceiptCommand.h"
#include "SettingsOption.h"
#include "SlipJson.h"
#include "common/Folders.h"
#include "common/TextFile.h"
#include "invoice/ClosingPeriod.h"
#include "invoice/InvoiceForm.h"
#include "invoice/InvoicePrint.h"
#include "platform/Prompter.h"
#include "printing/Seal.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptPrint.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipList.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

const QString kClosing = QStringLiteral("--closing");
const QString kSelect = QStringLiteral("--select");
const QString kCarry = QStringLiteral("--carry");
const QString kCsv = QStringLiteral("--csv");
const QString kSimplified = QStringLiteral("--simplified");
const QString kPdf = QStringLiteral("--pdf");
const QString kRecord = QStringLiteral("--record");
const QString kReceipt = QStringLiteral("--receipt");
const QString kPint = QStringLiteral("--pint");

int usageError(CliIo& io, const QString& message)
{
    io.err += (QStringLiteral("ksrapo-cli invoice: ") + message + QLatin1Char('\n') + usageText()).toUtf8();
    return ExitUsage;
}

// Turns any range of QStrings, such as a detail row or a text list, into a JSON array of strings
// in the same order.
template <typename T> QJsonArray strings(const T& values)
{
    QJsonArray a;
    for (const QString& v : values)
        a.append(v);
    return a;
}

// Takes column c from each of the first three total rows, so one call yields the three values of
// one label. The callers pass 0, 1 or 2.
QJsonArray column(const InvoiceTotals& t, int c)
{
    return QJsonArray{t[0][c].toPlainText(), t[1][c].toPlainText(), t[2][c].toPlainText()};
}

int runInvoice(const QStringList& args, CliIo& io)
{
    // --select may be given several times: take them out before the common parsing.
    QStringList rest;
    QStringList selected;
    // Any "--select NAME" pair is removed wherever it stands. In "--csv --select x", the select is
    // taken and "--csv" is then left without a value, which parseArgs reports.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == kSelect) {
            if (i + 1 >= args.size())
                return usageError(io, QStringLiteral("--select needs a name"));
            selected << args.at(++i);
        } else {
            rest << args.at(i);
        }
    }
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(rest, {kSettingsOption, kClosing, kCarry, kCsv, kPdf, kPrinterOption, kPint, kBuyerOption, kSellerOption,
                          kDueOption},
                   {kSimplified, kRecord, kReceipt}, parsed, error))
        return usageError(io, error);
    const bool toPint = parsed.options.contains(kPint);
    if (toPint && parsed.options.value(kPint).isEmpty())
        return usageError(io, QStringLiteral("--pint needs a file name"));
    // --pint excludes every print, the CSV and the receipt, while --buyer, --seller and --due are
    // accepted only together with --pint.
    if (toPint && (parsed.options.contains(kPdf) || parsed.options.contains(kRecord) || parsed.options.contains(kCsv)
                   || parsed.options.contains(kReceipt) || parsed.options.contains(kPrinterOption)))
        return usageError(io, QStringLiteral("--pint writes the digital invoice: --pdf, --record, --printer, --csv and --receipt do not go with it"));
    if (!toPint && (parsed.options.contains(kBuyerOption) || parsed.options.contains(kSellerOption) || parsed.options.contains(kDueOption)))
        return usageError(io, QStringLiteral("--buyer, --seller and --due go with --pint only"));
    pint::ExportRequest pintRequest;
    QString addressError;
    // readPintOptions is run even without --pint. It fails only on usage errors: an address
    // problem goes into addressError and is reported later as a refusal once the invoice stands.
    if (!readPintOptions(parsed, pintRequest, addressError, error))
        return usageError(io, error);
    const bool toPrinter = parsed.options.contains(kPrinterOption);
    if (toPrinter && parsed.options.value(kPrinterOption).isEmpty())
        return usageError(io, QStringLiteral("--printer needs a queue name"));
    const bool toPdf = parsed.options.contains(kPdf);
    const bool record = parsed.options.contains(kRecord);
    const bool toCsv = parsed.options.contains(kCsv);
    const bool receipt = parsed.options.contains(kReceipt);
    // Adding the booleans allows at most one of the four outputs. If none is given, the JSON state
    // is printed.
    if (int(toPdf) + int(record) + int(toCsv) + int(toPrinter) > 1)
        return usageError(io, QStringLiteral("give only one of --pdf OUT, --record, --printer QUEUE and --csv OUT"));
    const PrintTarget target{record, parsed.options.value(kPdf), parsed.options.value(kPrinterOption)};
    if (receipt && toCsv)
        return usageError(io, QStringLiteral("--receipt prints the receipt: --csv does not go with it"));
    if (toPdf && parsed.options.value(kPdf).isEmpty())
        return usageError(io, QStringLiteral("--pdf needs a file name"));
    if (parsed.positional.size() != 1)
        return usageError(io, parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                          : QStringLiteral("unexpected argument ") + parsed.positional.at(1));
    // sameFile keeps the PDF from being written over the slip it is made from.
    if (toPdf && sameFile(parsed.options.value(kPdf), parsed.positional.first()))
        return usageError(io, QStringLiteral("--pdf OUT is the slip file itself"));
    int closingEntry = 0;
    if (parsed.options.contains(kClosing)) {
        const QString c = parsed.options.value(kClosing);
        // The list's order gives the entry: "05" is 1 and "end" is 6, so "--closing 15" gives
        // index 2 and entry 3. Without --closing the entry stays 0.
        const QStringList days = {"05", "10", "15", "20", "25", "end"};
        if (!days.contains(c))
            return usageError(io, QStringLiteral("--closing takes 05, 10, 15, 20, 25 or end"));
        closingEntry = int(days.indexOf(c)) + 1;
    }

    CliSlip run;
    // Plain references: the lambdas below capture them, and clang 14 lets no lambda capture a
    // structured binding.
    ScriptedPrompter& prompter = run.prompter;
    SlipDocument& slip = run.doc;
    ProgramSettings& settings = run.panel;
    if (!run.readSettings(parsed, error))
        return usageError(io, error);
    const QFileInfo file(parsed.positional.first());
    QJsonObject out;
    // 計算: the chosen slip is opened first, then its customer's slips are gathered.
    // The seal of the slip's supplier comes with it, as the main window loads it.
    SealState seal;
    const QString dataRoot = locateDataRoot();
    // The chosen file is read once: its bytes fill the slip and are its candidate's as well.
    QByteArray chosenBytes;
    SlipReadResult read;
    // readSlipFileBytes yields only an error. The full result comes from readSlipBytes, whose
    // callback loads the seal for the supplier named in the slip's Text1 field 8.
    read.error = readSlipFileBytes(file.filePath(), chosenBytes);
    if (read.ok())
        read = readSlipBytes(slip, chosenBytes, [&] { LoadSeal(seal, dataRoot, slip.text(SlipField::Text1, 8)); });
    if (!read.ok())
        prompter.inform(read.message(), PromptIcon::None);
    ClosingPeriod period(&prompter);
    InvoiceForm form;
    form.title = settings.invoice().title();
    form.message = settings.invoice().message();
    const QDate today = QDate::currentDate();
    bool gathered = false;
    if (read.ok()) {
        const QString folder = file.absolutePath();
        // The folder's slip list is passed together with the chosen file's name and its bytes
        // already read. When gathering fails, every output below is skipped.
        gathered = period.gather(folder, SlipList::readFolder(folder), file.fileName(), &chosenBytes);
    }
    if (gathered) {
        period.selectClosingDay(closingEntry);
        // Without --select the period keeps its own selection. With it, every candidate is set,
        // and each is selected exactly when its name was given, so a name that matches no
        // candidate selects nothing.
        if (!selected.isEmpty()) {
            for (int i = 0; i < period.candidates().size(); ++i)
                period.setSelected(i, selected.contains(period.candidates().at(i).name));
        }
        // --carry defaults to "0" and is passed on as text for the hand-over to read.
        const QString carry = parsed.options.value(kCarry, QStringLiteral("0"));
        // The hand-over comes after the closing day and the selection are set, so it sees the
        // final candidates. Every output below works from the form it fills.
        form.handOver(period, parsed.options.contains(kSimplified), carry, slip, settings.invoice(), today);
        if (toPint) {
            // The window's 電子インボイス button: the invoice as it stands after the hand-over.
            pint::ExportOutcome outcome;
            // The refusal uses the address error held back from option parsing, and no export is
            // attempted.
            if (!addressError.isEmpty()) {
                outcome.message = pint::refusalText(QStringLiteral("ibr-cl-25"), addressError);
                prompter.warn(outcome.message, pint::refusalTitle());
            } else {
                pint::PintExporter exporter(dataRoot, &prompter);
                outcome = exporter.exportInvoice(form, period, slip, parsed.options.value(kPint), pintRequest, today);
            }
            io.out += QJsonDocument(pintOutput(outcome, prompter.prompts())).toJson(QJsonDocument::Indented);
            // The digital invoice path prints only the export outcome and its prompts, never the
            // invoice state.
            return outcome.ok && !hasErrorMessage(prompter.prompts()) ? ExitOk : ExitMessage;
        }
        if (receipt) {
            // The receipt button of the invoice window: the receipt as its window holds it
            // after its load and the hand-over (not shown, so its settings file stays).
            ReceiptController controller(slip);
            ReceiptForm& receiptForm = controller.form();
            receiptForm.loadSettings();
            controller.setSources(settings.slip(), settings.receipt(), seal);
            controller.handOverFromInvoice(form.receiptSource());
            // With a print target the receipt is printed. Without one, the receipt's state is the
            // output, so --receipt never yields the invoice state.
            if (toPdf || record || toPrinter) {
                const ReceiptPrintOptions options = receiptPrintOptions(settings.slip());
                return printToOutput(target, receiptDocumentName(receiptForm),
                                     [&](PrintSurface& surface) { PrintReceipt(surface, receiptForm, options); },
                                     prompter, io);
            }
            io.out += QJsonDocument(receiptState(receiptForm, prompter.prompts())).toJson(QJsonDocument::Indented);
            return hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
        }
        if (toPdf || record || toPrinter) {
            // The invoice print gets the seal that was loaded while the chosen slip was read.
            const InvoicePrintOptions options = invoicePrintOptions(settings.slip(), &seal);
            return printToOutput(target, invoiceDocumentName(form),
                                 [&](PrintSurface& surface) { PrintInvoice(surface, form, options); }, prompter, io);
        }
        // The JSON state: the period's customer part, candidates and totals, then the form's
        // fields and detail rows, under the window's control names.
        const InvoiceTotals t = period.totals();
        out.insert(QStringLiteral("LabelGD"), period.customerPart());
        QJsonArray candidates;
        for (int i = 0; i < period.candidates().size(); ++i)
            candidates.append(QJsonObject{{"name", period.candidates().at(i).name}, {"selected", period.isSelected(i)}});
        out.insert(QStringLiteral("candidates"), candidates);
        out.insert(QStringLiteral("LabelShoukeiGD"), column(t, 0));
        out.insert(QStringLiteral("LabelZeikinGD"), column(t, 1));
        out.insert(QStringLiteral("LabelGoukeiGD"), column(t, 2));
        QJsonArray rows;
        for (const DetailRow& r : form.rows)
            rows.append(strings(r));
        out.insert(QStringLiteral("invoice"),
                   QJsonObject{{"TextDenpyou", form.title},
                               {"Combo1", form.month},
                               {"Text1", strings(form.text1)},
                               {"ComboKeisyou", form.honorific},
                               {"Text2", strings(form.text2)},
                               {"LabelShoukei", column(form.totals, 0)},
                               {"LabelZeikin", column(form.totals, 1)},
                               {"LabelGoukei", column(form.totals, 2)},
                               {"LabelQ", QJsonObject{{"10", form.captions[10]}}},
                               {"rows", rows}});
        // The CSV is written only after the state object is built. A write failure becomes a
        // warning rather than stopping the output, so the state is still printed.
        if (parsed.options.contains(kCsv)) {
            const SlipFileText csv = form.csvText(today);
            const TextWriteResult written = writeCp932Lines(parsed.options.value(kCsv), csv.lines, csv.fields);
            if (!written.ok)
                prompter.warn(written.error, QStringLiteral("CSV出力"));
        }
    }
    // "messages" is always present here, even when empty, unlike the exchange and export outputs.
    out.insert(QStringLiteral("messages"), messagesJson(prompter.prompts()));
    io.out += QJsonDocument(out).toJson(QJsonDocument::Indented);
    // The exit is 0 only when the period was gathered and no error message was shown, whatever was
    // written.
    return gathered && !hasErrorMessage(prompter.prompts()) ? ExitOk : ExitMessage;
}

} // namespace

CliCommand invoiceCommand()
{
    // Like the other commands, invoice sets no readsInput, so it never reads standard input.
    return CliCommand{QStringLiteral("invoice"),
                      QStringLiteral("invoice FILE [--closing 05|10|15|20|25|end] [--select NAME]... [--simplified]\n"
                                     "        [--carry N] [--receipt] [--pdf OUT | --record | --printer QUEUE | --csv OUT]\n"
                                     "        [--pint OUT.xml [--buyer SCHEME:ID] [--seller SCHEME:ID] [--due yyyy/MM/dd]]\n"
                                     "                           the consolidated invoice of the customer of FILE: its state,\n"
                                     "                           its print or CSV, or the receipt filled from it"),
                      runInvoice};
}

} // namespace ksrapo::cli
