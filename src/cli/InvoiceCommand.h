#pragma once
// ksrapo-cli invoice: the consolidated invoice of the customer of a saved slip.
#include "Cli.h"

namespace ksrapo::cli {

CliCommand invoiceCommand();

} // namespace ksrapo::cli
