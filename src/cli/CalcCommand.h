#pragma once
#include "Cli.h"

namespace ksrapo::cli {

// ksrapo-cli calc: reads a slip input from standard input, types it into a new slip and
// prints the slip state.
CliCommand calcCommand();

} // namespace ksrapo::cli
