#pragma once
// Start-up and shutdown of the main program, without widgets: the window (Form1), the tests
// and ksrapo-cli all run the same steps.
//
// StartupContext::run takes the program from nothing to ready in the fixed order of
// kStartupOrder. The steps that work on the window or belong to the features are contributed
// through a StartupStepList; a step nobody contributed is skipped. Every step is independent: one that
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
#include <utility>
#include <vector>

namespace ksrapo {

class SlipDocument;
class StartupContext;

// The command-line token with which a companion starts the program. Only a command line
// that is exactly the token counts ("kapp5 file" is no token).
enum class CompanionToken { None, AddressBook /* "kapp5" */, GiftOrder /* "Kovrel" */ };
CompanionToken companionTokenFrom(const QStringList& arguments);  // arguments after the program

// Start-up as one list of named steps, in the order they run. The context does its own steps
// (finding the folders, the register, the title list …); the window and the features each
// contribute the steps that are theirs. A step runs only when its condition holds, and is
// skipped while nobody contributed it. No step wraps another: one contributor a step.
enum class StartupStep {
    InstallMessageHook,     // the window's message hook (companion texts reach it from here on)
    FindFolders,            // own: program folder, drive root, data folder, previous version carried over
    SetDateAndRates,        // own: today and the set rates into the slip (textDay, slipZei)
    ApplyDateAndRates,      // the window's preparations of this point (the rate-reset tooltip)
    FindDataRoot,           // own
    PreparePanelsAndLists,  // panels to the top left
    FindSettingsFile,       // own: settingsPath
    PrepareProductRegister, // own: the slip folders and the register made, adopted and checked
    PointFileLists,         // the saved-slip list pointed at its folder
    ReadSlipTitles,         // own: 伝票名.txt moved into the program folder, slipTitles
    FillSlipTitles,         // ComboDenpyou from slipTitles, first entry selected
    ApplyRuledLineColour,
    ReceiptDefaults,        // the receipt note ComboTadashi
    SlipDefaults,           // the rounding mode
    ExchangeDefaults,       // the address book's bottom-line choice and its field names
    ReadSettings,           // when the settings file exists
    SelectDefaultLayout,    // when it does not: layout 0 ("7行（A4紙半面）")
    ReadComplianceSettings, // rapoQI.ini, whether the settings file exists or not
    RefreshProductLists,    // the register list and the picker list
    MakeVersionLabel,       // own: versionLabel
    ShowVersion,            // LabelVVer(0)
    ApplyLabelFile,         // rapolbl.txt in the drive root, when it exists
    ApplyFontMarker,        // rapofont.txt in the drive root, when it exists
    PlaceSlipPage,          // the scroll handler once
    OfferLeftDraft,         // the slip as start-up made it is the clean state; a left draft is offered
    ReadCompanionToken,     // own: companionToken from the command line
    ImportAddressBookData,  // command line "kapp5"
    ImportGiftOrder,        // command line "Kovrel"
};

enum class StepCondition {
    Always,
    SettingsFileFound,
    NoSettingsFile,
    LabelFileFound,
    FontMarkerFound,
    AddressBookToken,
    GiftOrderToken,
};

struct StartupStepEntry {
    StartupStep step;
    const char* name;
    bool own;  // done by the context itself; nobody contributes it
    StepCondition when;
};

// The order of start-up: this table, and nothing else.
inline constexpr StartupStepEntry kStartupOrder[] = {
    {StartupStep::InstallMessageHook, "installMessageHook", false, StepCondition::Always},
    {StartupStep::FindFolders, "findFolders", true, StepCondition::Always},
    {StartupStep::SetDateAndRates, "setDateAndRates", true, StepCondition::Always},
    {StartupStep::ApplyDateAndRates, "applyDateAndRates", false, StepCondition::Always},
    {StartupStep::FindDataRoot, "findDataRoot", true, StepCondition::Always},
    {StartupStep::PreparePanelsAndLists, "preparePanelsAndLists", false, StepCondition::Always},
    {StartupStep::FindSettingsFile, "findSettingsFile", true, StepCondition::Always},
    {StartupStep::PrepareProductRegister, "prepareProductRegister", true, StepCondition::Always},
    {StartupStep::PointFileLists, "pointFileLists", false, StepCondition::Always},
    {StartupStep::ReadSlipTitles, "readSlipTitles", true, StepCondition::Always},
    {StartupStep::FillSlipTitles, "fillSlipTitles", false, StepCondition::Always},
    {StartupStep::ApplyRuledLineColour, "applyRuledLineColour", false, StepCondition::Always},
    {StartupStep::ReceiptDefaults, "receiptDefaults", false, StepCondition::Always},
    {StartupStep::SlipDefaults, "slipDefaults", false, StepCondition::Always},
    {StartupStep::ExchangeDefaults, "exchangeDefaults", false, StepCondition::Always},
    {StartupStep::ReadSettings, "readSettings", false, StepCondition::SettingsFileFound},
    {StartupStep::SelectDefaultLayout, "selectDefaultLayout", false, StepCondition::NoSettingsFile},
    {StartupStep::ReadComplianceSettings, "readComplianceSettings", false, StepCondition::Always},
    {StartupStep::RefreshProductLists, "refreshProductLists", false, StepCondition::Always},
    {StartupStep::MakeVersionLabel, "makeVersionLabel", true, StepCondition::Always},
    {StartupStep::ShowVersion, "showVersion", false, StepCondition::Always},
    {StartupStep::ApplyLabelFile, "applyLabelFile", false, StepCondition::LabelFileFound},
    {StartupStep::ApplyFontMarker, "applyFontMarker", false, StepCondition::FontMarkerFound},
    {StartupStep::PlaceSlipPage, "placeSlipPage", false, StepCondition::Always},
    {StartupStep::OfferLeftDraft, "offerLeftDraft", false, StepCondition::Always},
    {StartupStep::ReadCompanionToken, "readCompanionToken", true, StepCondition::Always},
    {StartupStep::ImportAddressBookData, "importAddressBookData", false, StepCondition::AddressBookToken},
    {StartupStep::ImportGiftOrder, "importGiftOrder", false, StepCondition::GiftOrderToken},
};

// The name a step has in the table ("readSettings").
QString startupStepName(StartupStep step);

// Shutdown, in the same way: the hook comes off, then the option files are written (the same
// writes run when the settings panel closes and soon after an option changed).
enum class ShutdownStep {
    RemoveMessageHook,
    WriteSettingsFile,       // rapo7.ini
    SaveDefaultSeal,         // the seal picture of ラポタ_Data/!.bmp, whether or not rapo7.ini was written
    WriteComplianceSettings, // rapoQI.ini
};

inline constexpr ShutdownStep kShutdownOrder[] = {
    ShutdownStep::RemoveMessageHook,
    ShutdownStep::WriteSettingsFile,
    ShutdownStep::SaveDefaultSeal,
    ShutdownStep::WriteComplianceSettings,
};
// The first of the writes: shutdown from here on is what writing the options now runs.
inline constexpr ShutdownStep kFirstOptionWrite = ShutdownStep::WriteSettingsFile;

// The contributed steps of one run. A step has one contributor: a second action for a step, or
// an action for one of the context's own steps, is a fault of the program (std::logic_error),
// so that nobody wraps or replaces another's step.
template <typename Step> class StepList {
public:
    using Action = std::function<void(StartupContext&)>;
    void add(Step step, Action action);
    const Action* find(Step step) const;

private:
    std::vector<std::pair<Step, Action>> m_actions;
};
using StartupStepList = StepList<StartupStep>;
using ShutdownStepList = StepList<ShutdownStep>;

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

    // Runs the steps of kStartupOrder. The removal of interrupted writes is no step of it: the
    // window does it once it shows, ksrapo-cli before its command.
    void run(const StartupStepList& steps = {});
    // Runs the steps of kShutdownOrder from `from` on.
    void shutdown(const ShutdownStepList& steps = {}, ShutdownStep from = ShutdownStep::RemoveMessageHook);

    SlipDocument* slip = nullptr;

    // Folders, fixed for the whole run once run() has found them.
    QString programFolder;
    QString dataFolder;
    QString driveRoot;
    QString dataRoot;
    CarryOverResult carryOver;

    // Window state owned by start-up.
    int ecoLineColour = kDefaultEcoLineColour;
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

    // The side files of the drive root that start-up applies when they exist.
    QString labelFilePath() const;
    QString fontMarkerPath() const;

private:
    void runOwn(StartupStep step);
    bool holds(StepCondition condition) const;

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
