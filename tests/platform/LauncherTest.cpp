/*
 * Checks the launcher that starts programs and opens files or addresses. A recording launcher
 * lists requests instead of running them, and the application uses it only while KSRAPO_NO_LAUNCH
 * is exactly "1". The desktop launcher starts programs detached. The file also checks how a target
 * becomes a URL and how a program's path in the program folder is built. LaunchMode reads the
 * variable in its constructor and writes that value back in its destructor, so one test's setting
 * does not carry into the next.
 */
#include "platform/Launcher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

// Sets or clears KSRAPO_NO_LAUNCH for one test and puts the old value back.
class LaunchMode {
public:
    explicit LaunchMode(bool recording) : m_old(qgetenv("KSRAPO_NO_LAUNCH"))
    {
        if (recording)
            qputenv("KSRAPO_NO_LAUNCH", "1");
        else
            qunsetenv("KSRAPO_NO_LAUNCH");
    }
    ~LaunchMode() { qputenv("KSRAPO_NO_LAUNCH", m_old); }

private:
    QByteArray m_old;
};

TEST(Launcher, RecordingLauncherRecordsRequestsInOrderInsteadOfStarting)
{
    RecordingLauncher launcher;
    const QString program = QStringLiteral("/nonexistent/ksmoru");
    // The program path does not exist, yet recording reports success: nothing is started or looked
    // up.
    EXPECT_TRUE(launcher.startProgram(program, {QStringLiteral("kapp5")}, LaunchWindow::Minimised));
    EXPECT_TRUE(launcher.openWithAssociatedProgram(QStringLiteral("/tmp/伝票.csv")));
    EXPECT_TRUE(launcher.openWithAssociatedProgram(QStringLiteral("https://example.jp/")));

    // Each request holds its kind, target, arguments and window. Associated opens are recorded
    // with no arguments and a Normal window.
    const QList<LaunchRequest> expected = {
        {LaunchKind::Program, program, {QStringLiteral("kapp5")}, LaunchWindow::Minimised},
        {LaunchKind::AssociatedOpen, QStringLiteral("/tmp/伝票.csv"), {}, LaunchWindow::Normal},
        {LaunchKind::AssociatedOpen, QStringLiteral("https://example.jp/"), {}, LaunchWindow::Normal},
    };
    EXPECT_EQ(launcher.requests(), expected);
    launcher.clear();
    EXPECT_TRUE(launcher.requests().isEmpty());
}

TEST(Launcher, TheApplicationLauncherRecordsExactlyWhileNoLaunchIsOne)
{
    {
        LaunchMode mode(true);
        EXPECT_TRUE(launchesAreRecorded());
        EXPECT_NE(dynamic_cast<RecordingLauncher*>(&applicationLauncher()), nullptr);
    }
    // LaunchMode first sets "1", which is then overwritten. applicationLauncher follows the
    // variable as it stands at each call, so any value other than "1", even an empty one, gives
    // the desktop launcher.
    for (const char* other : {"0", "yes", ""}) {
        LaunchMode mode(true);
        qputenv("KSRAPO_NO_LAUNCH", other);
        EXPECT_FALSE(launchesAreRecorded()) << other;
        EXPECT_NE(dynamic_cast<DesktopLauncher*>(&applicationLauncher()), nullptr) << other;
    }
}

#ifndef Q_OS_WIN
TEST(Launcher, StartsAProgramDetachedAndReportsAMissingOne)
{
    test::Sandbox box;
    DesktopLauncher launcher;
    const QString marker = box.root() + QStringLiteral("/started");
    // The shell takes the marker path as $0 and writes to it. Because the program runs detached,
    // the test polls up to 5 s for the file.
    ASSERT_TRUE(launcher.startProgram(QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("echo ok > \"$0\""), marker}));
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(marker) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));

    // A missing program, an empty program and an empty target are each reported as false.
    EXPECT_FALSE(launcher.startProgram(box.programFolder() + QStringLiteral("/missing")));
    EXPECT_FALSE(launcher.startProgram(QString()));
    EXPECT_FALSE(launcher.openWithAssociatedProgram(QString()));
}
#endif

TEST(Launcher, AddressesStayAddressesEverythingElseIsALocalFile)
{
    struct Case {
        const char* target;
        const char* url;
    };
    // Targets with a scheme are kept as they are, and an absolute path becomes a file URL.
    const Case cases[] = {
        {"https://www.example.jp/ksrapo", "https://www.example.jp/ksrapo"},
        {"http://example.jp", "http://example.jp"},
        {"mailto:info@example.jp", "mailto:info@example.jp"},
        {"/home/u/デスクトップ/伝票.txt", "file:///home/u/デスクトップ/伝票.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Launcher::urlFor(QString::fromUtf8(c.target)), QUrl(QString::fromUtf8(c.url)));
    }
    // A relative name is taken against the current folder; a drive letter is no scheme.
    EXPECT_EQ(Launcher::urlFor(QStringLiteral("ksrapo.htm")),
              QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("ksrapo.htm"))));
    // "C:" is a single letter before the colon, so it is not taken as a scheme and the target
    // stays a local file.
    EXPECT_TRUE(Launcher::urlFor(QStringLiteral("C:/ksrapo28/ksrapo.htm")).isLocalFile());
}

TEST(Launcher, ProgramInProgramFolder)
{
    test::Sandbox box;
    const QString path = Launcher::programInProgramFolder(QStringLiteral("ksmoru"));
#ifdef Q_OS_WIN
    // The program folder is cleaned before the name is joined, and ".exe" is added only on
    // Windows.
    EXPECT_EQ(path, QDir::cleanPath(box.programFolder()) + QStringLiteral("/ksmoru.exe"));
#else
    EXPECT_EQ(path, QDir::cleanPath(box.programFolder()) + QStringLiteral("/ksmoru"));
#endif
}

} // namespace
