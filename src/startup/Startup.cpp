/*
 * Drives program start-up and shutdown by walking the fixed tables kStartupOrder and
 * kShutdownOrder. For each step, the context either runs its own work in runOwn or calls the one
 * action a caller registered in a StepList. StartupContext carries the state the steps share:
 * folders, rates and date, settings path, register result, titles and companion token. A step's
 * condition is tested only when the walk reaches it, so later conditions see what earlier own
 * steps stored. The free functions compute the pieces: title list, folders, version label and
 * token.
 */
#include "Startup.h"

#include "common/TextFile.h"
#include "products/core/ProductRegister.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace ksrapo {

namespace {

// No shutdown step belongs to the context, so any shutdown step accepts a contribution.
bool isOwnStep(ShutdownStep)
{
    return false;
}

bool isOwnStep(StartupStep step)
{
    for (const StartupStepEntry& entry : kStartupOrder)
        if (entry.step == step)
            return entry.own;
    // A step absent from the table counts as not own.
    return false;
}

} // namespace

template <typename Step> void StepList<Step>::add(Step step, Action action)
{
    if (isOwnStep(step))
        throw std::logic_error("start-up: a step of the context itself takes no contribution");
    if (find(step))
        throw std::logic_error("start-up: a step has one contributor");
    // Duplicates and own steps are rejected before storing, so find never has to choose between
    // two actions.
    m_actions.emplace_back(step, std::move(action));
}

// The pointer returned points into m_actions and stays valid only until the next add, which may
// reallocate the vector.
template <typename Step> const typename StepList<Step>::Action* StepList<Step>::find(Step step) const
{
    for (const auto& [s, action] : m_actions)
        if (s == step)
            return &action;
    return nullptr;
}

// The template is defined in this file, so both step types are instantiated here for the other
// files to link against.
template class StepList<StartupStep>;
template class StepList<ShutdownStep>;

QString startupStepName(StartupStep step)
{
    for (const StartupStepEntry& entry : kStartupOrder)
        if (entry.step == step)
            return QLatin1String(entry.name);
    return {};
}

CompanionToken companionTokenFrom(const QStringList& arguments)
{
    // The command line must be exactly one argument; the comparison is case-sensitive, so "KAPP5"
    // gives None.
    if (arguments.size() != 1)
        return CompanionToken::None;
    if (arguments.first() == QLatin1String("kapp5"))
        return CompanionToken::AddressBook;
    if (arguments.first() == QLatin1String("Kovrel"))
        return CompanionToken::GiftOrder;
    return CompanionToken::None;
}

QString versionLabelText(int major, int minor)
{
    // The minor number is padded to two digits: version 28.5 gives "Ver. 28.05", while a minor of
    // 123 gives "Ver. 28.123".
    return QStringLiteral("Ver. %1.%2     ").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

QStringList fixedSlipTitles()
{
    return {QStringLiteral("納品・領収証"), QStringLiteral("納品・請求書"), QStringLiteral("納品書"),
            QStringLiteral("領収証"), QStringLiteral("請求書")};
}

QStringList foldersWrittenInto(const QString& programFolder, const QString& dataFolder, const QString& dataRoot,
                               const QString& desktop)
{
    QStringList folders;
    for (const QString& folder : {dataFolder, programFolder, rapoDataFolder(dataRoot), slipFilesFolder(dataRoot),
                                  productRegisterFolder(dataRoot), supplierProfileFolder(dataRoot),
                                  supplierSealFolder(dataRoot), desktop}) {
        const QString clean = QDir::cleanPath(folder);
        // Empty entries are skipped, and paths equal after cleanPath ("C:/a/" and "C:/a") appear
        // once, at the position where they first occur.
        if (!folder.isEmpty() && !folders.contains(clean))
            folders.append(clean);
    }
    return folders;
}

void removeInterruptedWrites(const QStringList& folders)
{
    for (const QString& folder : folders)
        removeStaleTemporaries(folder);
}

QString chooseSettingsPath(const QString& programFolder, const QString& dataFolder)
{
    const QString inProgram = joinPath(programFolder, kSettingsFileName);
    // A settings file in the program folder wins over the data folder's, even when both exist.
    if (QFileInfo(inProgram).isFile())
        return inProgram;
    return joinPath(dataFolder, kSettingsFileName);
}

void moveSlipTitleFile(const QString& driveRoot, const QString& programFolder)
{
    const QString source = joinPath(driveRoot, kSlipTitleFileName);
    if (!QFileInfo(source).isFile())
        return;
    // A program that lies in the drive root itself: the file is already where it belongs,
    // and deleting the "source" would delete the only copy.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(joinPath(programFolder, kSlipTitleFileName)).canonicalFilePath())
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxTextFileBytes)
        return;  // a file that size is no title list; it stays where it is
    const QByteArray bytes = in.readAll();
    in.close();
    // An error during the read also leaves the source in place, so a partial read is never
    // written.
    if (in.error() != QFileDevice::NoError)
        return;
    // An empty result from writeFileAtomically is taken as success; any other result keeps the
    // drive root's copy.
    if (writeFileAtomically(joinPath(programFolder, kSlipTitleFileName), bytes).isEmpty())
        QFile::remove(source);
}

QStringList slipTitleList(const QString& programFolder)
{
    const QString path = joinPath(programFolder, kSlipTitleFileName);
    if (!QFileInfo(path).isFile())
        return fixedSlipTitles();
    return slipTitlesFrom(readCp932Lines(path));
}

QStringList slipTitlesFrom(const TextReadResult& read)
{
    // The fixed titles always come first, whatever the file holds.
    QStringList titles = fixedSlipTitles();
    for (const QString& line : read.lines) {
        // A line with bytes that are not code page 932 is where reading stops.
        if (read.malformed && line.contains(QChar(0x1A)))
            break;
        // Empty lines are skipped but do not end the reading; lines after the stop are dropped
        // even when they are readable.
        if (!line.isEmpty())
            titles.append(line);
    }
    return titles;
}

StartupContext::StartupContext(const QStringList& arguments, SlipDocument* slipDocument)
    : slip(slipDocument), m_today(QDate::currentDate()), m_arguments(arguments)
{
}

QString StartupContext::labelFilePath() const
{
    return joinPath(driveRoot, kLabelFileName);
}

QString StartupContext::fontMarkerPath() const
{
    return joinPath(driveRoot, kFontMarkerFileName);
}

bool StartupContext::holds(StepCondition condition) const
{
    switch (condition) {
    case StepCondition::Always: return true;
    // Because conditions are tested as the walk reaches a step, settingsPath has been set by
    // FindSettingsFile before either settings condition is asked.
    case StepCondition::SettingsFileFound: return QFileInfo(settingsPath).isFile();
    case StepCondition::NoSettingsFile: return !QFileInfo(settingsPath).isFile();
    case StepCondition::LabelFileFound: return QFileInfo(labelFilePath()).isFile();
    // Unlike the label file, the font marker counts when it exists as any kind of entry, not only
    // as a file.
    case StepCondition::FontMarkerFound: return QFileInfo::exists(fontMarkerPath());
    case StepCondition::AddressBookToken: return companionToken == CompanionToken::AddressBook;
    case StepCondition::GiftOrderToken: return companionToken == CompanionToken::GiftOrder;
    }
    return false;
}

void StartupContext::runOwn(StartupStep step)
{
    switch (step) {
    case StartupStep::FindFolders:
        programFolder = ksrapo::programFolder();
        driveRoot = ksrapo::driveRoot();
        dataFolder = locateDataFolder();
        carryOver = carryOverPreviousVersion(dataFolder);
        break;
    case StartupStep::SetDateAndRates:
        // The set rates become the slip's rates; today is the slip's date.
        for (int k = 0; k < 2; ++k) {
            if (slip)
                textdZei[k] = slip->textdZei(k);
            slipZei[k] = textdZei[k];
            if (slip)
                slip->setText(SlipField::SlipZei, k, slipZei[k]);
        }
        textDay = m_today.toString(QStringLiteral("yyyy/MM/dd"));
        if (slip)
            slip->setText(SlipField::TextDay, textDay);
        break;
    case StartupStep::FindDataRoot:
        dataRoot = locateDataRoot();
        break;
    case StartupStep::FindSettingsFile:
        settingsPath = chooseSettingsPath(programFolder, dataFolder);
        break;
    case StartupStep::PrepareProductRegister: {
        // The slip folders and the register: made when missing (the new register in one piece
        // with its 1000 empty products), a legacy product folder adopted, and the register
        // checked unless it holds exactly 1000 files. The lists are pointed at it afterwards.
        const bool registerExisted = QFileInfo::exists(productRegisterFolder(dataRoot));
        registerPrepared = prepareProductRegister(dataRoot, false);
        // The register counts as created only if nothing was at its path before and a folder is
        // there now.
        registerCreated = !registerExisted && QFileInfo(productRegisterFolder(dataRoot)).isDir();
        break;
    }
    case StartupStep::ReadSlipTitles:
        moveSlipTitleFile(driveRoot, programFolder);
        slipTitles = slipTitleList(programFolder);
        break;
    case StartupStep::MakeVersionLabel:
        versionLabel = versionLabelText(kVersionMajor, kVersionMinor);
        break;
    case StartupStep::ReadCompanionToken:
        companionToken = companionTokenFrom(m_arguments);
        break;
    // Steps that are not the context's own do nothing here; run hands them to their contributor.
    default:
        break;
    }
}

void StartupContext::run(const StartupStepList& steps)
{
    // Refusing a second copy happened before (main). The ECO line colour starts at its
    // default; the settings file may change it later.
    ecoLineColour = kDefaultEcoLineColour;
    for (const StartupStepEntry& entry : kStartupOrder) {
        // A step whose condition fails is skipped whether it is own or contributed.
        if (!holds(entry.when))
            continue;
        if (entry.own)
            runOwn(entry.step);
        else if (const StartupStepList::Action* action = steps.find(entry.step))
            (*action)(*this);
    }
}

void StartupContext::setSlipTitles(const QStringList& titles)
{
    slipTitles = titles;
    // The callback is optional; without one, only the stored list changes.
    if (slipTitlesChanged)
        slipTitlesChanged(slipTitles);
}

void StartupContext::shutdown(const ShutdownStepList& steps, ShutdownStep from)
{
    bool reached = false;
    for (ShutdownStep step : kShutdownOrder) {
        // Steps before `from` are skipped: from kFirstOptionWrite, the three writes run but the
        // hook stays. A `from` absent from the table runs nothing.
        reached = reached || step == from;
        if (!reached)
            continue;
        if (const ShutdownStepList::Action* action = steps.find(step))
            (*action)(*this);
    }
}

} // namespace ksrapo
