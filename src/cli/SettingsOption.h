#pragma once
// "--settings FILE" of the commands that build a slip: the settings file (rapo7.ini form)
// is read into the slip and the options first, as start-up reads it; without the option the
// user's own rapo7.ini is read the same way when there is one, and otherwise every option
// keeps its documented default.
#include "Cli.h"
#include "platform/Prompter.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"

#include <QString>

namespace ksrapo::cli {

// The option name; a command lists it among the valued options of parseArgs.
inline const QString kSettingsOption = QStringLiteral("--settings");

// When parsed holds --settings FILE: reads FILE into doc and panel as start-up does — the
// slip-title list of the program folder (fixed titles and 伝票名.txt), the data root (for the
// product register a very old file hands products to), ReadSettings, then the label file
// rapolbl.txt of the drive root when it exists. A reading error shows the reset message
// through the prompter like any other message of the run. Without the option the user's own
// settings file (chooseSettingsPath: the program folder's, else the data folder's) is read
// when it exists. Returns false with a message in error when FILE is not an existing file.
bool applySettingsOption(const ParsedArgs& parsed, SlipDocument& doc, ProgramSettings& panel,
                         Prompter& prompter, QString& error);

// The same for a path (what applySettingsOption does once it has the file name).
void readSettingsAsStartup(const QString& path, SlipDocument& doc, ProgramSettings& panel, Prompter& prompter);

// The slip a command works on, as the window would hold it: every question is answered with
// its default button and every message is kept for the report; the options stay at their
// defaults until readSettings reads --settings FILE.
struct CliSlip {
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    ProgramSettings panel;

    bool readSettings(const ParsedArgs& parsed, QString& error)
    {
        return applySettingsOption(parsed, doc, panel, prompter, error);
    }
};

} // namespace ksrapo::cli
