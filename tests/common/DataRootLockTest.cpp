// The lock of a shared data root: one holder at a time, nothing left behind, a waiting copy
// that gives up after its wait, and the take-over of a lock whose holder died.
#include "common/DataRootLock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using namespace ksrapo;

namespace {

struct DataRootLockTest : ::testing::Test {
    test::Sandbox box;
    QString folder = QDir(box.root()).filePath(QStringLiteral("ラポタ_Data/ファイル_Data"));
    QString lockPath = DataRootLock::pathFor(folder);
    DataRootLockTest() { QDir().mkpath(folder); }

    // A lock of that holder, written ageMs ago by its clock, the file last changed fileAgeMs ago
    // (by the share's clock; -1: as old as the time written in it).
    void plantLock(const QString& host, qint64 pid, qint64 ageMs, qint64 fileAgeMs = -1)
    {
        ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent(
                                                 {host, pid, QDateTime::currentMSecsSinceEpoch() - ageMs})));
        age(fileAgeMs < 0 ? ageMs : fileAgeMs);
    }
    // Sets the lock file's modification time ageMs in the past (negative: in the future).
    void age(qint64 ageMs, const QString& path = {})
    {
        const QByteArray name = QFile::encodeName(path.isEmpty() ? lockPath : path);
        const qint64 at = QDateTime::currentMSecsSinceEpoch() - ageMs;
        const struct timespec stamp = {time_t(at / 1000), long(at % 1000) * 1000000L};
        const struct timespec times[2] = {stamp, stamp};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    }
    qint64 fileAge() const
    {
        return QDateTime::currentMSecsSinceEpoch() - QFileInfo(lockPath).lastModified().toMSecsSinceEpoch();
    }
    QStringList leftOver() const
    {
        return QDir(QFileInfo(lockPath).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }
    // The id of a process of this host that has ended.
    static qint64 endedProcess()
    {
        QProcess p;
        p.start(QStringLiteral("true"), {});
        p.waitForFinished();
        return p.processId() > 0 ? p.processId() : 999999;
    }
};

TEST_F(DataRootLockTest, OneHolderAtATimeAndNothingLeftBehind)
{
    EXPECT_EQ(lockPath, QDir(box.root()).filePath(QStringLiteral("ラポタ_Data/ksrapo-data.lock")));
    {
        DataRootLock first(folder);
        ASSERT_TRUE(first.held());
        const std::optional<DataRootLock::Owner> owner = DataRootLock::parseOwner(test::readAll(lockPath));
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->host, QSysInfo::machineHostName());
        EXPECT_EQ(owner->pid, QCoreApplication::applicationPid());

        int shown = 0, hidden = 0;
        DataRootLock::setWaitIndicator([&](bool on) { ++(on ? shown : hidden); });
        QElapsedTimer t;
        t.start();
        DataRootLock second(folder, 200);
        DataRootLock::setWaitIndicator({});
        EXPECT_TRUE(second.busy());
        EXPECT_GE(t.elapsed(), 200);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(hidden, 1);
        second.release();  // gives back nothing it does not hold
        EXPECT_TRUE(QFile::exists(lockPath));
    }
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    DataRootLock again(folder, 0);
    EXPECT_TRUE(again.held());
}

// Which locks a waiting copy takes over: a dead holder of this host after 30 s, anyone after
// 2 minutes; never a lock of a living process or of another host before then.
TEST_F(DataRootLockTest, AbandonedLocksAreTakenOverOthersWaitedFor)
{
    const QString here = QSysInfo::machineHostName();
    const qint64 dead = endedProcess();
    const qint64 alive = QCoreApplication::applicationPid();
    const qint64 hour = 60 * 60 * 1000;
    const struct {
        const char* what;
        QString host;
        qint64 pid;
        qint64 ageMs;      // by the time written in it
        qint64 fileAgeMs;  // by the share's clock
        bool takenOver;
    } cases[] = {
        {"dead holder here, 31 s", here, dead, 31'000, 31'000, true},
        {"dead holder here, 29 s", here, dead, 29'000, 29'000, false},
        {"living holder here, 100 s", here, alive, 100'000, 100'000, false},
        {"other host, 100 s", QStringLiteral("other-pc"), dead, 100'000, 100'000, false},
        {"other host, 121 s", QStringLiteral("other-pc"), alive, 121'000, 121'000, true},
        {"living holder here, 121 s", here, alive, 121'000, 121'000, true},
        // Another PC's clock says nothing here: only the share's clock counts.
        {"other host 3 min behind, just taken", QStringLiteral("other-pc"), alive, 180'000, 0, false},
        {"other host an hour ahead, just taken", QStringLiteral("other-pc"), alive, -hour, 0, false},
        {"other host an hour ahead, left 121 s ago", QStringLiteral("other-pc"), alive, -hour, 121'000, true},
        {"other host ten years ahead, left 121 s ago", QStringLiteral("other-pc"), alive, -87'600 * hour, 121'000, true},
        {"other host 3 min behind, 100 s", QStringLiteral("other-pc"), dead, 280'000, 100'000, false},
        // A time of this PC's own in the future is no time: the share's clock counts.
        {"living holder here an hour ahead, 121 s", here, alive, -hour, 121'000, true},
        {"dead holder here an hour ahead, 31 s", here, dead, -hour, 31'000, true},
        {"living holder here an hour ahead, 100 s", here, alive, -hour, 100'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plantLock(c.host, c.pid, c.ageMs, c.fileAgeMs);
        {
            DataRootLock lock(folder, 100);
            EXPECT_EQ(lock.held(), c.takenOver);
        }
        QFile::remove(lockPath);
        EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    }
}

// A lock that names no holder (damaged, empty, still being written) or that cannot be read
// (here a FIFO, which must not make the lock wait for a writer either) counts as held for 2
// minutes of the share's clock, whoever left it; then it is taken over.
TEST_F(DataRootLockTest, ALockWithoutAHolderIsHeldForTwoMinutes)
{
    const auto garbage = [&] { ASSERT_TRUE(test::writeAll(lockPath, "\x01\x02 garbage time=99999999999999")); };
    const auto empty = [&] { ASSERT_TRUE(test::writeAll(lockPath, QByteArray())); };
    const auto fifo = [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0644), 0); };
    const struct {
        const char* what;
        std::function<void()> plant;
        qint64 fileAgeMs;
        bool takenOver;
    } cases[] = {
        {"damaged, just now", garbage, 0, false},
        {"empty, just now", empty, 0, false},
        {"damaged, 60 s", garbage, 60'000, false},
        {"damaged, 115 s", garbage, 115'000, false},
        {"damaged, 125 s", garbage, 125'000, true},
        {"empty, 60 s", empty, 60'000, false},
        {"empty, 125 s", empty, 125'000, true},
        {"unreadable, 60 s", fifo, 60'000, false},
        {"unreadable, 125 s", fifo, 125'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        age(c.fileAgeMs);
        {
            QElapsedTimer t;
            t.start();
            DataRootLock lock(folder, 100);
            EXPECT_EQ(lock.held(), c.takenOver);
            EXPECT_LT(t.elapsed(), 3000);
        }
        QFile::remove(lockPath);
        EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    }
}

// A lock stamped in the share's future (a clock set back, garbage with a time set by hand) has
// no age that can be known. It is not waited for for ever: the first copy that finds it stamps
// it with the share's present, and like any lock it is taken over 2 minutes after that.
TEST_F(DataRootLockTest, ALockStampedInTheFutureIsTakenOverTwoMinutesAfterItWasFound)
{
    for (const QByteArray& content : {QByteArray("garbage"), DataRootLock::ownerContent({QStringLiteral("other-pc"), 1,
                                                                                          QDateTime::currentMSecsSinceEpoch() + 3'600'000})}) {
        SCOPED_TRACE(content.toStdString());
        ASSERT_TRUE(test::writeAll(lockPath, content));
        age(-3'600'000);
        EXPECT_TRUE(DataRootLock(folder, 50).busy());
        EXPECT_GE(fileAge(), -DataRootLock::kFutureToleranceMs);
        EXPECT_LE(fileAge(), 5'000);
        EXPECT_EQ(test::readAll(lockPath), content);
        age(DataRootLock::kAbandonedMs + 5'000);
        EXPECT_TRUE(DataRootLock(folder, 50).held());
        EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    }
}

// A copy that stalled past the take-over of its lock gives back nothing: the lock is then
// another copy's.
TEST_F(DataRootLockTest, ReleasingLeavesTheLockOfACopyThatTookItOver)
{
    DataRootLock stalled(folder);
    ASSERT_TRUE(stalled.held());
    const QByteArray other = DataRootLock::ownerContent({QStringLiteral("other-pc"), 7, QDateTime::currentMSecsSinceEpoch()});
    ASSERT_TRUE(QFile::remove(lockPath));
    ASSERT_TRUE(test::writeAll(lockPath, other));
    stalled.release();
    EXPECT_EQ(test::readAll(lockPath), other);
    EXPECT_TRUE(DataRootLock(folder, 50).busy());
}

// Two copies judge one abandoned lock at once; the winner has taken it over and made its own
// lock by the time the slower copy moves "the abandoned lock" aside. That copy finds a fresh
// lock in its hand and puts it back, and it keeps waiting.
TEST_F(DataRootLockTest, ATakeOverThatMovedAFreshLockAsidePutsItBack)
{
    plantLock(QStringLiteral("other-pc"), 1, 200'000);
    const QByteArray winner = DataRootLock::ownerContent({QStringLiteral("winner-pc"), 2, QDateTime::currentMSecsSinceEpoch()});
    int calls = 0;
    DataRootLock::setTakeOverHook([&] {
        if (calls++ == 0) {
            QFile::remove(lockPath);
            ASSERT_TRUE(test::writeAll(lockPath, winner));
        }
    });
    DataRootLock slower(folder, 200);
    DataRootLock::setTakeOverHook({});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(slower.busy());
    EXPECT_TRUE(slower.message().contains(QStringLiteral("winner-pc"))) << slower.message().toStdString();
    EXPECT_EQ(test::readAll(lockPath), winner);
    EXPECT_EQ(leftOver(), QStringList{DataRootLock::fileName()});
}

// The message of a copy that waited in vain names the holder and since when it holds the lock
// (by the share's clock, in this PC's time), and says what becomes of a lock of a stopped PC.
TEST_F(DataRootLockTest, TheBusyMessageNamesTheHolderAndWhatToDo)
{
    plantLock(QStringLiteral("経理のPC"), 1, 3 * 60 * 60 * 1000, 61'000);  // its clock 3 hours behind
    const QDateTime since = QDateTime::currentDateTime().addMSecs(-61'000);
    DataRootLock lock(folder, 50);
    ASSERT_TRUE(lock.busy());
    const QString text = lock.message();
    EXPECT_TRUE(text.startsWith(DataRootLock::busyText())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("経理のPC"))) << text.toStdString();
    bool sinceShown = false;
    for (int s = -2; s <= 2; ++s)
        sinceShown = sinceShown || text.contains(since.addSecs(s).toString(QStringLiteral("H:mm:ss")));
    EXPECT_TRUE(sinceShown) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2分後に引き継がれます"))) << text.toStdString();
    EXPECT_TRUE(text.contains(lockPath)) << text.toStdString();
}

// A folder where no lock can be made is no reason to write without one: the lock is
// unavailable (not busy), and its message names the lock file and the folder.
TEST_F(DataRootLockTest, AFolderWithoutRoomForTheLockIsUnavailable)
{
    const QString missing = QDir(box.root()).filePath(QStringLiteral("missing/ファイル_Data"));
    DataRootLock lock(missing, 100);
    EXPECT_EQ(lock.status(), DataRootLock::Status::Unavailable);
    EXPECT_FALSE(lock.busy());
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.message().contains(DataRootLock::fileName())) << lock.message().toStdString();
    EXPECT_TRUE(lock.message().contains(QDir(box.root()).filePath(QStringLiteral("missing")))) << lock.message().toStdString();
}

} // namespace
