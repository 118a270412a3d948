#pragma once
#include "Cli.h"
#include "printing/SlipPrint.h"

#include <QJsonObject>
#include <QString>
#include <functional>

namespace ksrapo {
class Prompter;
class PrintSurface;
class ScriptedPrompter;
class SealState;
class SlipDocument;
} // namespace ksrapo

namespace ksrapo::cli {

// ksrapo-cli print FILE (--pdf OUT | --record | --printer QUEUE) [--settings FILE]: opens the
// saved slip FILE as the open command does (seal included) and prints it with the copies,
// offsets, colours and captions of the settings, into the PDF file OUT, onto the recording
// surface or to the printer queue QUEUE (CUPS).
CliCommand printCommand();

// A usage error of a command: "ksrapo-cli COMMAND: message" and the usage on stderr.
int commandUsageError(const QString& command, CliIo& io, const QString& message);

// The option that sends a print to a printer queue.
inline const QString kPrinterOption = QStringLiteral("--printer");

// The arguments of a command that prints a saved slip file: FILE, --settings F, --pdf OUT,
// --record or --printer QUEUE (one of them when printRequired, else at most one), and the
// command's own flags.
struct SavedSlipPrintArgs {
    ParsedArgs parsed;
    QString file;
    bool toPdf = false;
    bool record = false;
    QString pdfPath;
    QString printer;  // the queue of --printer ("" without it)
    bool prints() const { return toPdf || record || !printer.isEmpty(); }
};
// False after writing the usage error to io.err.
bool parseSavedSlipPrintArgs(const QString& command, const QStringList& args, const QStringList& flags,
                             bool printRequired, SavedSlipPrintArgs& out, CliIo& io);

// Opens the saved slip file as the open command does; the seal of its supplier comes with it.
// A slip that cannot be read writes {"messages": […]} to io.out and gives false.
bool openSlipForPrint(const QString& path, SlipDocument& slip, SealState& seal, ScriptedPrompter& prompter, CliIo& io);
// The same without output: false when the slip cannot be read (the prompter holds why).
bool openSlipWithSeal(const QString& path, SlipDocument& slip, SealState& seal, Prompter& prompter);
// What the slip prints with: its seal, and the fonts of the font marker when the drive root has one.
SlipPrintOptions cliSlipPrintOptions(const SealState& seal);

// True when both paths name the same existing file (through links too).
bool sameFile(const QString& a, const QString& b);

// The output of a print command: with record, the drawing calls on the recording surface as
// a JSON array (messages, if any, on stderr); else the print into the PDF file pdfPath,
// titled title, and {"file", "pages", "messages"}. Returns the exit status. afterPrint, when
// given, runs after a print that was done and may add keys to the output object (on stderr
// with a recording) and show messages (the --archive of print).
int printToOutput(bool record, const QString& pdfPath, const QString& title,
                  const std::function<void(PrintSurface&)>& render, ScriptedPrompter& prompter, CliIo& io,
                  const std::function<void(QJsonObject&)>& afterPrint = {});

// Where a print goes: the recording, a PDF file, or a printer queue.
struct PrintTarget {
    bool record = false;
    QString pdfPath;
    QString printer;
};
// The same output for any target. For a printer queue the document's PDF becomes a job named
// title on QUEUE, and the output is {"printer": QUEUE, "job": ID} (and the messages); a job
// that CUPS refused, aborted or holds, or a queue that is missing, shows "印刷できませんでした"
// with the reason and gives exit status 1.
int printToOutput(const PrintTarget& target, const QString& title, const std::function<void(PrintSurface&)>& render,
                  ScriptedPrompter& prompter, CliIo& io, const std::function<void(QJsonObject&)>& afterPrint = {});

} // namespace ksrapo::cli
