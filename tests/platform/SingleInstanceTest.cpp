#include "platform/ChannelName.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

const QString kCaption = QStringLiteral("ラポタ[Kobaluアプリ]");

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstEnds)
{
    test::Sandbox box;
    const QString data = box.dataFolder();
    {
        SingleInstance first(data, kCaption);
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(QFileInfo::exists(data + u'/' + SingleInstance::lockFileName()));
        EXPECT_NE(first.server(), nullptr);
        EXPECT_TRUE(SingleInstance::isRunning(kCaption));

        SingleInstance second(data, kCaption);
        EXPECT_FALSE(second.acquire());
        EXPECT_EQ(second.server(), nullptr);
    }
    EXPECT_FALSE(SingleInstance::isRunning(kCaption, 200));
    SingleInstance again(data, kCaption);
    EXPECT_TRUE(again.acquire());
}

TEST(SingleInstance, LockAloneRefusesACopyThatMissedTheChannel)
{
    test::Sandbox box;
    const QString data = box.dataFolder();
    SingleInstance first(data, kCaption);
    ASSERT_TRUE(first.acquire());
    // As if the second copy started before the first was listening, an hour after the first
    // started: a running copy's lock never grows stale by age.
    first.server()->close();
    QFile lock(data + u'/' + SingleInstance::lockFileName());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lock.close();
    ASSERT_FALSE(SingleInstance::isRunning(kCaption, 200));
    SingleInstance second(data, kCaption);
    EXPECT_FALSE(second.acquire());
}

TEST(SingleInstance, LeftoversOfACopyThatDiedAreTakenOver)
{
    test::Sandbox box;
    const QString data = box.dataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    // A lock file naming a process that no longer runs (a child that has ended) …
    QProcess child;
    child.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(child.waitForStarted(5000));
    const qint64 deadPid = child.processId();
    ASSERT_TRUE(child.waitForFinished(5000));
    // The layout QLockFile writes: process id, program name, host name, machine id, boot id.
    const QByteArray content = QByteArray::number(deadPid) + "\nksrapo\n" + QSysInfo::machineHostName().toUtf8()
        + "\n" + QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n";
    ASSERT_TRUE(test::writeAll(data + u'/' + SingleInstance::lockFileName(), content));
    // … and something left at the channel's socket path that nobody listens on.
    const QString name = localChannelName(kCaption);
    ASSERT_TRUE(test::writeAll(name, QByteArray()));
    ASSERT_FALSE(SingleInstance::isRunning(kCaption, 200));

    SingleInstance instance(data, kCaption);
    EXPECT_TRUE(instance.acquire());
    EXPECT_NE(instance.server(), nullptr);
    EXPECT_TRUE(SingleInstance::isRunning(kCaption));
}

TEST(SingleInstance, AnUnwritableDataFolderStillRunsOnTheChannel)
{
    test::Sandbox box;
    // A file where the data folder should be: the folder cannot be created.
    ASSERT_TRUE(test::writeAll(box.dataFolder(), "not a folder"));
    SingleInstance first(box.dataFolder(), kCaption);
    EXPECT_TRUE(first.acquire());
    SingleInstance second(box.dataFolder(), kCaption);
    EXPECT_FALSE(second.acquire());
}

TEST(SingleInstance, ChannelNameDependsOnCaptionAndRedirectedAppData)
{
    QString inBox1, inBox2;
    {
        test::Sandbox box;
        inBox1 = localChannelName(kCaption);
        EXPECT_EQ(localChannelName(kCaption), inBox1);
        EXPECT_NE(localChannelName(kCaption + QStringLiteral(" -合計請求書")), inBox1);
    }
    {
        test::Sandbox box;
        inBox2 = localChannelName(kCaption);
    }
    EXPECT_NE(inBox1, inBox2);
    // A Unix socket path must stay short.
    EXPECT_LT(inBox1.toLocal8Bit().size(), 100);
}

} // namespace
