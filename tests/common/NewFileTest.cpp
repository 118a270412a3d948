// A file written only when its name is free: never over an existing file, not even when
// several writers race for one name.
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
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

TEST(NewFile, OfWritersRacingForOneNameExactlyOneWins)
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

} // namespace
