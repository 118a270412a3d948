#include "SettingsOption.h"

#include "common/Folders.h"
#include "platform/Prompter.h"
#include "settings/SettingsFile.h"
#include "settings/SideFiles.h"
#include "startup/Startup.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"

#include <QFileInfo>

namespace ksrapo::cli {

void readSettingsAsStartup(const QString& path, SlipDocument& doc, ProgramSettings& panel, Prompter& prompter)
{
    // The parts of start-up the settings file depends on, found without changing any file:
    // a 伝票名.txt still lying in the drive root is the one start-up would move into the
    // program folder and read.
    StartupContext context({}, &doc);
    context.programFolder = programFolder();
    context.driveRoot = driveRoot();
    context.dataRoot = locateDataRoot();
    const bool titlesInDriveRoot = QFileInfo(joinPath(context.driveRoot, kSlipTitleFileName)).isFile();
    context.slipTitles = slipTitleList(titlesInDriveRoot ? context.driveRoot : context.programFolder);
    context.settingsPath = path;

    SettingsBinding binding;
    binding.slip = &doc;
    binding.panel = &panel;
    binding.context = &context;
    binding.prompter = &prompter;
    ReadSettings(path, binding);

    const QString labelFile = joinPath(context.driveRoot, kLabelFileName);
    if (QFileInfo(labelFile).isFile())
        ApplyLabelFile(labelFile, doc, panel);
}

bool applySettingsOption(const ParsedArgs& parsed, SlipDocument& doc, ProgramSettings& panel,
                         Prompter& prompter, QString& error)
{
    const auto it = parsed.options.constFind(kSettingsOption);
    if (it == parsed.options.constEnd()) {
        // The user's own settings file, found as start-up finds it (the program folder's
        // rapo7.ini when there is one, else the data folder's), when there is one.
        const QString own = chooseSettingsPath(programFolder(), dataFolderPath());
        if (QFileInfo(own).isFile())
            readSettingsAsStartup(own, doc, panel, prompter);
        return true;
    }
    const QString path = it.value();
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("settings file not found: ") + path;
        return false;
    }
    readSettingsAsStartup(path, doc, panel, prompter);
    return true;
}

} // namespace ksrapo::cli
