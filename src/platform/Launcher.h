#pragma once
// Starting other programs and opening files or addresses with the program the desktop
// associates with them. Nothing waits for the started program.
//
// Launcher is the seam: the desktop's launcher starts things, a recording launcher only
// records the requests (tests, batch use). applicationLauncher() is the desktop's unless
// KSRAPO_NO_LAUNCH=1 is in the environment, then a recording one.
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
    virtual ~Launcher() = default;

    // Starts program detached (the caller does not wait). Returns false when it cannot be
    // started (missing file, not executable). On Windows a minimised window is asked for
    // through the start-up information; elsewhere the window manager decides.
    virtual bool startProgram(const QString& program, const QStringList& arguments = {},
                              LaunchWindow window = LaunchWindow::Normal) = 0;

    // Opens a local file (absolute or relative path) or an address such as
    // "https://example.jp/" or "mailto:..." with its associated program.
    virtual bool openWithAssociatedProgram(const QString& pathOrAddress) = 0;

    // False for a launcher that only records: nothing it "started" will ever answer.
    virtual bool startsPrograms() const { return true; }

    // The URL handed to the desktop for pathOrAddress: an address with a scheme of two or
    // more letters ("https:", "mailto:") stays an address, anything else (including "C:\x"
    // on Windows) is a local file, made absolute against the current folder.
    static QUrl urlFor(const QString& pathOrAddress);

    // The path of a companion or helper program in the program folder, given its base name
    // ("ksmoru" becomes <program folder>/ksmoru, or ksmoru.exe on Windows).
    static QString programInProgramFolder(const QString& baseName);
};

class DesktopLauncher : public Launcher {
public:
    bool startProgram(const QString& program, const QStringList& arguments = {},
                      LaunchWindow window = LaunchWindow::Normal) override;
    bool openWithAssociatedProgram(const QString& pathOrAddress) override;
};

// Records every request in order and starts nothing; every request counts as started.
class RecordingLauncher : public Launcher {
public:
    bool startProgram(const QString& program, const QStringList& arguments = {},
                      LaunchWindow window = LaunchWindow::Normal) override;
    bool openWithAssociatedProgram(const QString& pathOrAddress) override;
    bool startsPrograms() const override { return false; }
    const QList<LaunchRequest>& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QList<LaunchRequest> m_requests;
};

// True while KSRAPO_NO_LAUNCH=1.
bool launchesAreRecorded();
// The launcher of the program: a recording one while KSRAPO_NO_LAUNCH=1 (looked at on each
// call), else the desktop's.
Launcher& applicationLauncher();

} // namespace ksrapo
