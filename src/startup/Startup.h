#pragma once
// Start-up and shutdown of the main program, without widgets: the window (Form1), the tests
// and ksrapo-cli all run the same steps.
//
// StartupContext::run takes the program from nothing to ready in a fixed order. The steps
// that work on the window or belong to other subsystems are called through StartupSteps at
// their place in that order; an empty step is skipped. Every step is independent: one that
// fails (missing or unreadable file, a folder the file system refuses) is skipped silently
// and the next one runs. No step shows a message of its own.
//
// Refusing a second running copy comes before all of this (platform/SingleInstance, in
// main()), so that a second copy touches nothing.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "products/core/ProductRegister.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace ksrapo {

class SlipDocument;
class StartupContext;

// The command-line token with which a companion starts the program. Only a command line
// that is exactly the token counts ("kapp5 file" is no token).
enum class CompanionToken { None, AddressBook /* "kapp5" */, GiftOrder /* "Kovrel" */ };
CompanionToken companionTokenFrom(const QStringList& arguments);  // arguments after the program

// Steps run from other places, in the order StartupContext::run calls them.
struct StartupSteps {
    using Step = std::function<void(StartupContext&)>;
    using FileStep = std::function<void(StartupContext&, const QString& path)>;

    Step installMessageHook;     // the window message hook
    // Runs after today's date and the slip's rates were set (in the slip document when the
    // context has one, and in textDay/slipZei): the window's own preparations of this point,
    // the seal menu hidden from the menu bar, the rate-reset button's tooltip.
    Step applyDateAndRates;
    Step preparePanelsAndLists;  // panels to the top left, Form2/Form3 captions, line numbers,
                                 // month and closing-day lists
    Step pointFileLists;         // the register list and the saved-slip list (its last entry),
                                 // once the register was made, adopted and checked
    Step fillSlipTitles;         // ComboDenpyou from slipTitles, first entry selected
    Step applyRuledLineColour;
    Step fillChoiceLists;        // receipt note, rounding mode, address-book bottom line
    FileStep readSettings;       // when the settings file exists
    Step selectDefaultLayout;    // when it does not: layout 0 ("7行（A4紙半面）")
    Step refreshProductLists;    // the register list again and the picker list
    Step showVersion;            // LabelVVer(0) from versionLabel
    FileStep applyLabelFile;     // rapolbl.txt in the drive root, when it exists
    FileStep applyFontMarker;    // rapofont.txt in the drive root, when it exists
    Step placeSlipPage;          // the scroll handler once
    Step importAddressBookData;  // command line "kapp5"
    Step importGiftOrder;        // command line "Kovrel" (may set expectedGiftTotal)
};

struct ShutdownSteps {
    std::function<void(StartupContext&)> removeMessageHook;
    std::function<void(StartupContext&, const QString& settingsPath)> writeSettings;
};

class StartupContext {
public:
    static constexpr int kDefaultEcoLineColour = 0x606060;  // red in the lowest byte
    static constexpr int kVersionMajor = KSRAPO_VERSION_MAJOR;
    static constexpr int kVersionMinor = KSRAPO_VERSION_MINOR;

    // arguments: the command line after the program name. slip: the slip document whose
    // TextDay and SlipZei start-up sets (none for tools that have no slip).
    explicit StartupContext(const QStringList& arguments = {}, SlipDocument* slip = nullptr);

    // The date start-up puts into the slip (today unless set before run()).
    void setToday(const QDate& date) { m_today = date; }

    void run(const StartupSteps& steps = {});
    void shutdown(const ShutdownSteps& steps = {});

    SlipDocument* slip = nullptr;

    // Folders, fixed for the whole run once run() has found them.
    QString programFolder;
    QString dataFolder;
    QString driveRoot;
    QString dataRoot;
    CarryOverResult carryOver;

    // Window state owned by start-up.
    int ecoLineColour = kDefaultEcoLineColour;
    qint64 expectedGiftTotal = 0;  // 0 = nothing to check
    // The check of a gift order once the window is active: the message text when the grand
    // total differs from the total the order announced, else empty. The expected total is
    // cleared either way, so that the check runs once per import.
    QString takeGiftTotalMismatch(const QString& grandTotalText);
    CompanionToken companionToken = CompanionToken::None;

    // The slip's start values, as set into the slip document.
    QString textDay;                                                    // yyyy/MM/dd
    QString textdZei[2] = {QStringLiteral("10"), QStringLiteral("8")};  // the set rates
    QString slipZei[2];                                                 // the rates in force

    QString settingsPath;
    bool registerCreated = false;  // the product register was made on this start
    RegisterCheckResult registerPrepared;  // what start-up did to the register
    QStringList slipTitles;        // ComboDenpyou's list; its first entry is selected
    // Replaces the title list later in the run (the settings reader, the closing of the
    // settings panel) and tells the window through slipTitlesChanged, which refills the list
    // of ComboDenpyou and keeps its text.
    void setSlipTitles(const QStringList& titles);
    std::function<void(const QStringList&)> slipTitlesChanged;
    QString versionLabel;

private:
    QDate m_today;
    QStringList m_arguments;
};

// The pieces of start-up, usable on their own (ksrapo-cli, tests).

// The folders the program writes its files into through the atomic writer, as far as they are
// known before the settings are read (the window adds the folder of its PDF archive): the
// data folder, the program folder, ラポタ_Data and its slip and register folders, the supplier
// profiles and their seals, and the desktop (exports). Folders the user picks for a single
// file are not among them.
QStringList foldersWrittenInto(const QString& programFolder, const QString& dataFolder, const QString& dataRoot,
                               const QString& desktop);
// Removes, from each of the folders, what writes that a kill or a power cut interrupted left
// behind (removeStaleTemporaries: only this PC's own temporary files, older than an hour).
void removeInterruptedWrites(const QStringList& folders);

// "Ver. 28.00" followed by five blanks for version 28.0.
QString versionLabelText(int major, int minor);

// "納品・領収証", "納品・請求書", "納品書", "領収証", "請求書".
QStringList fixedSlipTitles();

// The settings file: the program folder's rapo7.ini when that file exists, else the data
// folder's.
QString chooseSettingsPath(const QString& programFolder, const QString& dataFolder);

// Moves a 伝票名.txt from the drive root into the program folder (replacing the one there,
// byte for byte; the drive root's copy is deleted only after the new one is complete).
// Nothing happens when the program folder is the drive root itself.
void moveSlipTitleFile(const QString& driveRoot, const QString& programFolder);

// The fixed titles followed by the non-empty lines of the program folder's 伝票名.txt, in
// file order, up to the first line that could not be read as code page 932.
QStringList slipTitleList(const QString& programFolder);
// The same list from a 伝票名.txt already read.
QStringList slipTitlesFrom(const TextReadResult& read);

} // namespace ksrapo
