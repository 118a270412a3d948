/*
 * Dispatches the tool's arguments to the registered commands, and holds the option parser and
 * usage text the commands share. runCli, readsStandardInput and listsSlipFolder each find the
 * command by comparing the first argument with the names in commands(), so all three agree on
 * which names exist.
 */
#include "Cli.h"

#include <QHash>

namespace ksrapo::cli {

QString usageText()
{
    QString text = QStringLiteral("usage: ksrapo-cli COMMAND [ARGS]\n\ncommands:\n");
    for (const CliCommand& c : commands())
        text += QStringLiteral("  ") + c.usage + QLatin1Char('\n');
    text += QStringLiteral("\nOptions: --settings FILE reads a rapo7.ini settings file before the slip is built.\n");
    return text;
}

bool parseArgs(const QStringList& args, const QStringList& valued, const QStringList& flags, ParsedArgs& parsed,
               QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Only arguments that start with "--" and are longer than two characters count as options.
        // A bare "--" or a short "-x" goes to the positional list, and parsing does not stop at
        // "--".
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            if (valued.contains(a)) {
                if (i + 1 >= args.size()) {
                    error = a + QStringLiteral(" needs a value");
                    return false;
                }
                // A valued option takes the next argument whatever it looks like, so "--settings
                // --csv" stores "--csv" as the file name. A repeated option keeps its last value,
                // because QHash::insert replaces the earlier one.
                parsed.options.insert(a, args.at(++i));
            } else if (flags.contains(a)) {
                parsed.options.insert(a, QString());
            } else {
                error = QStringLiteral("unknown option ") + a;
                return false;
            }
        } else {
            parsed.positional.append(a);
        }
    }
    return true;
}

bool readsStandardInput(const QStringList& args)
{
    if (args.isEmpty())
        return false;
    for (const CliCommand& c : commands()) {
        if (c.name == args.first())
            return c.readsInput && c.readsInput(args.mid(1));
    }
    return false;
}

bool listsSlipFolder(const QStringList& args)
{
    // With no command or an unknown one, listing stays allowed.
    if (args.isEmpty())
        return true;
    for (const CliCommand& c : commands()) {
        if (c.name == args.first())
            return c.listsSlipFolder;
    }
    return true;
}

int runCli(const QStringList& args, CliIo& io)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        io.err += usageText().toUtf8();
        // "--help" and "-h" are a success, while no arguments at all is a usage error, though both
        // print the same text.
        return args.isEmpty() ? ExitUsage : ExitOk;
    }
    for (const CliCommand& c : commands()) {
        if (c.name == args.first())
            return c.run(args.mid(1), io);
    }
    io.err += (QStringLiteral("ksrapo-cli: unknown command ") + args.first() + QStringLiteral("\n") + usageText())
                  .toUtf8();
    return ExitUsage;
}

} // namespace ksrapo::cli
