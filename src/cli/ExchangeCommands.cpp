/*
 * Implements exchange and takeover on a shared ExchangeRun: a CliSlip plus a start-up context and
 * an ExchangeController wired to the slip, the settings' exchange and compliance parts, and the
 * scripted prompter. exchange opens a saved slip and writes the one exchange file chosen by --for,
 * then prints the written path or null. takeover may open a saved slip, then takes over
 * address-book data, a gift order or a postal-code result into it, and prints the slip state. Both
 * return the message exit code when the work did not finish or an error message was shown.
 */
#include "ExchangeCommands.h"

#include "PrintCommand.h"
#include "SettingsOption.h"
#include "SlipJson.h"
#include "exchange/ExchangeController.h"
#include "platform/Prompter.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "startup/Startup.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

const QString kForOption = QStringLiteral("--for");

// What the exchange and take-over commands share: a slip, the options, and the controller
// that works on them with the folders of the environment.
struct ExchangeRun : CliSlip {
    StartupContext context;
    // Declared as a member of a type derived from CliSlip, so the base's doc already exists when
    // the controller is built from it.
    ExchangeController exchange{doc};
    // Set by the controller's endProgram hook where the window would close. takeover counts it as
    // a failure.
    bool programEnded = false;

    ExchangeRun()
    {
        exchange.setSources(context, panel.exchange(), panel.compliance());
        exchange.setPrompter(&prompter);
        ExchangeController::WindowHooks hooks;
        // The hook captures this, so an ExchangeRun must stay where it was built: a copy would
        // carry a hook that sets the flag of the original object.
        hooks.endProgram = [this] { programEnded = true; };
        exchange.setWindowHooks(std::move(hooks));
    }
};

int runExchange(const QStringList& args, CliIo& io)
{
    const QString command = QStringLiteral("exchange");
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption, kForOption}, {}, parsed, error))
        return commandUsageError(command, io, error);
    // Exactly one positional argument, the slip file, is allowed. With more than one, the first
    // extra argument is named in the error.
    if (parsed.positional.size() != 1)
        return commandUsageError(command, io,
                                 parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                             : QStringLiteral("unexpected argument ") + parsed.positional.at(1));
    const QString target = parsed.options.value(kForOption);
    // --for is required: when the option is absent its value is empty, and that fails this check.
    if (target != QLatin1String("zefu") && target != QLatin1String("bine") && target != QLatin1String("moru"))
        return commandUsageError(command, io, QStringLiteral("give --for zefu, bine or moru"));

    ExchangeRun run;
    if (!run.readSettings(parsed, error))
        return commandUsageError(command, io, error);
    QString written;
    // If the slip cannot be opened, nothing is written. written stays empty, which yields "file":
    // null and exit 1, and the open's own messages reach the output through the prompter.
    if (openSlipFile(run.doc, parsed.positional.first(), &run.prompter).ok()) {
        if (target == QLatin1String("zefu"))
            written = run.exchange.writeTransferFormFile();
        else if (target == QLatin1String("bine"))
            written = run.exchange.writeBookkeepingFile();
        else
            written = run.exchange.writeAddressBookFile();
    }
    QJsonObject result;
    result.insert(QStringLiteral("file"), written.isEmpty() ? QJsonValue() : QJsonValue(written));
    if (!run.prompter.prompts().isEmpty())
        result.insert(QStringLiteral("messages"), messagesJson(run.prompter.prompts()));
    io.out += QJsonDocument(result).toJson(QJsonDocument::Indented);
    // Success needs both a written file and no error message. A file that was written while an
    // error prompt was shown still exits 1.
    return !written.isEmpty() && !hasErrorMessage(run.prompter.prompts()) ? ExitOk : ExitMessage;
}

int runTakeover(const QStringList& args, CliIo& io)
{
    const QString command = QStringLiteral("takeover");
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption}, {}, parsed, error))
        return commandUsageError(command, io, error);
    // One or two positional arguments are allowed: the take-over kind and an optional saved slip.
    // Without the slip, a new slip is filled.
    if (parsed.positional.isEmpty() || parsed.positional.size() > 2)
        return commandUsageError(command, io,
                                 parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                             : QStringLiteral("unexpected argument ") + parsed.positional.at(2));
    const QString what = parsed.positional.first();
    if (what != QLatin1String("address") && what != QLatin1String("gift") && what != QLatin1String("postal"))
        return commandUsageError(command, io, QStringLiteral("take over address, gift or postal"));

    ExchangeRun run;
    // The address book's field names come before the settings, as at start-up, so that the
    // settings' bottom-line choice can name one of them.
    run.exchange.fillAddressFieldList();
    if (!run.readSettings(parsed, error))
        return commandUsageError(command, io, error);
    bool opened = true;
    // With no file given, opened stays true and the take-over works on the fresh slip.
    if (parsed.positional.size() == 2)
        opened = openSlipFile(run.doc, parsed.positional.at(1), &run.prompter).ok();
    if (opened) {
        if (what == QLatin1String("address")) {
            run.exchange.importAddressBookData();
        } else if (what == QLatin1String("gift")) {
            run.exchange.importGiftOrder();
            // The window checks the announced total when it is next activated.
            const QString mismatch = run.exchange.takeGiftTotalMismatch(run.doc.text(SlipField::LabelGoukei, 2));
            // An empty mismatch text means the totals agree and nothing is shown.
            if (!mismatch.isEmpty())
                run.prompter.warn(mismatch);
        } else {
            run.exchange.takeOverPostalCode(true);
        }
    }
    io.out += QJsonDocument(slipState(run.doc, run.prompter.prompts())).toJson(QJsonDocument::Indented);
    // The slip state is printed in every case. The exit is 1 when the open failed, the controller
    // asked to end the program, or an error message was shown.
    return opened && !run.programEnded && !hasErrorMessage(run.prompter.prompts()) ? ExitOk : ExitMessage;
}

} // namespace

// Neither command sets readsInput, so neither reads standard input, and listsSlipFolder keeps its
// default of true.
CliCommand exchangeCommand()
{
    return CliCommand{QStringLiteral("exchange"),
                      QStringLiteral("exchange FILE --for zefu|bine|moru   write the exchange file of the transfer-form,\n"
                                     "                           bookkeeping or address-book command for a saved slip"),
                      runExchange};
}

CliCommand takeoverCommand()
{
    return CliCommand{QStringLiteral("takeover"),
                      QStringLiteral("takeover address|gift|postal [FILE]   take over the address book's data, a gift\n"
                                     "                           order or the postal-code result into a new or saved slip"),
                      runTakeover};
}

} // namespace ksrapo::cli
