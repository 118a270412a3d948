/*
 * Saves, recalls and deletes named supplier profiles. A profile holds the six supplier values of a
 * slip, Text1(5) to Text1(10), as a 13-line code page 932 file in the profile folder, under a name
 * that profilePath has accepted. Save builds the lines with supplierProfileFileLines, checks each
 * line for characters code page 932 cannot hold, asks before overwriting and then writes. Recall
 * reads the six values back and reloads the seal for the new Text1(8); delete removes the seal
 * file before the profile. Each operation returns a ProfileOutcome whose status tells which step
 * ended it.
 */
#include "printing/SupplierProfiles.h"

#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/TextFile.h"
#include "printing/Seal.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace ksrapo {

namespace {

constexpr int kFirstSupplierField = 5;   // Text1(5)
constexpr int kSupplierFieldCount = 6;   // Text1(5) … Text1(10)
constexpr int kFirstValueLine = 2;       // line 3 of the file, counted from 0

const QString kSaveTitle = QStringLiteral("保存");
const QString kOpenTitle = QStringLiteral("開く");
const QString kDeleteTitle = QStringLiteral("削除");

// Without a prompter the message is dropped, and the caller still returns its status.
void warn(Prompter* prompter, const QString& text, const QString& title)
{
    if (prompter)
        prompter->warn(text, title);
}

// Without a prompter every question counts as No, so save never overwrites and delete never
// deletes. With a prompter only an explicit Yes answer returns true.
bool askYesNo(Prompter* prompter, const QString& text, const QString& title)
{
    if (!prompter)
        return false;
    return prompter->ask(Prompt{text, title, PromptButtons::YesNo, PromptIcon::Exclamation, PromptAnswer::Yes})
        == PromptAnswer::Yes;
}

// The profile file of a name, or nothing when the name cannot name a file of the folder.
QString profilePath(const QString& dataRoot, const QString& name)
{
    // An empty result is the signal every caller treats as an unusable name, and it is given
    // before any file is touched.
    if (!isSafeFileNameComponent(name) || containsFileNameForbidden(name))
        return {};
    return joinPath(supplierProfileFolder(dataRoot), name);
}

QString withoutLineBreaks(QString value)
{
    // Removing both CR and LF keeps a value from splitting into extra lines, which would shift the
    // later values off their line numbers when the file is read back.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

} // namespace

QStringList supplierProfileFileLines(const SlipDocument& slip)
{
    QStringList lines;
    lines.reserve(kSupplierProfileLines);
    for (int i = 0; i < kSupplierProfileLines; ++i) {
        const int k = i - kFirstValueLine;
        if (k >= 0 && k < kSupplierFieldCount)
            lines << withoutLineBreaks(slip.text(SlipField::Text1, kFirstSupplierField + k));
        else
            lines << QString();
    }
    return lines;
}

QStringList supplierProfileNames(const QString& profileFolder)
{
    QDir dir(profileFolder);
    if (!dir.exists())
        return {};
    // Only regular files are listed; the order comes from the sort below, not from the file
    // system.
    QStringList names = dir.entryList(QDir::Files, QDir::Unsorted);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal except for case fall back to a code-point comparison, so the order is total;
        // for example, "ABC" sorts before "abc" because 'A' (0x41) is less than 'a' (0x61).
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString proposedProfileName(const SlipDocument& slip)
{
    // A blank or whitespace-only value falls back to the fixed default name. RecallSupplierProfile
    // uses the same field to choose the seal.
    const QString name = slip.text(SlipField::Text1, 8).trimmed();
    return name.isEmpty() ? QStringLiteral("無題") : name;
}

QString supplierPanelTitle()
{
    return QStringLiteral("　納品元情報");
}

// ---- Save --------------------------------------------------------------------------------------

ProfileOutcome SaveSupplierProfile(const SlipDocument& slip, const QString& name, const QString& dataRoot,
                                   Prompter* prompter)
{
    ProfileOutcome out;
    // out.name keeps the file-safe form even on refusal, so the message and the caller show the
    // name that was actually tried.
    out.name = makeNameFileSafe(name);
    const QString path = profilePath(dataRoot, out.name);
    // A path that is an existing directory is refused along with any name profilePath rejects.
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        out.status = ProfileOutcome::Refused;
        warn(prompter, QStringLiteral("この名前では保存できません「") + out.name + QStringLiteral("」"), kSaveTitle);
        return out;
    }

    const QStringList lines = supplierProfileFileLines(slip);
    // Every line is checked before the overwrite question, so nothing is asked when the save
    // cannot succeed. The reported number counts from the supplier block: file line index 4 is
    // reported as 4 - 2 + 1 = 3.
    for (int i = 0; i < lines.size(); ++i) {
        const QString ch = firstUnencodableCp932(lines.at(i));
        if (ch.isEmpty())
            continue;
        out.status = ProfileOutcome::Failed;
        warn(prompter,
             QStringLiteral("納品元の") + QString::number(i - kFirstValueLine + 1) +
                 QStringLiteral("行目に保存できない文字") + describeCharacter(ch) +
                 QStringLiteral("があります。\nこの文字を別の文字に直してから保存してください。"),
             kSaveTitle);
        return out;
    }

    // Without a prompter askYesNo answers No, so an existing profile is never overwritten
    // silently.
    if (QFileInfo::exists(path) &&
        !askYesNo(prompter, out.name + QStringLiteral(" は既に存在します。上書き保存しますか？"), kSaveTitle)) {
        out.status = ProfileOutcome::Declined;
        return out;
    }

    // On failure, written.error is appended to the message after the file name.
    const TextWriteResult written = writeCp932Lines(path, lines);
    if (!written.ok) {
        out.status = ProfileOutcome::Failed;
        warn(prompter, QStringLiteral("ファイル ") + out.name + QStringLiteral(" を保存できませんでした。\n") + written.error,
             kSaveTitle);
        return out;
    }
    out.status = ProfileOutcome::Done;
    return out;
}

// ---- Recall ------------------------------------------------------------------------------------

ProfileOutcome RecallSupplierProfile(SlipDocument& slip, SealState& seal, const QString& name,
                                     const QString& dataRoot, Prompter* prompter)
{
    ProfileOutcome out;
    out.name = name;
    const QString path = profilePath(dataRoot, name);
    // An unusable name, a missing file and a directory of that name all give Missing with the same
    // message.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out.status = ProfileOutcome::Missing;
        warn(prompter, QStringLiteral("ファイルがありません"), kOpenTitle);
        return out;
    }
    const TextReadResult read = readCp932Lines(path);
    if (!read.ok) {
        out.status = ProfileOutcome::Failed;
        warn(prompter, QStringLiteral("ファイル ") + name + QStringLiteral(" を読み込めませんでした。\n") + read.error,
             kOpenTitle);
        return out;
    }
    for (int k = 0; k < kSupplierFieldCount; ++k) {
        const int line = kFirstValueLine + k;
        slip.setText(SlipField::Text1, kFirstSupplierField + k, line < read.lines.size() ? read.lines.at(line) : QString());
    }
    // This must run after the loop because the seal follows the Text1(8) value just recalled.
    LoadSeal(seal, dataRoot, slip.text(SlipField::Text1, 8));
    out.status = ProfileOutcome::Done;
    return out;
}

// ---- Delete ------------------------------------------------------------------------------------

ProfileOutcome DeleteSupplierProfile(const QString& name, bool entrySelected, const QString& dataRoot,
                                     Prompter* prompter)
{
    ProfileOutcome out;
    out.name = name;
    // The selection is checked before the name, so an unselected delete shows its information
    // message even when the name is valid.
    if (!entrySelected) {
        out.status = ProfileOutcome::NotSelected;
        if (prompter)
            prompter->inform(QStringLiteral("削除するファイルを選択してから[削除]をクリックして下さい"), PromptIcon::None);
        return out;
    }
    const QString path = profilePath(dataRoot, name);
    // Unlike recall, a missing profile here ends without any message.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out.status = ProfileOutcome::Missing;
        return out;
    }
    if (!askYesNo(prompter, name + QStringLiteral(" を削除しますか？"), kDeleteTitle)) {
        out.status = ProfileOutcome::Declined;
        return out;
    }

    QStringList kept;
    const QString sealPath = supplierSealPath(dataRoot, name);
    // The seal is removed first. A failure does not stop the profile removal; every file that
    // remains is collected into one message, and an empty seal path is skipped.
    if (!sealPath.isEmpty() && QFileInfo::exists(sealPath) && !QFile::remove(sealPath))
        kept << QDir::toNativeSeparators(sealPath);
    // A file that no longer exists counts as removed, not as a failure.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        kept << QDir::toNativeSeparators(path);
    if (!kept.isEmpty()) {
        out.status = ProfileOutcome::Failed;
        warn(prompter, kept.join(QLatin1Char('\n')) + QStringLiteral("\nを削除できませんでした"), kDeleteTitle);
        return out;
    }
    out.status = ProfileOutcome::Done;
    return out;
}

// ---- Opening the panel -------------------------------------------------------------------------

QString addressBookProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ksmoru.exe");
#else
    return QStringLiteral("ksmoru");
#endif
}

bool supplierProfilePanelAvailable(const QString& programFolder, const QString& dataRoot)
{
    // Both conditions must hold: the profile folder must be a directory, and the program must be a
    // regular file in programFolder.
    return QFileInfo(supplierProfileFolder(dataRoot)).isDir() &&
           QFileInfo(joinPath(programFolder, addressBookProgramName())).isFile();
}

QString supplierProfilePanelRefusalText()
{
    return QStringLiteral("この機能を使用するには モルカ をインストールする必要があります\n"
                          "インストール後に一度起動して下さい\n"
                          "\n"
                          "Kobaluホームページへアクセスしますか？");
}

Prompt supplierProfilePanelRefusalPrompt()
{
    return Prompt{supplierProfilePanelRefusalText(), QStringLiteral("[Kobaluアプリ]"), PromptButtons::YesNo,
                  PromptIcon::Information, PromptAnswer::Yes};
}

} // namespace ksrapo
