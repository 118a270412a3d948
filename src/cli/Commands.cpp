#include "Cli.h"

#include "CalcCommand.h"
#include "PrintCommand.h"

namespace ksrapo::cli {

// Each command registers here; its implementation lives in its own file.
const QList<CliCommand>& commands()
{
    static const QList<CliCommand> list = {
        calcCommand(),
        printCommand(),
    };
    return list;
}

} // namespace ksrapo::cli
