/*
 * Implements the calc command. It accepts only the --settings option and no positional arguments.
 * It reads and checks the slip input JSON from standard input, builds a new slip with the settings
 * applied, types the input into it, and writes the slip state with its prompts as indented JSON.
 */
#include "CalcCommand.h"

#include "SettingsOption.h"
#include "SlipJson.h"
#include "platform/Prompter.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"

#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

int usageError(CliIo& io, const QString& message)
{
    io.err += (QStringLiteral("ksrapo-cli calc: ") + message + QLatin1Char('\n') + usageText()).toUtf8();
    return ExitUsage;
}

int runCalc(const QStringList& args, CliIo& io)
{
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption}, {}, parsed, error))
        return usageError(io, error);
    if (!parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("unexpected argument ") + parsed.positional.first());

    QJsonObject input;
    if (!parseSlipInput(io.in, input, error) || !validateSlipInput(input, error))
        return usageError(io, error);

    CliSlip run;
    auto& [prompter, doc, panel] = run;
    if (!run.readSettings(parsed, error))
        return usageError(io, error);
    // The settings are read before the input is applied because the last argument depends on them:
    // it is true only when the products settings' check1 is 1.
    if (!applySlipInput(input, doc, error, panel.products().check1() == 1))
        return usageError(io, error);

    io.out += QJsonDocument(slipState(doc, prompter.prompts())).toJson(QJsonDocument::Indented);
    // The state is printed even when an error message was shown, and only the exit code tells the
    // two cases apart.
    return hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

} // namespace

CliCommand calcCommand()
{
    return CliCommand{QStringLiteral("calc"),
                      QStringLiteral("calc                     read a slip input (JSON) from stdin, print the slip state"),
                      runCalc, [](const QStringList&) { return true; }};
}

} // namespace ksrapo::cli
