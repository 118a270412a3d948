/*
 * Picks either a desktop launcher, which hands programs and files to the system, or a recording
 * launcher, which only stores each request, by reading an environment variable on every call. Both
 * are static instances that live for the whole process, so the recorded list survives changes to
 * the variable and can be read back after a run. Before the desktop opens a path or address,
 * urlFor turns it into a URL.
 */
#include "Launcher.h"

#include "common/Folders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace ksrapo {

bool launchesAreRecorded()
{
    return qEnvironmentVariable("KSRAPO_NO_LAUNCH") == QLatin1String("1");
}

Launcher& applicationLauncher()
{
    static DesktopLauncher desktop;
    static RecordingLauncher recording;
    if (launchesAreRecorded())
        return recording;
    return desktop;
}

bool RecordingLauncher::startProgram(const QString& program, const QStringList& arguments, LaunchWindow window)
{
    m_requests.append(LaunchRequest{LaunchKind::Program, program, arguments, window});
    return true;
}

bool RecordingLauncher::openWithAssociatedProgram(const QString& pathOrAddress)
{
    m_requests.append(LaunchRequest{LaunchKind::AssociatedOpen, pathOrAddress, {}, LaunchWindow::Normal});
    return true;
}

bool DesktopLauncher::startProgram(const QString& program, const QStringList& arguments, LaunchWindow window)
{
    // An empty path fails at once and is never given to QProcess.
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
#ifdef Q_OS_WIN
    if (window == LaunchWindow::Minimised) {
        // The start-up information asks for a minimised window that does not take focus, so the
        // caller's window keeps it.
        process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
            args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
            args->startupInfo->wShowWindow = SW_SHOWMINNOACTIVE;
        });
    }
#else
    Q_UNUSED(window);
#endif
    // The child keeps running after this local QProcess is destroyed; the result only says whether
    // the start succeeded.
    return process.startDetached();
}

QUrl Launcher::urlFor(const QString& pathOrAddress)
{
    // A scheme needs at least two characters, so that a Windows drive letter ("C:") is
    // never taken for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // Example: "mailto:a" matches with the scheme "mailto", while "a:b" does not, because one
    // letter before the colon is too short.
    if (scheme.match(pathOrAddress).hasMatch())
        return QUrl(pathOrAddress);
    // Native separators become slashes before QFileInfo makes a relative path absolute against the
    // current folder.
    return QUrl::fromLocalFile(QFileInfo(QDir::fromNativeSeparators(pathOrAddress)).absoluteFilePath());
}

bool DesktopLauncher::openWithAssociatedProgram(const QString& pathOrAddress)
{
    if (pathOrAddress.isEmpty())
        return false;
    return QDesktopServices::openUrl(urlFor(pathOrAddress));
}

QString Launcher::programInProgramFolder(const QString& baseName)
{
#ifdef Q_OS_WIN
    return joinPath(programFolder(), baseName + QStringLiteral(".exe"));
#else
    return joinPath(programFolder(), baseName);
#endif
}

} // namespace ksrapo
