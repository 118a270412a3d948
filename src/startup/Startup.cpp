#include "Startup.h"

#include "common/TextFile.h"
#include "products/core/ProductRegister.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ksrapo {

namespace {

void call(const StartupSteps::Step& step, StartupContext& ctx)
{
    if (step)
        step(ctx);
}

void callWithFile(const StartupSteps::FileStep& step, StartupContext& ctx, const QString& path)
{
    if (step)
        step(ctx, path);
}

} // namespace

CompanionToken companionTokenFrom(const QStringList& arguments)
{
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
    if (in.error() != QFileDevice::NoError)
        return;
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
    QStringList titles = fixedSlipTitles();
    for (const QString& line : read.lines) {
        // A line with bytes that are not code page 932 is where reading stops.
        if (read.malformed && line.contains(QChar(0x1A)))
            break;
        if (!line.isEmpty())
            titles.append(line);
    }
    return titles;
}

StartupContext::StartupContext(const QStringList& arguments, SlipDocument* slipDocument)
    : slip(slipDocument), m_today(QDate::currentDate()), m_arguments(arguments)
{
}

void StartupContext::run(const StartupSteps& steps)
{
    // Refusing a second copy happened before (main). The ECO line colour starts at its
    // default; the settings file may change it later.
    ecoLineColour = kDefaultEcoLineColour;

    call(steps.installMessageHook, *this);

    programFolder = ksrapo::programFolder();
    driveRoot = ksrapo::driveRoot();
    dataFolder = locateDataFolder();

    carryOver = carryOverPreviousVersion(dataFolder);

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
    call(steps.applyDateAndRates, *this);

    dataRoot = locateDataRoot();

    call(steps.preparePanelsAndLists, *this);

    settingsPath = chooseSettingsPath(programFolder, dataFolder);

    // The slip folders and the register: made when missing (the new register in one piece
    // with its 1000 empty products), a legacy product folder adopted, and the register
    // checked unless it holds exactly 1000 files. The lists are pointed at it afterwards.
    // Temporary files of a write that a kill or a power cut interrupted would stay for good:
    // this PC's own go, from every folder the program writes into.
    removeInterruptedWrites(foldersWrittenInto(programFolder, dataFolder, dataRoot, desktopFolder()));
    const bool registerExisted = QFileInfo::exists(productRegisterFolder(dataRoot));
    registerPrepared = prepareProductRegister(dataRoot, false);
    registerCreated = !registerExisted && QFileInfo(productRegisterFolder(dataRoot)).isDir();

    call(steps.pointFileLists, *this);

    moveSlipTitleFile(driveRoot, programFolder);
    slipTitles = slipTitleList(programFolder);
    call(steps.fillSlipTitles, *this);

    call(steps.applyRuledLineColour, *this);
    call(steps.fillChoiceLists, *this);

    if (QFileInfo(settingsPath).isFile())
        callWithFile(steps.readSettings, *this, settingsPath);
    else
        call(steps.selectDefaultLayout, *this);

    call(steps.refreshProductLists, *this);

    versionLabel = versionLabelText(kVersionMajor, kVersionMinor);
    call(steps.showVersion, *this);

    const QString labelFile = joinPath(driveRoot, kLabelFileName);
    if (QFileInfo(labelFile).isFile())
        callWithFile(steps.applyLabelFile, *this, labelFile);
    const QString fontMarker = joinPath(driveRoot, kFontMarkerFileName);
    if (QFileInfo::exists(fontMarker))
        callWithFile(steps.applyFontMarker, *this, fontMarker);

    call(steps.placeSlipPage, *this);

    companionToken = companionTokenFrom(m_arguments);
    if (companionToken == CompanionToken::AddressBook)
        call(steps.importAddressBookData, *this);
    expectedGiftTotal = 0;
    if (companionToken == CompanionToken::GiftOrder)
        call(steps.importGiftOrder, *this);
}

void StartupContext::setSlipTitles(const QStringList& titles)
{
    slipTitles = titles;
    if (slipTitlesChanged)
        slipTitlesChanged(slipTitles);
}

void StartupContext::shutdown(const ShutdownSteps& steps)
{
    if (steps.removeMessageHook)
        steps.removeMessageHook(*this);
    if (steps.writeSettings)
        steps.writeSettings(*this, settingsPath);
}

QString StartupContext::takeGiftTotalMismatch(const QString& grandTotalText)
{
    const qint64 expected = expectedGiftTotal;
    expectedGiftTotal = 0;
    if (expected == 0 || exactValue(grandTotalText) == ExactNumber(expected))
        return {};
    return QStringLiteral("合計金額をご確認下さい\n 伝票の合計金額 = ") + plainNumberText(expected);
}

} // namespace ksrapo
