#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/ChannelName.h"
#include "platform/CompanionChannel.h"
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "startup/Startup.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>
#include <sys/time.h>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::Sandbox;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

namespace {

TEST(Startup, MainWindowShowsCaptionAndVersionBand)
{
    Sandbox box;
    StartupContext ctx;
    test::ProgramWindow form(ctx);
    form.runStartup();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ラポタ[Kobaluアプリ]"));
    EXPECT_EQ(form.versionLabel()->text(), QStringLiteral("Ver. 28.00     "));
    EXPECT_TRUE(form.versionLabel()->alignment() & Qt::AlignRight);
    EXPECT_EQ(form.toolbarStrip()->height(), 1455 / 15);
    // Red sits in the lowest byte of the form colours.
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0x804020), QColor(0x20, 0x40, 0x80));
    const QImage strip = form.toolbarStrip()->grab().toImage();
    const QImage band = form.versionLabel()->grab().toImage();
    EXPECT_EQ(QColor(strip.pixel(2, strip.height() - 2)), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(QColor(band.pixel(1, 1)), QColor(0x40, 0x40, 0x40));
}

TEST(Startup, InterruptedWritesLeaveNothingBehindAfterTheNextStart)
{
    Sandbox box;
    {
        StartupContext first;
        first.run();
    }
    const QString drive = QDir::cleanPath(box.driveRoot());
    const QString reg = productRegisterFolder(drive);
    const QString archive = box.root() + QStringLiteral("/archive");
    ASSERT_TRUE(QDir().mkpath(archive));
    // The folder of the PDF archive, as the settings panel keeps it.
    {
        StartupContext ctx;
        test::ProgramWindow form(ctx);
        form.runStartup();
        form.settings().compliance().setArchiveFolder(archive);
        form.shutDown();
    }
    // Left two hours ago by a write of this PC that was cut off.
    const auto stale = [](const QString& path, bool folder) {
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(path));
            ASSERT_TRUE(writeAll(path + QStringLiteral("/000"), "\r\n"));
        } else {
            ASSERT_TRUE(writeAll(path, "%PDF-1.4 cut"));
        }
        const time_t old = time_t(QDateTime::currentDateTime().addSecs(-7200).toSecsSinceEpoch());
        const struct timeval times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    };
    const auto own = [](const QString& folder) { return folder + QLatin1Char('/') + ownTemporaryFileName(); };
    const QStringList old = {own(reg), own(slipFilesFolder(drive)), own(box.dataFolder()), own(archive),
                             own(box.desktop()), own(rapoDataFolder(drive))};
    for (const QString& path : old)
        stale(path, false);
    // A staging folder is a folder: it stays (it could as well be the user's).
    const QString staging = own(rapoDataFolder(drive));
    stale(staging, true);
    // A write of another copy going on right now, files of the user's that only look alike, and
    // the same in the user's folder elsewhere, which the program never writes into.
    const QString fresh = own(reg);
    ASSERT_TRUE(writeAll(fresh, "x"));
    const QString users = archive + QStringLiteral("/ksrapo-g7.tmp");
    stale(users, false);
    const QString notes = box.desktop() + QStringLiteral("/.ksrapo-notes.tmp");
    stale(notes, false);
    const QString project = box.desktop() + QStringLiteral("/.ksrapo-project.tmp");
    stale(project, true);
    const QString elsewhere = own(box.root());
    stale(elsewhere, false);

    StartupContext ctx;
    test::ProgramWindow form(ctx);
    form.runStartup();
    // Not on the way to the window: the folders are looked through once it shows.
    for (const QString& path : old)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    form.show();
    QCoreApplication::processEvents();
    form.waitForRemovalOfInterruptedWrites();
    for (const QString& path : old)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : {staging, fresh, users, notes, project, elsewhere})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// The real program, started twice with the sandbox folders: the second copy ends at once.
#ifdef KSRAPO_PROGRAM_BINARY
class RunningProgram {
public:
    RunningProgram()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(KSRAPO_PROGRAM_BINARY));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~RunningProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

bool waitUntilRunning(const QProcess& p, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (p.state() != QProcess::Running)
            return false;
        if (SingleInstance::isRunning(mainCaption(), 200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(Startup, SecondRunningCopyEndsAtOnce)
{
    Sandbox box;
    RunningProgram first;
    first.process.start();
    ASSERT_TRUE(first.process.waitForStarted(10000));
    ASSERT_TRUE(waitUntilRunning(first.process, 20000));

    RunningProgram second;
    QElapsedTimer t;
    t.start();
    second.process.start();
    ASSERT_TRUE(second.process.waitForFinished(10000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // A copy killed without its shutdown leaves its lock and socket behind; the next start
    // takes them over instead of refusing to run.
    first.process.kill();
    ASSERT_TRUE(first.process.waitForFinished(10000));
    RunningProgram third;
    third.process.start();
    ASSERT_TRUE(third.process.waitForStarted(10000));
    EXPECT_TRUE(waitUntilRunning(third.process, 20000));
}

// A user who starts the program again while its window lies minimised or hidden sees that
// window come forward: the second copy (the real program) asks this window over the
// single-instance channel, then ends.
TEST(Startup, ASecondCopyBringsTheRunningWindowForward)
{
    Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    StartupContext ctx({}, &doc);
    test::ProgramWindow form(ctx);
    SingleInstance instance(dataFolderPath(), mainCaption());
    ASSERT_TRUE(instance.acquire());
    CompanionChannel channel;
    form.connectCompanionChannel(&channel);
    instance.setConnectionHandler([&channel](QLocalSocket* socket) { channel.serve(socket); });
    form.runStartup();
    form.show();
    QCoreApplication::processEvents();

    auto startSecondCopy = [] {
        RunningProgram second;
        second.process.start();
        // This window serves the channel while the second copy waits for it.
        QElapsedTimer t;
        t.start();
        while (second.process.state() != QProcess::NotRunning && t.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            second.process.waitForFinished(20);
        }
        EXPECT_EQ(second.process.state(), QProcess::NotRunning);
        EXPECT_EQ(second.process.exitCode(), 0);
        QCoreApplication::processEvents();
    };

    form.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.isMinimized());
    startSecondCopy();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());

    form.hide();
    startSecondCopy();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST(Startup, ALockFileThatNamesNoRunningCopyIsTakenOver)
{
    // Empty (a power cut between creating and writing it), unreadable as a lock, or naming a
    // running process that is no copy of the program (this test).
    const QByteArray contents[] = {QByteArray(), QByteArray("\xff\xfe garbage\n"),
                                   QByteArray::number(QCoreApplication::applicationPid()) + "\nksrapo\n"};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        Sandbox box;
        const QString lock = box.dataFolder() + u'/' + SingleInstance::lockFileName();
        ASSERT_TRUE(ksrapo::test::writeAll(lock, content));
        RunningProgram program;
        program.process.start();
        ASSERT_TRUE(program.process.waitForStarted(10000));
        EXPECT_TRUE(waitUntilRunning(program.process, 20000));
        // The lock is the running copy's now.
        EXPECT_TRUE(ksrapo::test::readAll(lock).startsWith(QByteArray::number(program.process.processId()) + '\n'));
    }
}

// A process of the same user floods the channel with connections that never send anything,
// more of them than the program may have open files: the program still listens, and a
// companion's message still gets through.
TEST(Startup, AFloodOfSilentConnectionsLeavesTheChannelWorking)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 4096)
        GTEST_SKIP() << "the flood needs more open files than this process may have";
    const rlim_t savedSoft = own.rlim_cur;
    own.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);

    Sandbox box;
    RunningProgram program;
    // The usual limit of a desktop session.
    program.process.setChildProcessModifier([] {
        const rlimit usual{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &usual);
    });
    program.process.start();
    ASSERT_TRUE(program.process.waitForStarted(10000));
    ASSERT_TRUE(waitUntilRunning(program.process, 20000));

    const QByteArray path = QFile::encodeName(localChannelName(mainCaption()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    std::vector<int> flood;
    QElapsedTimer t;
    t.start();
    while (flood.size() < 1100 && t.elapsed() < 60000) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            flood.push_back(fd);
            continue;
        }
        ::close(fd);
        QThread::usleep(500);  // the queue of the listening socket is full for a moment
    }
    EXPECT_EQ(flood.size(), 1100u);
    EXPECT_EQ(program.process.state(), QProcess::Running);

    // Every connection is still open on this side; the program's own message gets through.
    EXPECT_EQ(CompanionChannel::send(mainCaption(), QStringLiteral("65_0"), 5000), CompanionSend::Handled);
    // The last connections of the flood, silent for a few seconds, are closed by the program.
    QThread::sleep(4);
    char byte = 0;
    EXPECT_EQ(::recv(flood.back(), &byte, 1, MSG_DONTWAIT), 0);
    for (const int fd : flood)
        ::close(fd);
    EXPECT_EQ(CompanionChannel::send(mainCaption(), QStringLiteral("65_0"), 5000), CompanionSend::Handled);

    own.rlim_cur = savedSoft;
    ::setrlimit(RLIMIT_NOFILE, &own);
}

TEST(Startup, ATerminationSignalEndsTheProgramAsClosingDoes)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        Sandbox box;
        const QString settings = box.dataFolder() + QStringLiteral("/rapo7.ini");
        RunningProgram program;
        program.process.start();
        ASSERT_TRUE(program.process.waitForStarted(10000));
        ASSERT_TRUE(waitUntilRunning(program.process, 20000));
        ASSERT_FALSE(QFileInfo::exists(settings));

        ASSERT_EQ(::kill(pid_t(program.process.processId()), signalNumber), 0);
        ASSERT_TRUE(program.process.waitForFinished(20000));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);

        // The settings file of a first run closed at once: the defaults, in 137 lines.
        const TextReadResult written = readCp932Lines(settings);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        ASSERT_EQ(written.lines.size(), 137);
        EXPECT_EQ(written.lines.at(10), QStringLiteral(">納品・領収証"));
        EXPECT_EQ(written.lines.at(99), QStringLiteral("1"));
        EXPECT_EQ(written.lines.at(115), QStringLiteral(" 0"));
        EXPECT_EQ(written.lines.at(126), QStringLiteral("10"));
        // The lock of the single running copy is gone with it.
        EXPECT_FALSE(SingleInstance::isRunning(mainCaption(), 200));
    }
}
#endif

} // namespace
