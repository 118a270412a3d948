/*
 * Implements the open and save commands: each parses its arguments, reads the settings into a
 * fresh CliSlip, then works on that slip's document through a ScriptedPrompter whose recorded
 * prompts end up in the JSON on stdout. Open reads a slip file and prints the whole slip state.
 * Save reads and validates a JSON slip input from stdin before touching the settings, types it
 * into the slip and writes it into the folder argument. Both commands give ExitMessage instead of
 * ExitOk when the read or save failed or when any prompt was an error message.
 */
#include "OpenSaveCommands.h"

#include "SettingsOption.h"
#include "SlipJson.h"
#include "platform/Prompter.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

// Writes "ksrapo-cli COMMAND: message" and the full usage text to stderr and gives ExitUsage, so a
// caller can return its result directly.
int usageError(CliIo& io, const QString& command, const QString& message)
{
    io.err += (QStringLiteral("ksrapo-cli ") + command + QStringLiteral(": ") + message + QLatin1Char('\n') +
               usageText())
                  .toUtf8();
    return ExitUsage;
}

// Parses "--settings FILE" and exactly one positional argument.
// flags: the flags the command takes besides.
bool parseOne(const QStringList& args, const QString& command, ParsedArgs& parsed, CliIo& io, int& rc,
              const QStringList& flags = {})
{
    // On failure, rc carries the exit status for the caller to return, and the usage error has
    // already been written to io.err.
    QString error;
    if (!parseArgs(args, {kSettingsOption}, flags, parsed, error)) {
        rc = usageError(io, command, error);
        return false;
    }
    // With several positionals, only the second is named: "open a b" reports "unexpected argument
    // b".
    if (parsed.positional.size() != 1) {
        rc = usageError(io, command,
                        parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                    : QStringLiteral("unexpected argument ") + parsed.positional.at(1));
        return false;
    }
    return true;
}

int runOpen(const QStringList& args, CliIo& io)
{
    const QString command = QStringLiteral("open");
    ParsedArgs parsed;
    int rc = ExitOk;
    if (!parseOne(args, command, parsed, io, rc))
        return rc;

    // The binding names the CliSlip's three members in their declared order: the prompter, the
    // slip document and the settings panel.
    CliSlip run;
    auto& [prompter, doc, panel] = run;
    QString error;
    // A settings file that cannot be read is a usage error, reported before the slip file is
    // opened.
    if (!run.readSettings(parsed, error))
        return usageError(io, command, error);

    const SlipReadResult read = openSlipFile(doc, parsed.positional.first(), &prompter);
    // The state is printed even when the read failed, so the messages explaining the failure reach
    // stdout.
    io.out += QJsonDocument(slipState(doc, prompter.prompts())).toJson(QJsonDocument::Indented);
    // The read-error message carries no icon, but it is an error all the same.
    return !read.ok() || hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

int runSave(const QStringList& args, CliIo& io)
{
    const QString command = QStringLiteral("save");
    ParsedArgs parsed;
    int rc = ExitOk;
    if (!parseOne(args, command, parsed, io, rc, {QStringLiteral("--replace")}))
        return rc;

    QJsonObject input;
    QString error;
    // The input is parsed and validated before the settings are read, so malformed JSON is
    // reported without touching any files.
    if (!parseSlipInput(io.in, input, error) || !validateSlipInput(input, error))
        return usageError(io, command, error);

    CliSlip run;
    auto& [prompter, doc, panel] = run;
    if (!run.readSettings(parsed, error))
        return usageError(io, command, error);
    // applySlipInput is given a flag from the settings, so the settings must be read before the
    // input is applied.
    if (!applySlipInput(input, doc, error, panel.products().check1() == 1))
        return usageError(io, command, error);

    SlipFiles files(doc, &prompter, parsed.positional.first());
    // A file of the name is replaced only when asked for: else the overwrite question is
    // answered with its default button いいえ, and nothing is written.
    const SaveSlipResult saved = files.SaveSlip(
        false, parsed.options.contains(QStringLiteral("--replace")) ? SlipFiles::ReplaceExisting
                                                                    : SlipFiles::AskBeforeReplacing);

    QJsonObject out;
    // A slip that was not saved gives "file": null rather than omitting the key.
    out.insert(QStringLiteral("file"), saved.saved() ? QJsonValue(saved.name) : QJsonValue());
    if (!prompter.prompts().isEmpty()) {
        out.insert(QStringLiteral("messages"), messagesJson(prompter.prompts()));
    }
    io.out += QJsonDocument(out).toJson(QJsonDocument::Indented);
    return !saved.saved() || hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

} // namespace

CliCommand openCommand()
{
    return CliCommand{QStringLiteral("open"),
                      QStringLiteral("open FILE                open a saved slip file, print the slip state"),
                      runOpen};
}

CliCommand saveCommand()
{
    // The fourth member lets the command read stdin for any arguments. The fifth keeps the command
    // from listing the slip folder.
    return CliCommand{QStringLiteral("save"),
                      QStringLiteral("save DIR [--replace]     read a slip input (JSON) from stdin, save it into DIR, "
                                     "print {\"file\": NAME}; an existing file of that name is replaced "
                                     "only with --replace"),
                      runSave, [](const QStringList&) { return true; }, /*listsSlipFolder=*/false};
}

} // namespace ksrapo::cli
