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

using namespace ksrapo;

namespace {

struct DataRootLockTest : ::testing::Test {
    test::Sandbox box;
    QString folder = QDir(box.root()).filePath(QStringLiteral("ラポタ_Data/ファイル_Data"));
    QString lockPath = DataRootLock::pathFor(folder);
    DataRootLockTest() { QDir().mkpath(folder); }

    void plantLock(const QString& host, qint64 pid, qint64 ageMs)
    {
        ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent(
                                                 {host, pid, QDateTime::currentMSecsSinceEpoch() - ageMs})));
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
    const struct {
        const char* what;
        QString host;
        qint64 pid;
        qint64 ageMs;
        bool takenOver;
    } cases[] = {
        {"dead holder here, 31 s", here, dead, 31'000, true},
        {"dead holder here, 29 s", here, dead, 29'000, false},
        {"living holder here, 100 s", here, alive, 100'000, false},
        {"other host, 100 s", QStringLiteral("other-pc"), dead, 100'000, false},
        {"other host, 121 s", QStringLiteral("other-pc"), alive, 121'000, true},
        {"living holder here, 121 s", here, alive, 121'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plantLock(c.host, c.pid, c.ageMs);
        {
            DataRootLock lock(folder, 100);
            EXPECT_EQ(lock.held(), c.takenOver);
        }
        QFile::remove(lockPath);
        EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    }
    // A lock without readable content is judged by its age alone.
    ASSERT_TRUE(test::writeAll(lockPath, QByteArray()));
    EXPECT_TRUE(DataRootLock(folder, 50).busy());
}

TEST_F(DataRootLockTest, AFolderWithoutRoomForTheLockDoesNotCountAsBusy)
{
    DataRootLock lock(QDir(box.root()).filePath(QStringLiteral("missing/ファイル_Data")), 100);
    EXPECT_EQ(lock.status(), DataRootLock::Status::Unavailable);
    EXPECT_FALSE(lock.busy());
}

} // namespace
