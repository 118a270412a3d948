#pragma once
// ksrapo-cli pint: a saved slip as a JP PINT digital invoice; and the options the consolidated
// invoice shares with it (invoice … --pint OUT.xml).
#include "Cli.h"
#include "pint/PintExport.h"
#include "pint/PintXml.h"
#include "platform/Prompter.h"

#include <QJsonObject>

namespace ksrapo::cli {

CliCommand pintCommand();

// The valued options of a digital invoice besides the output file.
inline const QString kBuyerOption = QStringLiteral("--buyer");
inline const QString kSellerOption = QStringLiteral("--seller");
inline const QString kDueOption = QStringLiteral("--due");

// Reads --buyer, --seller and --due of parsed into request. A malformed address is not a usage
// error (the user typed it): it goes into addressError, which the command shows as its message.
// False with a usage message in error for a --due that is not yyyy/MM/dd.
bool readPintOptions(const ParsedArgs& parsed, pint::ExportRequest& request, QString& addressError, QString& error);

// {"file": OUT, "profile": …, "messages": […]} of a written file, else {"messages": […]}.
QJsonObject pintOutput(const pint::ExportOutcome& outcome, const QList<Prompt>& prompts);

} // namespace ksrapo::cli
