// The slip input of ksrapo-cli calc (JSON on standard input). The tool answers a usage error
// or a slip state, never anything else.
#include "FuzzTarget.h"

#include "cli/Cli.h"

#include <QJsonDocument>

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(slip_json)
{
    cli::CliIo io;
    io.in = bytes;
    const int rc = cli::runCli({QStringLiteral("calc")}, io);
    KSRAPO_FUZZ_CHECK(rc == cli::ExitOk || rc == cli::ExitMessage || rc == cli::ExitUsage, QString::number(rc));
    if (rc == cli::ExitUsage) {
        KSRAPO_FUZZ_CHECK(io.out.isEmpty() && !io.err.isEmpty(), QString::fromUtf8(io.err));
        return;
    }
    KSRAPO_FUZZ_CHECK(QJsonDocument::fromJson(io.out).isObject(), QString::fromUtf8(io.out.left(200)));
}
