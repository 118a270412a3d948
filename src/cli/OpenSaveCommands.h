#pragma once
#include "Cli.h"

namespace ksrapo::cli {

// ksrapo-cli open FILE: opens a saved slip file (any of its forms) into a new slip as the open
// command does and prints the slip state.
CliCommand openCommand();

// ksrapo-cli save DIR: reads a slip input from standard input, types it into a new slip, saves
// it without asking into the folder DIR under its slip file name and prints {"file": NAME}.
CliCommand saveCommand();

} // namespace ksrapo::cli
