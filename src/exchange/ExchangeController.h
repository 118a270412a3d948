#pragma once
// The companion exchange of the main window, without widgets: the hand-overs to the transfer
// form, the bookkeeping program and the address book, the postal-code search and take-over,
// the imports from the address book and from a gift order, and the continuous print of an
// address-book group. It registers its commands and window keys with the window's registry;
// the window gives it the few things only a window can do (focus, the continuous-print look,
// the print job, ending the program).
#include "exchange/ExchangeFiles.h"
#include "platform/Commands.h"
#include "slip/SlipDocument.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ksrapo {

class Launcher;
class PrintSurface;
class Prompter;
class ComplianceSettings;
class ExchangeSettings;
class SlipDocument;
class SlipFiles;
class StartupContext;
template <typename Step> class StepList;
enum class StartupStep;
using StartupStepList = StepList<StartupStep>;

// A companion program of the family.
struct Companion {
    QString name;      // "モルカ"
    QString baseName;  // "ksmoru", the program in the program folder
    QString caption;   // its main window's caption, or empty when it is never talked to
};

namespace companions {
Companion transferForm();  // ゼフト
Companion bookkeeping();   // ビネト
Companion addressBook();   // モルカ
Companion postalSearch();  // タピエ
} // namespace companions

// The address-book group the continuous print walks.
struct AddressGroup {
    QString folder;          // the group folder; empty when no group was handed over
    QStringList entries;     // FileG: the "■" entry files of the folder, by name
    QStringList order;       // ListNarabi: the order list (group mode 2)
    int mode = 0;            // 1 folder order, anything else the order list
    bool continuousPrint = false;  // the window is in continuous-print mode (for the rest of the run)
};

class ExchangeController {
public:
    // How long the controller waits for a started companion's window (its channel), and for
    // the address book to handle the text it is sent.
    static constexpr int kCompanionStartWaitMs = 15000;
    // A companion that took the message but does not answer is given up after this long (the
    // window keeps painting meanwhile; what the user types waits until then).
    static constexpr int kCompanionReplyWaitMs = 5000;

    using SlipRenderer = std::function<void(PrintSurface&)>;
    struct WindowHooks {
        // Puts the focus into a field of the slip page with the caret at its end.
        std::function<void(SlipFieldRef)> focusField;
        // The window switches into continuous-print mode (the group is already set).
        std::function<void(const AddressGroup&)> enterContinuousPrintMode;
        // Ends the program without writing the settings file.
        std::function<void()> endProgram;
        // Asked before a gift order replaces the slip (the window's question about unsaved
        // work); false leaves the slip and the order files as they are.
        std::function<bool()> mayStartNewSlip;
        // Draws the slip as the print command prints it (seal and fonts of the window).
        SlipRenderer printSlip;
        // Runs one print job: the print dialog with preview as its preview, then print on the
        // chosen printer (or PDF, proposing pdfName). False when nothing was printed.
        std::function<bool(const SlipRenderer& print, const SlipRenderer& preview, const QString& pdfName)> runPrintJob;
    };

    explicit ExchangeController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);
    // The exchange's steps of start-up: the bottom-line choice at its default ("なし" and
    // selected) extended by the address book's field names; the command-line tokens of the
    // companions, "kapp5" importing the address book's data, "Kovrel" a gift order.
    void contributeStartupSteps(StartupStepList& steps);

    // Where the controller works: the start-up context (folders),
    // the exchange's settings (CheckSendData, ComboAdd4), the qualified invoice's (the check and
    // the archive of the continuous print), the slip files (the continuous print saves).
    void setSources(StartupContext& context, ExchangeSettings& settings, const ComplianceSettings& compliance,
                    SlipFiles* files = nullptr);
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    void setLauncher(Launcher* launcher) { m_launcher = launcher; }
    void setWindowHooks(WindowHooks hooks) { m_hooks = std::move(hooks); }
    const WindowHooks& windowHooks() const { return m_hooks; }

    const AddressGroup& group() const { return m_group; }

    // ---- Exchange files ----------------------------------------------------------------------
    // Each writes its file into the data folder from the slip as it is now; the path, or
    // empty after the message of a file that cannot be written (a character the companions'
    // code page cannot hold is named, never replaced).
    QString writeTransferFormFile();  // add5.sys
    QString writeBookkeepingFile();   // ntok.sys
    QString writeAddressBookFile();   // add5r.sys

    // ---- Commands --------------------------------------------------------------------------
    // Each writes its exchange file first; a file that cannot be written is reported and the
    // companion is not started. Returns whether the file was written.
    bool handSlipToTransferForm();                   // 1: add5.sys, then ゼフト
    bool handSlipToBookkeeping();                    // 2: ntok.sys, then ビネト
    bool sendCustomerToAddressBook();                // 3: add5r.sys, then モルカ and "123_1"
    void searchPostalCode(const CommandEvent& event);  // 6: タピエ, or with Shift the take-over
    // Shift+F12 and "kapp5": the address book's add5.sys into the customer block; a group
    // switches the window into continuous-print mode. Without the address book's version
    // file: when its program is not in the program folder either, the message of a missing
    // companion and nothing else; otherwise the version message, then the program ends.
    void importAddressBookData();
    // Shift+F11 and "Kovrel": the gift order into the slip, once the window's hook
    // mayStartNewSlip agreed (after the order files were read).
    void importGiftOrder();
    // Shift+F9 (ask on) and Shift-click on the postal-code button (ask off).
    void takeOverPostalCode(bool ask);
    // Start-up: the address book's field names after "なし" in the bottom-line choice.
    void fillAddressFieldList();

    // The total a gift order announced (0: nothing to check), and its check once the window is
    // active: the message text when the grand total differs from it, else empty. The expected
    // total is cleared either way, so that the check runs once per import.
    qint64 expectedGiftTotal() const { return m_expectedGiftTotal; }
    void setExpectedGiftTotal(qint64 total) { m_expectedGiftTotal = total; }
    QString takeGiftTotalMismatch(const QString& grandTotalText);
    // An entry of the group (or of the order list) becomes selected: its address into the
    // customer block. False when the entry cannot be read (a message was shown).
    bool loadAddressEntry(const QString& name);
    // 連続印刷開始: one saved and printed slip per "■" entry of the group, in one print job.
    void printGroupSlips();

    // The message of a companion that is not installed; Yes opens the home page.
    void missingCompanion(const Companion& companion);
    static QString missingCompanionText(const Companion& companion);
    static QString homePageAddress();

private:
    QString dataFolder() const;
    QString dataRoot() const;
    QString programFolder() const;
    QString exchangeFilePath(const QString& name) const;
    QString writeExchangeFile(const QString& name, const QStringList& lines);
    bool sendSlipData() const;
    // The companion's program in the program folder, and whether it is there.
    QString companionPath(const Companion& companion) const;
    bool companionInstalled(const Companion& companion) const;
    // The companion's program, or empty after the missing-companion message.
    QString companionProgram(const Companion& companion);
    // Starts the companion from the program folder; false after the missing-companion
    // message or when it cannot be started (also reported).
    bool launchCompanion(const Companion& companion, const QStringList& arguments);
    int fieldChoice() const;
    void applyAddressRecord(const exchange::AddressRecord& record);
    // The walk of the continuous print: the entries in print order, checked against the
    // group; empty after a message when the group cannot be printed as it is.
    std::optional<QStringList> groupPrintOrder();
    std::optional<QStringList> readEntryFile(const QString& name);
    // With PDFを保存するフォルダ set: one archived PDF per printed slip (entry, slip number).
    void archiveGroupSlips(const QList<std::pair<QString, QString>>& printed);
    void warn(const QString& text, const QString& title = {});

    SlipDocument& m_slip;
    StartupContext* m_context = nullptr;
    ExchangeSettings* m_settings = nullptr;
    const ComplianceSettings* m_compliance = nullptr;
    SlipFiles* m_files = nullptr;
    Prompter* m_prompter = nullptr;
    Launcher* m_launcher = nullptr;
    WindowHooks m_hooks;
    AddressGroup m_group;
    qint64 m_expectedGiftTotal = 0;
};

} // namespace ksrapo
