/*
 * Implements export and lines. export opens a saved slip and writes it as text or CSV to the file
 * named by exactly one of --text and --csv, then prints the output path (or null) with any
 * prompts. lines fills a new slip from a CSV file through SlipExportController and prints the slip
 * state. Both read the settings before touching the slip, and both report usage errors under the
 * command's own name.
 */
#include "ExportCommands.h"

#include "SettingsOption.h"
#include "SlipJson.h"
#include "platform/Prompter.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipExportController.h"
#include "slipfiles/SlipFile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

const QString kTextOption = QStringLiteral("--text");
const QString kCsvOption = QStringLiteral("--csv");

int usageError(CliIo& io, const QString& command, const QString& message)
{
    io.err += (QStringLiteral("ksrapo-cli ") + command + QStringLiteral(": ") + message + QLatin1Char('\n') +
               usageText())
                  .toUtf8();
    return ExitUsage;
}

int runExport(const QStringList& args, CliIo& io)
{
    const QString command = QStringLiteral("export");
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption, kTextOption, kCsvOption}, {}, parsed, error))
        return usageError(io, command, error);
    if (parsed.positional.size() != 1)
        return usageError(io, command, parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                                    : QStringLiteral("unexpected argument ") +
                                                                          parsed.positional.at(1));
    const bool text = parsed.options.contains(kTextOption);
    // Equal presence means both options were given or neither was. Either way it is a usage error,
    // so only exactly one of them gets past this check.
    if (text == parsed.options.contains(kCsvOption))
        return usageError(io, command, QStringLiteral("give either --text OUT or --csv OUT"));
    const QString out = parsed.options.value(text ? kTextOption : kCsvOption);
    // parseArgs accepts an empty value, for example --text "", so the file name is checked here.
    if (out.isEmpty())
        return usageError(io, command, QStringLiteral("the export needs a file name"));

    CliSlip run;
    auto& [prompter, doc, panel] = run;
    if (!run.readSettings(parsed, error))
        return usageError(io, command, error);
    const SlipReadResult read = openSlipFile(doc, parsed.positional.first(), &prompter);
    QJsonObject result;
    bool written = false;
    if (read.ok()) {
        // writeSlipExport returns an empty string on success and the reason otherwise. The reason
        // is shown as a warning titled after the export kind, and the command goes on to print its
        // result.
        const QString why = writeSlipExport(doc, text ? SlipExportKind::Text : SlipExportKind::Csv, out);
        written = why.isEmpty();
        if (!written)
            prompter.warn(why, text ? QStringLiteral("テキスト出力") : QStringLiteral("CSV出力"));
    }
    // "file" is null both when the slip could not be read and when the write failed. The messages
    // tell the two cases apart.
    result.insert(QStringLiteral("file"), written ? QJsonValue(out) : QJsonValue());
    if (!prompter.prompts().isEmpty())
        result.insert(QStringLiteral("messages"), messagesJson(prompter.prompts()));
    io.out += QJsonDocument(result).toJson(QJsonDocument::Indented);
    // The exit is 0 only when the file was written and no error message was shown.
    return written && !hasErrorMessage(prompter.prompts()) ? ExitOk : ExitMessage;
}

int runLines(const QStringList& args, CliIo& io)
{
    const QString command = QStringLiteral("lines");
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption}, {}, parsed, error))
        return usageError(io, command, error);
    if (parsed.positional.size() != 1)
        return usageError(io, command, parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                                    : QStringLiteral("unexpected argument ") +
                                                                          parsed.positional.at(1));
    CliSlip run;
    auto& [prompter, doc, panel] = run;
    if (!run.readSettings(parsed, error))
        return usageError(io, command, error);
    // A new slip, since lines opens no saved slip: the CSV fills the slip that the settings just
    // prepared.
    SlipExportController lines(doc);
    lines.setPrompter(&prompter);
    // The load's outcome is not checked here. Any problem reaches the output only as prompts, so
    // the exit depends on whether an error message was shown.
    lines.loadLinesFromFile(parsed.positional.first());
    io.out += QJsonDocument(slipState(doc, prompter.prompts())).toJson(QJsonDocument::Indented);
    return hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

} // namespace

CliCommand exportCommand()
{
    // The usage string holds two lines, the second indented to sit under the command list.
    return CliCommand{QStringLiteral("export"),
                      QStringLiteral("export FILE --text OUT   write a saved slip as the text export into OUT\n"
                                     "  export FILE --csv OUT    the same as the CSV export"),
                      runExport};
}

CliCommand linesCommand()
{
    return CliCommand{QStringLiteral("lines"),
                      QStringLiteral("lines FILE               fill a new slip from the CSV file FILE, print the slip state"),
                      runLines};
}

} // namespace ksrapo::cli
