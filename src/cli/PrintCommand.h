#pragma once
#include "Cli.h"

namespace ksrapo::cli {

// ksrapo-cli print FILE (--pdf OUT | --record) [--settings FILE]: opens the saved slip FILE
// as the open command does (seal included) and prints it with the copies, offsets, colours
// and captions of the settings, into the PDF file OUT or onto the recording surface.
CliCommand printCommand();

} // namespace ksrapo::cli
