#pragma once
#include "Cli.h"

#include <QString>
#include <functional>

namespace ksrapo {
class PrintSurface;
class ScriptedPrompter;
class SealState;
class SlipDocument;
} // namespace ksrapo

namespace ksrapo::cli {

// ksrapo-cli print FILE (--pdf OUT | --record) [--settings FILE]: opens the saved slip FILE
// as the open command does (seal included) and prints it with the copies, offsets, colours
// and captions of the settings, into the PDF file OUT or onto the recording surface.
CliCommand printCommand();

// Opens the saved slip file as the open command does; the seal of its supplier comes with it.
// A slip that cannot be read writes {"messages": […]} to io.out and gives false.
bool openSlipForPrint(const QString& path, SlipDocument& slip, SealState& seal, ScriptedPrompter& prompter, CliIo& io);

// True when both paths name the same existing file (through links too).
bool sameFile(const QString& a, const QString& b);

// The output of a print command: with record, the drawing calls on the recording surface as
// a JSON array (messages, if any, on stderr); else the print into the PDF file pdfPath,
// titled title, and {"file", "pages", "messages"}. Returns the exit status.
int printToOutput(bool record, const QString& pdfPath, const QString& title,
                  const std::function<void(PrintSurface&)>& render, ScriptedPrompter& prompter, CliIo& io);

} // namespace ksrapo::cli
