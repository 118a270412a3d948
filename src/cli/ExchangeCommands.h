#pragma once
// ksrapo-cli exchange and takeover: the exchange files the toolbar's companion commands write
// for a saved slip (without starting the companion), and the take-overs from the address
// book, a gift order and the postal-code search into a slip, as the window does them.
#include "Cli.h"

namespace ksrapo::cli {

CliCommand exchangeCommand();
CliCommand takeoverCommand();

} // namespace ksrapo::cli
