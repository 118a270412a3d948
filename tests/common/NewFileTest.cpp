// A file written only when its name is free: never over an existing file, not even when
// several writers race for one name.
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace ksrapo;

namespace {

TEST(NewFile, IsWrittenWholeOnlyWhenTheNameIsFree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("控え.pdf"));
    const NewFileResult first = writeNewFileAtomically(path, "first");
    EXPECT_TRUE(first.ok);
    EXPECT_FALSE(first.exists);
    const NewFileResult second = writeNewFileAtomically(path, "second");
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.exists);
    EXPECT_TRUE(second.error.isEmpty());
    EXPECT_EQ(test::readAll(path), QByteArray("first"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("控え.pdf")});

    const NewFileResult missing = writeNewFileAtomically(dir.filePath(QStringLiteral("no/such.pdf")), "x");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(missing.error.isEmpty());
}

// Writers racing for one name: exactly one writes it, the others learn that it exists.
void expectOneWinnerOfARace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("race.pdf"));
    constexpr int kWriters = 8;
    std::vector<NewFileResult> results(kWriters);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] { results[size_t(i)] = writeNewFileAtomically(path, QByteArray(4096, char('a' + i))); });
    for (std::thread& t : threads)
        t.join();
    int winner = -1;
    for (int i = 0; i < kWriters; ++i) {
        if (results[size_t(i)].ok) {
            EXPECT_EQ(winner, -1) << "two writers won";
            winner = i;
        } else {
            EXPECT_TRUE(results[size_t(i)].exists) << results[size_t(i)].error.toStdString();
        }
    }
    ASSERT_GE(winner, 0);
    EXPECT_EQ(test::readAll(path), QByteArray(4096, char('a' + winner)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(NewFile, OfWritersRacingForOneNameExactlyOneWins)
{
    expectOneWinnerOfARace();
}

// A complete file given a name that is taken stays where it is, and the file of that name
// stays as it was; a free name it takes.
void expectRenameNeverReplaces()
{
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral(".ksrapo-mine.tmp"));
    const QString taken = dir.filePath(QStringLiteral("ksrapo-data.lock"));
    const QString free = dir.filePath(QStringLiteral("控え.pdf"));
    ASSERT_TRUE(test::writeAll(mine, "mine"));
    ASSERT_TRUE(test::writeAll(taken, "theirs"));
    const NewFileResult refused = renameWithoutReplacing(mine, taken);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.exists);
    EXPECT_TRUE(refused.error.isEmpty()) << refused.error.toStdString();
    EXPECT_EQ(test::readAll(taken), QByteArray("theirs"));
    EXPECT_EQ(test::readAll(mine), QByteArray("mine"));

    const NewFileResult moved = renameWithoutReplacing(mine, free);
    EXPECT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_EQ(test::readAll(free), QByteArray("mine"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("ksrapo-data.lock"), QStringLiteral("控え.pdf")}));
}

TEST(NewFile, ARenameThatNeverReplacesLeavesATakenNameAsItWas)
{
    expectRenameNeverReplaces();
}

// The same on network shares, in a child process of this test program with the file system
// library of the tests preloaded: shares without hard links and without the no-replace
// rename fall back on an exclusive create; a share without even that refuses the file with a
// message naming the folder, and leaves nothing behind.
TEST(NewFile, OnSharesWithoutHardLinksNoNameIsEverTakenTwice)
{
    if (qEnvironmentVariableIsSet("KSRAPO_SHARE_CHILD")) {
        // The library is in place: a hard link fails as the share says.
        QTemporaryDir dir;
        ASSERT_TRUE(test::writeAll(dir.filePath(QStringLiteral("a")), "a"));
        errno = 0;
        ASSERT_NE(::link(QFile::encodeName(dir.filePath(QStringLiteral("a"))).constData(),
                         QFile::encodeName(dir.filePath(QStringLiteral("b"))).constData()),
                  0);
        ASSERT_TRUE(errno == EPERM || errno == EOPNOTSUPP) << errno;
        if (qEnvironmentVariableIsEmpty("KSRAPO_SHIM_EXCL")) {
            expectRenameNeverReplaces();
            for (int round = 0; round < 20; ++round)
                expectOneWinnerOfARace();
            return;
        }
        const QString path = dir.filePath(QStringLiteral("ksrapo-data.lock"));
        const NewFileResult refused = writeNewFileAtomically(path, "lock");
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.exists);
        EXPECT_TRUE(refused.error.contains(dir.path())) << refused.error.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a")});
        return;
    }
    const struct {
        const char* link;
        const char* exclusive;
    } shares[] = {{"EPERM", ""}, {"EOPNOTSUPP", ""}, {"EPERM", "EOPNOTSUPP"}};
    for (const auto& share : shares) {
        SCOPED_TRACE(std::string(share.link) + " " + share.exclusive);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KSRAPO_SHARE_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KSRAPO_FSSHIM));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("KSRAPO_SHIM_LINK"), QString::fromLatin1(share.link));
        env.insert(QStringLiteral("KSRAPO_SHIM_RENAMEAT2"), QStringLiteral("EINVAL"));
        env.insert(QStringLiteral("KSRAPO_SHIM_EXCL"), QString::fromLatin1(share.exclusive));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=NewFile.OnSharesWithoutHardLinksNoNameIsEverTakenTwice")});
        ASSERT_TRUE(child.waitForFinished(120'000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
}

} // namespace
