#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/ChannelName.h"
#include "platform/CompanionChannel.h"
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "shell/Form1.h"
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

QStringList threeDigitNames()
{
    QStringList names;
    for (int n = 0; n < 1000; ++n)
        names << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    return names;
}

QStringList registerListing(const QString& dataRoot)
{
    return QDir(productRegisterFolder(dataRoot)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(Startup, FirstStartCreatesTheFoldersAndTheEmptyRegisterOnce)
{
    Sandbox box;
    StartupContext ctx;
    ctx.setToday(QDate(2026, 3, 1));
    int defaultLayout = 0;
    StartupSteps steps;
    steps.selectDefaultLayout = [&](StartupContext&) { ++defaultLayout; };
    steps.readSettings = [&](StartupContext&, const QString&) { ADD_FAILURE() << "no settings file to read"; };
    ctx.run(steps);

    const QString drive = QDir::cleanPath(box.driveRoot());
    EXPECT_TRUE(QFileInfo(box.dataFolder()).isDir());
    EXPECT_EQ(ctx.dataFolder, QDir::cleanPath(box.dataFolder()));
    EXPECT_EQ(ctx.dataRoot, drive);
    EXPECT_TRUE(QFileInfo(drive + QStringLiteral("/ラポタ_Data/ファイル_Data")).isDir());
    EXPECT_TRUE(ctx.registerCreated);
    EXPECT_EQ(registerListing(drive), threeDigitNames());
    for (const char* name : {"000", "537", "999"})
        EXPECT_EQ(readAll(drive + QStringLiteral("/ラポタ_Data/登録商品_Data/") + QLatin1String(name)),
                  QByteArray("\r\n\r\n\r\n\r\n\r\n"))
            << name;
    EXPECT_FALSE(QFileInfo::exists(drive + QStringLiteral("/ラポタ_Data/商品_Data")));

    EXPECT_EQ(ctx.slipTitles, fixedSlipTitles());
    EXPECT_EQ(defaultLayout, 1);
    EXPECT_EQ(ctx.settingsPath, QDir::cleanPath(box.dataFolder()) + QStringLiteral("/rapo7.ini"));
    EXPECT_EQ(ctx.versionLabel, QStringLiteral("Ver. 28.00     "));
    EXPECT_EQ(ctx.textDay, QStringLiteral("2026/03/01"));
    EXPECT_EQ(ctx.slipZei[0], QStringLiteral("10"));
    EXPECT_EQ(ctx.slipZei[1], QStringLiteral("8"));
    EXPECT_EQ(ctx.ecoLineColour, 0x606060);
    EXPECT_EQ(ctx.expectedGiftTotal, 0);
    EXPECT_TRUE(ctx.carryOver.previousFolder.isEmpty());

    // A second start does not make the register again: the check only puts back the product
    // that went missing and leaves the others as they are.
    const QString reg = productRegisterFolder(drive);
    ASSERT_TRUE(QFile::remove(reg + QStringLiteral("/500")));
    ASSERT_TRUE(writeAll(reg + QStringLiteral("/123"), "x"));
    StartupContext again;
    again.run();
    EXPECT_FALSE(again.registerCreated);
    EXPECT_EQ(again.registerPrepared.created, 1);
    EXPECT_EQ(registerListing(drive), threeDigitNames());
    EXPECT_EQ(readAll(reg + QStringLiteral("/500")), QByteArray("\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(readAll(reg + QStringLiteral("/123")), QByteArray("x"));
}

TEST(Startup, KspathMovesTheSlipFoldersToTheNamedFolder)
{
    Sandbox box;
    const QString slips = box.root() + QStringLiteral("/ForSlips");
    ASSERT_TRUE(QDir().mkpath(slips));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("kspath.txt"), (slips + QStringLiteral("/\r\n")).toUtf8()));
    StartupContext ctx;
    ctx.run();
    EXPECT_EQ(ctx.dataRoot, slips);
    EXPECT_EQ(registerListing(slips).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(box.driveRoot() + QStringLiteral("ラポタ_Data")));
}

TEST(Startup, SlipTitleFileMovesFromTheDriveRootAndExtendsTheList)
{
    Sandbox box;
    // 見積書, an empty line, 納品書（控）, a line of one blank — in code page 932.
    const QByteArray bytes = encodeCp932(QStringLiteral("見積書\r\n\r\n納品書（控）\r\n \r\n"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("伝票名.txt"), bytes));
    ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/伝票名.txt"), encodeCp932(QStringLiteral("古い題\r\n"))));

    StartupContext ctx;
    ctx.run();
    EXPECT_FALSE(QFileInfo::exists(box.driveRoot() + QStringLiteral("伝票名.txt")));
    EXPECT_EQ(readAll(box.programFolder() + QStringLiteral("/伝票名.txt")), bytes);
    const QStringList extra = {QStringLiteral("見積書"), QStringLiteral("納品書（控）"), QStringLiteral(" ")};
    EXPECT_EQ(ctx.slipTitles, fixedSlipTitles() + extra);

    // The next start reads the moved file again and finds nothing left to move.
    StartupContext again;
    again.run();
    EXPECT_EQ(again.slipTitles, ctx.slipTitles);

    // Reading stops at a line that is not code page 932.
    ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/伝票名.txt"),
                         encodeCp932(QStringLiteral("見積書\r\n")) + QByteArray("\x81\x20\xff\r\n") +
                             encodeCp932(QStringLiteral("納品書（控）\r\n"))));
    EXPECT_EQ(slipTitleList(box.programFolder()), fixedSlipTitles() + QStringList(QStringLiteral("見積書")));

    // A program that lies in the drive root itself has nothing to move: the file stays.
    const QByteArray own = encodeCp932(QStringLiteral("見積書\r\n"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("伝票名.txt"), own));
    moveSlipTitleFile(box.driveRoot(), box.driveRoot());
    moveSlipTitleFile(box.driveRoot(), box.driveRoot() + QStringLiteral("./"));
    EXPECT_EQ(readAll(box.driveRoot() + QStringLiteral("伝票名.txt")), own);
}

TEST(Startup, SettingsFileInTheProgramFolderWins)
{
    struct Case {
        const char* name;
        bool inProgram;
        bool inData;
        bool programHasFolder;  // a folder named rapo7.ini in the program folder
        bool expectProgram;
    };
    const Case cases[] = {
        {"neither", false, false, false, false},
        {"data folder only", false, true, false, false},
        {"program folder only", true, false, false, true},
        {"both", true, true, false, true},
        {"a folder of that name", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        if (c.inProgram) {
            ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/rapo7.ini"), "p"));
        }
        if (c.inData) {
            ASSERT_TRUE(writeAll(box.dataFolder() + QStringLiteral("/rapo7.ini"), "d"));
        }
        if (c.programHasFolder) {
            ASSERT_TRUE(QDir().mkpath(box.programFolder() + QStringLiteral("/rapo7.ini")));
        }
        const QString expected = QDir::cleanPath(c.expectProgram ? box.programFolder() : box.dataFolder())
            + QStringLiteral("/rapo7.ini");
        EXPECT_EQ(chooseSettingsPath(programFolder(), dataFolderPath()), expected);
    }

    // Start-up reads the program folder's file and later writes the same one.
    Sandbox box;
    ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/rapo7.ini"), "p"));
    ASSERT_TRUE(writeAll(box.dataFolder() + QStringLiteral("/rapo7.ini"), "d"));
    QStringList used;
    StartupSteps steps;
    steps.readSettings = [&](StartupContext&, const QString& path) { used << path; };
    steps.selectDefaultLayout = [&](StartupContext&) { used << QStringLiteral("default layout"); };
    ShutdownSteps shut;
    shut.writeSettings = [&](StartupContext&, const QString& path) { used << path; };
    StartupContext ctx;
    ctx.run(steps);
    ctx.shutdown(shut);
    const QString inProgram = QDir::cleanPath(box.programFolder()) + QStringLiteral("/rapo7.ini");
    EXPECT_EQ(used, (QStringList{inProgram, inProgram}));
}

// The steps of the window and the features are called in the order of start-up, each only when its
// condition holds; the settings carried over from the previous version are read.
TEST(Startup, StepsRunInOrderAndOnlyWhenTheirConditionHolds)
{
    Sandbox box("ksrapo28");
    ASSERT_TRUE(writeAll(box.appData() + QStringLiteral("/ksrapo27/rapo7.ini"), "old"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("rapolbl.txt"), "labels"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("rapofont.txt"), ""));
    ASSERT_TRUE(QDir().mkpath(box.driveRoot() + QStringLiteral("ラポタ_Data/商品_Data")));

    QStringList order;
    const auto step = [&](const char* name) {
        return [&order, name](StartupContext&) { order << QLatin1String(name); };
    };
    const auto fileStep = [&](const char* name) {
        return [&order, name](StartupContext&, const QString& path) {
            order << QLatin1String(name) + u':' + QFileInfo(path).fileName();
        };
    };
    StartupSteps steps;
    steps.installMessageHook = [&](StartupContext& ctx) {
        // The hook goes in before any folder is looked for.
        order << (ctx.dataFolder.isEmpty() ? QStringLiteral("hook") : QStringLiteral("hook too late"));
    };
    steps.applyDateAndRates = [&](StartupContext& ctx) {
        order << QStringLiteral("date ") + ctx.textDay + u' ' + ctx.slipZei[0] + u'/' + ctx.slipZei[1];
    };
    steps.preparePanelsAndLists = step("panels");
    // The lists see the register once it was made, the legacy folder adopted and checked.
    steps.pointFileLists = [&](StartupContext& ctx) {
        order << QStringLiteral("lists %1").arg(registerListing(ctx.dataRoot).size());
        if (QFileInfo(ctx.dataRoot + QStringLiteral("/ラポタ_Data/商品_Old")).isDir())
            order << QStringLiteral("adopted");
    };
    steps.fillSlipTitles = [&](StartupContext& ctx) { order << QStringLiteral("titles %1").arg(ctx.slipTitles.size()); };
    steps.applyRuledLineColour = step("ruled");
    steps.fillChoiceLists = step("choices");
    steps.readSettings = fileStep("settings");
    steps.selectDefaultLayout = step("default layout");
    steps.refreshProductLists = step("refresh");
    steps.showVersion = [&](StartupContext& ctx) { order << ctx.versionLabel; };
    steps.applyLabelFile = fileStep("labels");
    steps.applyFontMarker = fileStep("fonts");
    steps.placeSlipPage = step("scroll");
    steps.importAddressBookData = step("kapp5");
    steps.importGiftOrder = [&](StartupContext& ctx) {
        order << QStringLiteral("Kovrel");
        ctx.expectedGiftTotal = 12345;
    };

    StartupContext ctx({QStringLiteral("kapp5")});
    ctx.setToday(QDate(2026, 12, 31));
    ctx.expectedGiftTotal = 99;
    ctx.run(steps);
    const QStringList expected = {
        QStringLiteral("hook"), QStringLiteral("date 2026/12/31 10/8"), QStringLiteral("panels"),
        QStringLiteral("lists 1000"), QStringLiteral("adopted"), QStringLiteral("titles 5"), QStringLiteral("ruled"),
        QStringLiteral("choices"), QStringLiteral("settings:rapo7.ini"), QStringLiteral("refresh"),
        QStringLiteral("Ver. 28.00     "), QStringLiteral("labels:rapolbl.txt"), QStringLiteral("fonts:rapofont.txt"),
        QStringLiteral("scroll"), QStringLiteral("kapp5"),
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ctx.carryOver.copied, QStringList{QStringLiteral("rapo7.ini")});
    EXPECT_EQ(ctx.expectedGiftTotal, 0);
    EXPECT_EQ(ctx.companionToken, CompanionToken::AddressBook);

    EXPECT_FALSE(QFileInfo::exists(box.driveRoot() + QStringLiteral("ラポタ_Data/商品_Data")));

    // Next start: no legacy folder, a product missing, started by the gift-order program.
    ASSERT_TRUE(QDir(box.driveRoot() + QStringLiteral("ラポタ_Data/商品_Old")).removeRecursively());
    ASSERT_TRUE(QFile::remove(productRegisterFolder(box.driveRoot()) + QStringLiteral("/042")));
    order.clear();
    StartupContext gift({QStringLiteral("Kovrel")});
    gift.run(steps);
    EXPECT_FALSE(order.contains(QStringLiteral("adopted")));
    EXPECT_TRUE(order.contains(QStringLiteral("lists 1000")));
    EXPECT_EQ(gift.registerPrepared.created, 1);
    EXPECT_FALSE(order.contains(QStringLiteral("kapp5")));
    EXPECT_EQ(order.last(), QStringLiteral("Kovrel"));
    EXPECT_EQ(gift.expectedGiftTotal, 12345);

    // Shutdown: the hook comes off, then the settings file is written to the chosen path.
    QStringList down;
    ShutdownSteps shut;
    shut.removeMessageHook = [&](StartupContext&) { down << QStringLiteral("unhook"); };
    shut.writeSettings = [&](StartupContext&, const QString& path) { down << path; };
    gift.shutdown(shut);
    EXPECT_EQ(down, (QStringList{QStringLiteral("unhook"), gift.settingsPath}));
}

TEST(Startup, TodayAndTheSetRatesGoIntoTheSlip)
{
    Sandbox box;
    SlipDocument slip;
    slip.setText(SlipField::TextdZei, 0, QStringLiteral("12"));
    slip.setText(SlipField::TextDay, QStringLiteral("2020/01/01"));
    StartupContext ctx({}, &slip);
    ctx.setToday(QDate(2027, 4, 5));
    QString seen;
    StartupSteps steps;
    steps.applyDateAndRates = [&](StartupContext& c) {
        seen = c.slip->text(SlipField::TextDay) + u' ' + c.slip->slipZei(0) + u'/' + c.slip->slipZei(1);
    };
    ctx.run(steps);
    EXPECT_EQ(seen, QStringLiteral("2027/04/05 12/8"));
    EXPECT_EQ(ctx.slipZei[0], QStringLiteral("12"));
    EXPECT_FALSE(slip.loadingSlip());
}

TEST(Startup, CompanionTokenMustBeTheWholeCommandLine)
{
    struct Case {
        QStringList args;
        CompanionToken token;
    };
    const Case cases[] = {
        {{}, CompanionToken::None},
        {{QStringLiteral("kapp5")}, CompanionToken::AddressBook},
        {{QStringLiteral("Kovrel")}, CompanionToken::GiftOrder},
        {{QStringLiteral("kapp5"), QStringLiteral("add5.sys")}, CompanionToken::None},
        {{QStringLiteral("kapp5 ")}, CompanionToken::None},
        {{QStringLiteral("KAPP5")}, CompanionToken::None},
        {{QStringLiteral("kovrel")}, CompanionToken::None},
        {{QStringLiteral("")}, CompanionToken::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        EXPECT_EQ(companionTokenFrom(c.args), c.token);
    }
}

TEST(Startup, MainWindowShowsCaptionAndVersionBand)
{
    Sandbox box;
    StartupContext ctx;
    Form1 form(ctx);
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
        Form1 form(ctx);
        form.runStartup();
        form.settings().compliance().setArchiveFolder(archive);
        form.shutDown();
    }
    // Left two minutes ago by a write that was cut off.
    const auto stale = [](const QString& path, bool folder) {
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(path));
            ASSERT_TRUE(writeAll(path + QStringLiteral("/000"), "\r\n"));
        } else {
            ASSERT_TRUE(writeAll(path, "%PDF-1.4 cut"));
        }
        const time_t old = time_t(QDateTime::currentDateTime().addSecs(-120).toSecsSinceEpoch());
        const struct timeval times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    };
    const QStringList old = {reg + QStringLiteral("/.ksrapo-a1.tmp"), slipFilesFolder(drive) + QStringLiteral("/.ksrapo-b2.tmp"),
                             box.dataFolder() + QStringLiteral("/.ksrapo-c3.tmp"), archive + QStringLiteral("/.ksrapo-d4.tmp")};
    for (const QString& path : old)
        stale(path, false);
    const QString staging = rapoDataFolder(drive) + QStringLiteral("/.ksrapo-e5.tmp");
    stale(staging, true);
    // A write of another copy going on right now, and a file of the user's that only looks alike.
    const QString fresh = reg + QStringLiteral("/.ksrapo-f6.tmp");
    ASSERT_TRUE(writeAll(fresh, "x"));
    const QString users = archive + QStringLiteral("/ksrapo-g7.tmp");
    stale(users, false);

    StartupContext ctx;
    Form1 form(ctx);
    form.runStartup();
    for (const QString& path : old + QStringList{staging})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(users));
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
    Form1 form(ctx);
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
