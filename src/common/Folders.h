#pragma once
// The folders of the program and the data-root rule.
//
// Paths are returned in Qt form ("/" separators, on Windows too) without a trailing
// separator, except for a bare root such as "/" or "C:/". Build a file or sub-folder path
// with QDir(folder).filePath(name), which handles both.
//
// Every folder can be redirected by an environment variable, so that tests and portable
// installs never touch the user's real folders (an empty variable counts as unset):
//   KSRAPO_PROGRAM_FOLDER  the program folder (default: the running program's folder)
//   KSRAPO_APPDATA         the per-user application-data folder (default: the generic
//                          data location, ~/.local/share on Linux, %APPDATA% on Windows)
//   KSRAPO_DRIVE_ROOT      the drive root (default: the home folder on POSIX, the drive of
//                          the program folder on Windows)
//   KSRAPO_DESKTOP         the desktop folder
#include <QString>
#include <QStringList>
#include <optional>

namespace ksrapo {

// The folder of the running program (needs a QCoreApplication unless redirected).
QString programFolder();

// The per-user application-data folder that the data folder lives in.
QString appDataFolder();

// The data folder's path: the application-data folder joined with the last component of
// the program folder (…/ksrapo28). Does not create it.
QString dataFolderPath();

// The data folder, created when missing. When it cannot be created the path is returned
// all the same: the files in it are then simply not found and not written.
QString locateDataFolder();

// The drive root: the folder that holds kspath.txt, rapolbl.txt, rapofont.txt and the
// default data root.
QString driveRoot();

// The data root: the folder named on the first line of kspath.txt in the drive root when
// that line is the absolute path of an existing folder (with or without a final
// separator), otherwise the drive root. An empty, unreadable or undecodable kspath.txt is
// ignored.
QString locateDataRoot();
QString dataRootFor(const QString& driveRoot);

// The folders below the data root.
QString rapoDataFolder(const QString& dataRoot);          // ラポタ_Data
QString slipFilesFolder(const QString& dataRoot);         // ラポタ_Data/ファイル_Data
QString productRegisterFolder(const QString& dataRoot);   // ラポタ_Data/登録商品_Data
QString legacyProductFolder(const QString& dataRoot);     // ラポタ_Data/商品_Data
QString adoptedLegacyProductFolder(const QString& dataRoot);  // ラポタ_Data/商品_Old
QString supplierProfileFolder(const QString& dataRoot);   // Add_Data/ラポタ_納品元
QString supplierSealFolder(const QString& dataRoot);      // Add_Data/ラポタ_納品元/はんこ

// The address book's group folder Add_Data/Gro + number. A group number that is not made
// of the digits 0 to 9 alone (empty, signs, blanks, separators, "..") gives no folder, so
// that no name from outside can point anywhere else.
std::optional<QString> groupFolder(const QString& dataRoot, const QString& groupNumber);

// The user's desktop folder, created when missing.
QString desktopFolder();
// The same path without creating it.
QString desktopFolderPath();

// Joins a folder and a name with exactly one separator (the folder may end with one).
QString joinPath(const QString& folder, const QString& name);

// Carry-over from the data folder of a previous version. The data folder's name ends with
// the version number (…/ksrapo28); when its last two characters are a number of at least
// 28, the first existing sibling whose name ends with that number lowered by 1, 2 or 3 is
// the previous version's data folder, and each of rapo7.ini, rapolbl.txt and 伝票名.txt
// that the data folder lacks and that folder has is copied over. Nothing is ever replaced;
// a copy that the file system refuses is skipped.
struct CarryOverResult {
    QString previousFolder;  // empty when there is none
    QStringList copied;      // the file names copied, in order
};
QString previousVersionDataFolder(const QString& dataFolder);
CarryOverResult carryOverPreviousVersion(const QString& dataFolder);

// File names used by more than one part of the program.
inline const QString kSettingsFileName = QStringLiteral("rapo7.ini");
inline const QString kDataRootPointerFileName = QStringLiteral("kspath.txt");
inline const QString kLabelFileName = QStringLiteral("rapolbl.txt");
inline const QString kFontMarkerFileName = QStringLiteral("rapofont.txt");
inline const QString kSlipTitleFileName = QStringLiteral("伝票名.txt");

} // namespace ksrapo
