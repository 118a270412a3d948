#pragma once
#include "Cli.h"

#include <QJsonObject>
#include <QList>

namespace ksrapo {
class ReceiptForm;
struct Prompt;
} // namespace ksrapo

namespace ksrapo::cli {

// ksrapo-cli receipt FILE [--settings F] [--zoom] [--pdf OUT | --record]: opens the saved slip
// FILE, fills the receipt from it as the receipt button beside the grand total does (the marks
// and the reduction from the receipt settings file of the data folder, as the window loads
// them; --zoom turns the reduction on for this run) and prints the receipt state, or prints
// the receipt into the PDF file OUT or onto the recording surface.
CliCommand receiptCommand();

// The receipt state the receipt commands print: fields, marks, totals, reduction, messages.
QJsonObject receiptState(const ReceiptForm& form, const QList<Prompt>& prompts);

} // namespace ksrapo::cli
