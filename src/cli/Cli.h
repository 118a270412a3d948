#pragma once
// ksrapo-cli: the headless batch tool. Commands run the same libraries as the window;
// input and output are UTF-8 JSON. Exit status 0 done, 1 an error message was shown on
// the way, 2 usage error.
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>

namespace ksrapo::cli {

enum ExitCode { ExitOk = 0, ExitMessage = 1, ExitUsage = 2 };

struct CliIo {
    QByteArray in;   // standard input, read completely before the command runs
    QByteArray out;  // what goes to standard output
    QByteArray err;  // what goes to standard error
    // A long command's progress line, shown at once (main writes it to standard error as it
    // comes); without it the progress is kept in err.
    std::function<void(const QByteArray&)> progress;
};

// One command: receives the arguments after its name (options included).
struct CliCommand {
    QString name;
    QString usage;  // one line, shown in the usage text
    std::function<int(const QStringList& args, CliIo& io)> run;
    // Whether the command, with these arguments, reads standard input (a slip input, a
    // product); none when empty. The others must not read it: an interactive caller would
    // wait for an end of input that never comes.
    std::function<bool(const QStringList& args)> readsInput = {};
    // Whether the command may list the data root's slip-files folder. A save never does (its
    // cost must not grow with ten years' slips): the start's removal of interrupted writes
    // leaves that folder to the next other command or start of the window.
    bool listsSlipFolder = true;
};

// Every command known to the tool, in the order the usage lists them.
const QList<CliCommand>& commands();

// Whether argv[1..] names a command that reads standard input.
bool readsStandardInput(const QStringList& args);
// Whether the command named by args[0] may list the slip-files folder (an unknown one may).
bool listsSlipFolder(const QStringList& args);

// Runs the tool with argv[1..] and the given input; fills io.out and io.err.
int runCli(const QStringList& args, CliIo& io);

QString usageText();

// Splits "--settings FILE" (and other "--name VALUE" options listed in valued) from the
// positional arguments. Returns false (with a message in error) for an unknown option or
// a missing value.
struct ParsedArgs {
    QStringList positional;
    QHash<QString, QString> options;  // "--settings" -> value; flags map to ""
};
bool parseArgs(const QStringList& args, const QStringList& valued, const QStringList& flags, ParsedArgs& parsed,
               QString& error);

} // namespace ksrapo::cli
