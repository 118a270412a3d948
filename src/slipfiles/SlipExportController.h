#pragma once
// The slip's exports and line imports of the main window, without widgets: the slip as text
// and as CSV on the desktop, and lines from the clipboard (Shift+F7) and from a dropped file.
// It registers its commands and window key with the window's registry.
#include "platform/Commands.h"
#include "slipfiles/SlipExport.h"

#include <functional>

namespace ksrapo {

class Launcher;
class Prompter;
class SlipDocument;

class SlipExportController {
public:
    explicit SlipExportController(SlipDocument& slip);

    void registerCommands(CommandRegistry& registry);

    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    void setLauncher(Launcher* launcher) { m_launcher = launcher; }
    // Where the clipboard's text comes from (the application's clipboard unless a test sets
    // another source).
    void setClipboardText(std::function<QString()> source) { m_clipboardText = std::move(source); }
    // Asked before a line import replaces the slip (the window's question about unsaved work);
    // false leaves the slip as it is.
    void setMayStartNewSlip(std::function<bool()> mayStart) { m_mayStart = std::move(mayStart); }

    // The export to the desktop after the question; the file then opens with its program.
    // Returns the path written, or an empty text (declined, refused or failed, each said).
    QString exportSlip(SlipExportKind kind);
    void exportSlipText() { exportSlip(SlipExportKind::Text); }
    void exportSlipCsv() { exportSlip(SlipExportKind::Csv); }
    // Shift+F7: a new slip filled from the clipboard's rows; clipboard text without a row
    // (nothing, or only line breaks, tabs and blanks) leaves the slip as it is and says so.
    void pasteLines();
    static QString nothingToPasteText();
    void loadLinesFromFile(const QString& path);

private:
    void warn(const QString& text, const QString& title = {});

    SlipDocument& m_slip;
    Prompter* m_prompter = nullptr;
    Launcher* m_launcher = nullptr;
    std::function<QString()> m_clipboardText;
    std::function<bool()> m_mayStart;
};

// Writes the export to path (no question, nothing opened). Returns an empty text, or the
// message of a character code page 932 cannot hold (field and character) or of a failed write;
// nothing is written then.
QString writeSlipExport(const SlipDocument& doc, SlipExportKind kind, const QString& path);

} // namespace ksrapo
