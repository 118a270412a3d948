/*
 * Implements the pint command, which turns a saved slip file into a digital invoice XML at --out,
 * and the option reading it shares with the invoice command. The usage checks come first: one slip
 * file, a non-empty --out, an --out that is not the slip itself, and a valid --due. The settings
 * and the slip are read next, including the seal. An address given to --buyer or --seller that
 * fails to parse or has a problem does not stop the command early. Instead, once the slip is open,
 * that address is shown as a refusal warning in place of the export, and the outcome stays not ok.
 */
#include "PintCommand.h"

#include "PrintCommand.h"
#include "SettingsOption.h"
#include "SlipJson.h"
#include "common/Folders.h"
#include "pint/PintXml.h"
#include "printing/Seal.h"
#include "slip/SlipDocument.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ksrapo::cli {

namespace {

const QString kOut = QStringLiteral("--out");

// Gives nullopt only when the text does not parse. A parsed endpoint with a problem is still
// returned, and its problem is recorded. addressError keeps only the first message, so with a bad
// --buyer and a bad --seller, only the buyer's is shown.
std::optional<pint::Endpoint> endpointOption(const QString& text, const QString& who, QString& addressError)
{
    const auto e = pint::parseEndpoint(text);
    if (!e) {
        if (addressError.isEmpty())
            addressError = who + QStringLiteral("のアドレス「") + text + QStringLiteral("」は「種類:番号」の形ではありません（例 0188:1234567890123）");
        return std::nullopt;
    }
    const QString problem = pint::endpointProblem(*e);
    if (!problem.isEmpty() && addressError.isEmpty())
        addressError = who + QStringLiteral("のアドレス「") + e->text() + QStringLiteral("」: ") + problem;
    return e;
}

int runPint(const QStringList& args, CliIo& io)
{
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption, kOut, kBuyerOption, kSellerOption, kDueOption}, {}, parsed, error))
        return commandUsageError(QStringLiteral("pint"), io, error);
    if (parsed.positional.size() != 1)
        return commandUsageError(QStringLiteral("pint"), io,
                                 parsed.positional.isEmpty() ? QStringLiteral("missing argument")
                                                             : QStringLiteral("unexpected argument ") + parsed.positional.at(1));
    const QString out = parsed.options.value(kOut);
    if (out.isEmpty())
        return commandUsageError(QStringLiteral("pint"), io, QStringLiteral("--out OUT.xml is required"));
    // sameFile is false for an --out that does not exist yet, so only an existing file can trip
    // this check.
    if (sameFile(out, parsed.positional.first()))
        return commandUsageError(QStringLiteral("pint"), io, QStringLiteral("--out OUT.xml is the slip file itself"));
    pint::ExportRequest request;
    QString addressError;
    if (!readPintOptions(parsed, request, addressError, error))
        return commandUsageError(QStringLiteral("pint"), io, error);

    CliSlip run;
    auto& [prompter, slip, settings] = run;
    if (!run.readSettings(parsed, error))
        return commandUsageError(QStringLiteral("pint"), io, error);
    SealState seal;
    // openSlipForPrint has already printed the messages when it fails, so only the exit status is
    // left to return.
    if (!openSlipForPrint(parsed.positional.first(), slip, seal, prompter, io))
        return ExitMessage;
    pint::ExportOutcome outcome;
    // The slip is opened before this check, so a bad address still reports any reading messages
    // along with the refusal.
    if (!addressError.isEmpty()) {
        outcome.message = pint::refusalText(QStringLiteral("ibr-cl-25"), addressError);
        prompter.warn(outcome.message, pint::refusalTitle());
    } else {
        pint::PintExporter exporter(locateDataRoot(), &prompter);
        outcome = exporter.exportSlip(slip, out, request);
    }
    io.out += QJsonDocument(pintOutput(outcome, prompter.prompts())).toJson(QJsonDocument::Indented);
    // Any error-level message fails the run even when the file was written.
    return outcome.ok && !hasErrorMessage(prompter.prompts()) ? ExitOk : ExitMessage;
}

} // namespace

bool readPintOptions(const ParsedArgs& parsed, pint::ExportRequest& request, QString& addressError, QString& error)
{
    if (parsed.options.contains(kBuyerOption))
        request.buyer = endpointOption(parsed.options.value(kBuyerOption), QStringLiteral("取引先"), addressError);
    if (parsed.options.contains(kSellerOption))
        request.seller = endpointOption(parsed.options.value(kSellerOption), QStringLiteral("納品元"), addressError);
    if (parsed.options.contains(kDueOption)) {
        // The format is strict, so a text such as "next week", or one with the wrong separators,
        // gives an invalid date and a usage error.
        request.dueDate = QDate::fromString(parsed.options.value(kDueOption), QStringLiteral("yyyy/MM/dd"));
        if (!request.dueDate.isValid()) {
            error = QStringLiteral("--due takes a date yyyy/MM/dd");
            return false;
        }
    }
    return true;
}

QJsonObject pintOutput(const pint::ExportOutcome& outcome, const QList<Prompt>& prompts)
{
    QJsonObject o;
    // "file" and "profile" appear only for a written file, while "messages" is always present,
    // even as an empty array.
    if (outcome.ok) {
        o.insert(QStringLiteral("file"), outcome.path);
        o.insert(QStringLiteral("profile"), pint::profileName(outcome.profile));
    }
    o.insert(QStringLiteral("messages"), messagesJson(prompts));
    return o;
}

CliCommand pintCommand()
{
    return CliCommand{QStringLiteral("pint"),
                      QStringLiteral("pint FILE --out OUT.xml [--buyer SCHEME:ID] [--seller SCHEME:ID] [--due yyyy/MM/dd]\n"
                                     "        [--settings F]    the saved slip FILE as a JP PINT digital invoice"),
                      runPint};
}

} // namespace ksrapo::cli
