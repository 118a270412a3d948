/*
 * Holds the print command and the helpers it shares with the other commands that print a saved
 * slip. The argument helpers parse FILE and the output choice, the open helpers read the slip
 * along with its supplier's seal, and cliSlipPrintOptions turns the seal and the font marker into
 * print options. printToOutput then runs one render function against a recording surface, a PDF
 * file or a printer queue and prints the result JSON. The print command itself removes --archive
 * first, and when the folder is given it passes an afterPrint callback that archives the same
 * render as a PDF.
 */
#include "PrintCommand.h"

#include "ArchiveCommand.h"
#include "SettingsOption.h"
#include "SlipJson.h"
#include "common/Folders.h"
#include "platform/Prompter.h"
#include "printing/PdfArchive.h"
#include "printing/PrintSpooler.h"
#include "printing/QtPrintSurface.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/Seal.h"
#include "printing/SlipPrint.h"
#include "printing/QtPrintSurface.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfWriter>
#include <filesystem>
#include <system_error>

namespace ksrapo::cli {

namespace {

const QString kCommand = QStringLiteral("print");
const QString kPdfOption = QStringLiteral("--pdf");
const QString kRecordOption = QStringLiteral("--record");

int usageError(CliIo& io, const QString& message)
{
    return commandUsageError(kCommand, io, message);
}

// The recording as a JSON array with one drawing call per line.
QByteArray recordingText(const RecordingPrintSurface& surface)
{
    const QList<QByteArray> lines = surface.toJsonLines();
    return "[\n" + QByteArrayList(lines).join(",\n") + (lines.isEmpty() ? "]\n" : "\n]\n");
}

int runPrint(const QStringList& allArgs, CliIo& io)
{
    QStringList args = allArgs;
    QString archiveFolder;
    // --archive is removed from args here, so the shared parser below never sees it.
    if (!takeArchiveOption(kCommand, args, archiveFolder, io))
        return ExitUsage;
    SavedSlipPrintArgs a;
    // printRequired is true, so a print with no output choice is a usage error.
    if (!parseSavedSlipPrintArgs(kCommand, args, {}, true, a, io))
        return ExitUsage;
    const ParsedArgs& parsed = a.parsed;
    QString error;

    CliSlip run;
    // Plain references: the lambdas below capture them, and clang 14 lets no lambda capture a
    // structured binding.
    ScriptedPrompter& prompter = run.prompter;
    SlipDocument& slip = run.doc;
    ProgramSettings& settings = run.panel;
    if (!run.readSettings(parsed, error))
        return usageError(io, error);

    SealState seal;
    if (!openSlipForPrint(a.file, slip, seal, prompter, io))
        return ExitMessage;

    const SlipPrintOptions options = cliSlipPrintOptions(seal);
    // render and archive capture the slip, the settings and the prompter by reference, so they
    // must be called before run goes out of scope. printToOutput calls them within this function.
    const auto render = [&](PrintSurface& surface) { PrintSlip(surface, slip, settings.slip(), options); };
    std::function<void(QJsonObject&)> archive;
    // Without --archive, archive stays empty, and printToOutput then skips the after-print step.
    if (!archiveFolder.isEmpty())
        archive = [&](QJsonObject& out) { archivePrint(archiveFolder, slipArchiveFacts(slip), render, prompter, out); };
    return printToOutput(PrintTarget{a.record, a.pdfPath, a.printer}, slipFileNameLeavingSlip(slip), render, prompter,
                         io, archive);
}

} // namespace

int commandUsageError(const QString& command, CliIo& io, const QString& message)
{
    io.err += (QStringLiteral("ksrapo-cli ") + command + QStringLiteral(": ") + message + QLatin1Char('\n') + usageText())
                  .toUtf8();
    return ExitUsage;
}

bool parseSavedSlipPrintArgs(const QString& command, const QStringList& args, const QStringList& flags,
                             bool printRequired, SavedSlipPrintArgs& out, CliIo& io)
{
    QString error;
    // --record and the caller's flags take no value, while --settings, --pdf and --printer each
    // take one.
    if (!parseArgs(args, {kSettingsOption, kPdfOption, kPrinterOption}, QStringList{kRecordOption} + flags, out.parsed,
                   error)) {
        commandUsageError(command, io, error);
        return false;
    }
    const QStringList& positional = out.parsed.positional;
    if (positional.size() != 1) {
        commandUsageError(command, io, positional.isEmpty() ? QStringLiteral("missing argument")
                                                            : QStringLiteral("unexpected argument ") + positional.at(1));
        return false;
    }
    out.file = positional.first();
    out.toPdf = out.parsed.options.contains(kPdfOption);
    out.record = out.parsed.options.contains(kRecordOption);
    out.pdfPath = out.parsed.options.value(kPdfOption);
    // toPrinter records that --printer was given at all, separately from its value, so "--printer
    // ''" is caught as a missing queue name and is not counted as having no output.
    const bool toPrinter = out.parsed.options.contains(kPrinterOption);
    out.printer = out.parsed.options.value(kPrinterOption);
    // The checks run in order, and only the first failing one is reported. For example, "--pdf x
    // --record" reports the choice error, while "--printer ''" alone reports the missing queue
    // name.
    if (int(out.toPdf) + int(out.record) + int(toPrinter) > 1 || (printRequired && !out.prints() && !toPrinter))
        error = QStringLiteral("give one of --pdf OUT, --record and --printer QUEUE");
    else if (toPrinter && out.printer.isEmpty())
        error = QStringLiteral("--printer needs a queue name");
    else if (out.toPdf && out.pdfPath.isEmpty())
        error = QStringLiteral("--pdf needs a file name");
    else if (out.toPdf && sameFile(out.pdfPath, out.file))  // the PDF would overwrite the slip
        error = QStringLiteral("--pdf OUT is the slip file itself");
    if (error.isEmpty())
        return true;
    commandUsageError(command, io, error);
    return false;
}

bool openSlipWithSeal(const QString& path, SlipDocument& slip, SealState& seal, Prompter& prompter)
{
    const QString dataRoot = locateDataRoot();
    // openSlipFile is handed a callback that loads the seal from the data root, using the text the
    // slip holds at Text1 index 8. The result is the read's ok.
    return openSlipFile(slip, path, &prompter, [&] { LoadSeal(seal, dataRoot, slip.text(SlipField::Text1, 8)); }).ok();
}

SlipPrintOptions cliSlipPrintOptions(const SealState& seal)
{
    SlipPrintOptions options;
    options.seal = slipSealStamp(seal);
    // The fonts change only when the font marker file exists at the drive root.
    if (QFileInfo::exists(joinPath(driveRoot(), kFontMarkerFileName)))
        options.fonts.applyFontMarker();
    return options;
}

bool openSlipForPrint(const QString& path, SlipDocument& slip, SealState& seal, ScriptedPrompter& prompter, CliIo& io)
{
    if (openSlipWithSeal(path, slip, seal, prompter))
        return true;
    // The failure output holds only the messages, which explain why the slip could not be read.
    io.out += QJsonDocument(QJsonObject{{QStringLiteral("messages"), messagesJson(prompter.prompts())}})
                  .toJson(QJsonDocument::Indented);
    return false;
}

bool sameFile(const QString& a, const QString& b)
{
    // The path goes through UTF-8 and u8string, so non-ASCII names convert the same way on every
    // platform.
    const auto path = [](const QString& p) {
        const QByteArray utf8 = p.toUtf8();
        return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), utf8.size()));
    };
    std::error_code error;
    // The error_code overload keeps a missing file from throwing: equivalent then sets error and
    // gives false.
    return std::filesystem::equivalent(path(a), path(b), error) && !error;
}

int printToOutput(bool record, const QString& pdfPath, const QString& title,
                  const std::function<void(PrintSurface&)>& render, ScriptedPrompter& prompter, CliIo& io,
                  const std::function<void(QJsonObject&)>& afterPrint)
{
    // With a recording, stdout holds only the JSON array of drawing calls. The extra keys and
    // messages go to stderr as a separate object.
    if (record) {
        RecordingPrintSurface surface;
        render(surface);
        io.out += recordingText(surface);
        QJsonObject extra;
        if (afterPrint)
            afterPrint(extra);
        if (!prompter.prompts().isEmpty())
            extra.insert(QStringLiteral("messages"), messagesJson(prompter.prompts()));
        if (!extra.isEmpty())
            io.err += QJsonDocument(extra).toJson(QJsonDocument::Indented);
        // A recording always counts as done, so only an error message changes the exit status.
        return hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
    }

    const PdfFileResult pdf = writePdfFile(pdfPath, title, render);
    const bool printed = pdf.ok;
    const int pages = pdf.pages;
    // A failed PDF becomes a warning titled 印刷. The output then has "file": null and "pages": 0,
    // and the afterPrint step is skipped.
    if (!printed)
        prompter.warn(pdfFailedText(pdfPath, pdf.error), QStringLiteral("印刷"));

    QJsonObject out;
    out.insert(QStringLiteral("file"), printed ? QJsonValue(pdfPath) : QJsonValue());
    out.insert(QStringLiteral("pages"), printed ? pages : 0);
    if (printed && afterPrint)
        afterPrint(out);
    if (!prompter.prompts().isEmpty())
        out.insert(QStringLiteral("messages"), messagesJson(prompter.prompts()));
    io.out += QJsonDocument(out).toJson(QJsonDocument::Indented);
    return !printed || hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

int printToOutput(const PrintTarget& target, const QString& title, const std::function<void(PrintSurface&)>& render,
                  ScriptedPrompter& prompter, CliIo& io, const std::function<void(QJsonObject&)>& afterPrint)
{
    // An empty printer name means no queue was chosen, so the record or PDF overload handles the
    // output.
    if (target.printer.isEmpty())
        return printToOutput(target.record, target.pdfPath, title, render, prompter, io, afterPrint);

    // The same PDF as --pdf makes, handed to the queue as one job named after the document.
    const RenderedDocument document = renderPdfDocument(title, render);
    SpoolResult job;
    // A document that failed to render is never submitted, and its render error becomes the job's
    // failure reason.
    if (document.ok())
        job = systemSpooler().submit(target.printer, title, document.pdf, defaultJobOptions());
    else
        job.reason = document.error;
    if (!job.printed())
        prompter.warn(spoolFailedText(target.printer, job), QStringLiteral("印刷"));

    QJsonObject out;
    out.insert(QStringLiteral("printer"), target.printer);
    // A job id of 0 or below is printed as null.
    out.insert(QStringLiteral("job"), job.job > 0 ? QJsonValue(job.job) : QJsonValue());
    if (job.printed() && afterPrint)
        afterPrint(out);
    if (!prompter.prompts().isEmpty())
        out.insert(QStringLiteral("messages"), messagesJson(prompter.prompts()));
    io.out += QJsonDocument(out).toJson(QJsonDocument::Indented);
    return !job.printed() || hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

CliCommand printCommand()
{
    return CliCommand{kCommand,
                      QStringLiteral("print FILE --pdf OUT     print a saved slip file into the PDF file OUT\n"
                                     "  print FILE --record      the same print as a JSON array of drawing calls\n"
                                     "  print FILE --printer QUEUE  the same print to the printer queue QUEUE (CUPS)\n"
                                     "    [--archive DIR]        also keep the print as a PDF in DIR (date_amount_customer_title)"),
                      runPrint};
}

} // namespace ksrapo::cli
