#pragma once
// Starting other programs and opening files or addresses with the program the desktop
// associates with them. Nothing waits for the started program.
//
// With KSRAPO_NO_LAUNCH=1 in the environment nothing is started: every request is recorded
// in memory instead (tests and batch use read them with recordedLaunches()).
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ksrapo {

enum class LaunchKind {
    Program,         // a program started by its path with arguments
    AssociatedOpen,  // a file or an address opened with its associated program
};

enum class LaunchWindow { Normal, Minimised };

struct LaunchRequest {
    LaunchKind kind = LaunchKind::Program;
    QString target;         // program path, file path or address
    QStringList arguments;  // program arguments (empty for AssociatedOpen)
    LaunchWindow window = LaunchWindow::Normal;

    bool operator==(const LaunchRequest&) const = default;
};

class Launcher {
public:
    // Starts program detached (the caller does not wait). Returns false when it cannot be
    // started (missing file, not executable). On Windows a minimised window is asked for
    // through the start-up information; elsewhere the window manager decides.
    static bool startProgram(const QString& program, const QStringList& arguments = {},
                             LaunchWindow window = LaunchWindow::Normal);

    // Opens a local file (absolute or relative path) or an address such as
    // "https://example.jp/" or "mailto:..." with its associated program.
    static bool openWithAssociatedProgram(const QString& pathOrAddress);

    // The URL handed to the desktop for pathOrAddress: an address with a scheme of two or
    // more letters ("https:", "mailto:") stays an address, anything else (including "C:\x"
    // on Windows) is a local file, made absolute against the current folder.
    static QUrl urlFor(const QString& pathOrAddress);

    // The path of a companion or helper program in the program folder, given its base name
    // ("ksmoru" becomes <program folder>/ksmoru, or ksmoru.exe on Windows).
    static QString programInProgramFolder(const QString& baseName);

    // True while KSRAPO_NO_LAUNCH=1: requests are recorded, nothing is started.
    static bool isRecording();
    static QList<LaunchRequest> recordedLaunches();
    static void clearRecordedLaunches();
};

} // namespace ksrapo
