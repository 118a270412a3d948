#pragma once
#include "Cli.h"

namespace ksrapo::cli {

// ksrapo-cli products list | check | register NO | search WORDS | export FILE | import FILE |
// print (--pdf OUT | --record): the product register under the data root, through the same
// register, picker, CSV and list-print code as the window.
CliCommand productsCommand();

} // namespace ksrapo::cli
