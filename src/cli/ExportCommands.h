#pragma once
// ksrapo-cli export and lines: the slip's text and CSV export of a saved slip, and a new slip
// filled from a CSV file as a file dropped on the slip page fills it.
#include "Cli.h"

namespace ksrapo::cli {

CliCommand exportCommand();
CliCommand linesCommand();

} // namespace ksrapo::cli
