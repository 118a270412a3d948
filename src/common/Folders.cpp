#include "Folders.h"

#include "TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace ksrapo {

namespace {

// An absolute, cleaned form of a folder path taken from the environment or from Qt.
QString cleanFolder(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// The value of a redirecting variable, or an empty text when it is unset or empty.
QString redirected(const char* variable)
{
    return qEnvironmentVariable(variable);
}

bool isAsciiDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

QString programFolder()
{
    const QString v = redirected("KSRAPO_PROGRAM_FOLDER");
    if (!v.isEmpty())
        return cleanFolder(v);
    return cleanFolder(QCoreApplication::applicationDirPath());
}

QString appDataFolder()
{
    const QString v = redirected("KSRAPO_APPDATA");
    if (!v.isEmpty())
        return cleanFolder(v);
#ifdef Q_OS_WIN
    // The roaming folder, as the settings have always been kept there; the generic data
    // location of Qt is the local one.
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty())
        return cleanFolder(roaming);
#endif
    return cleanFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString dataFolderPath()
{
    return joinPath(appDataFolder(), QFileInfo(programFolder()).fileName());
}

QString locateDataFolder()
{
    const QString path = dataFolderPath();
    QDir().mkpath(path);
    return path;
}

QString driveRoot()
{
    const QString v = redirected("KSRAPO_DRIVE_ROOT");
    if (!v.isEmpty())
        return cleanFolder(v);
#ifdef Q_OS_WIN
    const QString program = programFolder();
    if (program.size() >= 3 && program.at(0).isLetter() && program.at(1) == u':' && program.at(2) == u'/')
        return program.left(3);
    // A program on a network share: the share's root plays the drive root's part.
    return cleanFolder(QStorageInfo(program).rootPath());
#else
    // The file-system root is not writable for a user; the home folder takes its place.
    return cleanFolder(QDir::homePath());
#endif
}

QString dataRootFor(const QString& root)
{
    const QString fallback = cleanFolder(root);
    const QString pointer = joinPath(fallback, kDataRootPointerFileName);
    if (!QFileInfo(pointer).isFile())
        return fallback;
    const TextReadResult read = readCp932Lines(pointer);
    if (!read.ok || read.lines.isEmpty())
        return fallback;
    // Only the first line counts; it is the full path of the data root, usually ending with
    // a separator. A relative path would depend on the current folder and is not accepted.
    const QString named = QDir::fromNativeSeparators(read.lines.first());
    if (named.isEmpty() || !QDir::isAbsolutePath(named) || !QFileInfo(named).isDir())
        return fallback;
    return QDir::cleanPath(named);
}

QString locateDataRoot()
{
    return dataRootFor(driveRoot());
}

QString rapoDataFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("ラポタ_Data"));
}

QString slipFilesFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("ラポタ_Data/ファイル_Data"));
}

QString productRegisterFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("ラポタ_Data/登録商品_Data"));
}

QString legacyProductFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("ラポタ_Data/商品_Data"));
}

QString adoptedLegacyProductFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("ラポタ_Data/商品_Old"));
}

QString supplierProfileFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("Add_Data/ラポタ_納品元"));
}

QString supplierSealFolder(const QString& dataRoot)
{
    return joinPath(dataRoot, QStringLiteral("Add_Data/ラポタ_納品元/はんこ"));
}

std::optional<QString> groupFolder(const QString& dataRoot, const QString& groupNumber)
{
    if (!isAsciiDigits(groupNumber))
        return std::nullopt;
    return joinPath(dataRoot, QStringLiteral("Add_Data/Gro") + groupNumber);
}

QString desktopFolderPath()
{
    const QString path = redirected("KSRAPO_DESKTOP");
    return cleanFolder(path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : path);
}

QString desktopFolder()
{
    const QString path = desktopFolderPath();
    QDir().mkpath(path);
    return path;
}

QString previousVersionDataFolder(const QString& dataFolder)
{
    // The last two characters read as a number of at least 28 only when both are digits.
    const QString folder = QDir::cleanPath(dataFolder);
    if (folder.size() < 2)
        return {};
    const QString tail = folder.right(2);
    if (!isAsciiDigits(tail))
        return {};
    const int version = tail.toInt();
    if (version < 28)
        return {};
    const QString stem = folder.left(folder.size() - 2);
    for (int back = 1; back <= 3; ++back) {
        const QString candidate = stem + QString::number(version - back);
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

CarryOverResult carryOverPreviousVersion(const QString& dataFolder)
{
    CarryOverResult result;
    result.previousFolder = previousVersionDataFolder(dataFolder);
    if (result.previousFolder.isEmpty())
        return result;
    for (const QString& name : {kSettingsFileName, kLabelFileName, kSlipTitleFileName}) {
        const QString target = joinPath(dataFolder, name);
        const QString source = joinPath(result.previousFolder, name);
        if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
            continue;
        // Through the atomic writer's new-file form: the copy is whole and on disk before it
        // takes the name, and a file that appeared there meanwhile is never replaced.
        QByteArray bytes;
        QString error;
        if (readTextFileBytes(source, bytes, error) && writeNewFileAtomically(target, bytes).ok)
            result.copied.append(name);
    }
    return result;
}

} // namespace ksrapo
