// The writers and the removal of interrupted writes among files that are not what they seem:
// symbolic links in place of a target, and files and folders of the user, of another PC or
// of a write still going on that look like the writers' temporary files.
#include "common/FullWidth.h"
#include "common/TextFile.h"
#include "support/LockHolder.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include <sys/time.h>

using namespace ksrapo;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

using ksrapo::test::ageBy;
using ksrapo::test::namesIn;

namespace {

// ---- No write through a symbolic link ---------------------------------------------------------

enum class Writer { Single, Lines, BatchAmongOthers, NewFile };

struct LinkCase {
    const char* name;
    Writer writer;
    bool dangling;  // the link points to a file that does not exist
};

TEST(HostileFiles, AWriterNeverWritesThroughASymbolicLink)
{
    const LinkCase cases[] = {
        {"single file", Writer::Single, false},
        {"single file, dangling link", Writer::Single, true},
        {"code page 932 lines", Writer::Lines, false},
        {"batch with other files", Writer::BatchAmongOthers, false},
        {"new file", Writer::NewFile, false},
        {"new file, dangling link", Writer::NewFile, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        QTemporaryDir folder;
        const QString target = outside.filePath(QStringLiteral("elsewhere"));
        if (!c.dangling) {
            ASSERT_TRUE(writeAll(target, "somebody else's file\n"));
        }
        const QString link = folder.filePath(QStringLiteral("240115_00000012_山田商店"));
        ASSERT_TRUE(QFile::link(target, link));

        QString error;
        switch (c.writer) {
        case Writer::Single: error = writeFileAtomically(link, "slip\r\n"); break;
        case Writer::Lines: error = writeCp932Lines(link, {QStringLiteral("slip")}).error; break;
        case Writer::BatchAmongOthers: {
            const QString other = folder.filePath(QStringLiteral("other"));
            const QStringList errors =
                writeFilesAtomically({{other, "first\r\n"}, {link, "slip\r\n"}, {folder.filePath("third"), "third\r\n"}});
            ASSERT_EQ(errors.size(), 3);
            EXPECT_EQ(errors.at(0), QString());
            EXPECT_EQ(errors.at(2), QString());
            EXPECT_EQ(readAll(other), QByteArray("first\r\n"));
            error = errors.at(1);
            break;
        }
        case Writer::NewFile: {
            const NewFileResult made = writeNewFileAtomically(link, "slip\r\n");
            EXPECT_FALSE(made.ok);
            EXPECT_TRUE(made.exists);  // the name is taken, by the link
            break;
        }
        }
        if (c.writer != Writer::NewFile) {
            EXPECT_TRUE(error.contains(QStringLiteral("シンボリックリンクには書き込みません"))) << error.toStdString();
            EXPECT_TRUE(error.contains(link)) << error.toStdString();
        }
        // The link is still the link, what it points to is untouched (or still missing), and
        // nothing was left behind in either folder.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        if (c.dangling) {
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            EXPECT_EQ(readAll(target), QByteArray("somebody else's file\n"));
        }
        EXPECT_EQ(namesIn(outside.path()), c.dangling ? QStringList() : QStringList{QStringLiteral("elsewhere")});
        for (const QString& name : namesIn(folder.path()))
            EXPECT_FALSE(name.startsWith(QLatin1String(".ksrapo-"))) << name.toStdString();
    }
}

// ---- The removal of interrupted writes ------------------------------------------------------------

TEST(HostileFiles, TheRemovalTakesOnlyThisPcsOwnOldTemporaryFiles)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const auto path = [&](const QString& name) { return folder.filePath(name); };
    const QString ownOld = ownTemporaryFileName();
    ASSERT_TRUE(ownOld.startsWith(QLatin1String(".ksrapo-")) && ownOld.endsWith(QLatin1String(".tmp")));
    ASSERT_NE(ownOld, ownTemporaryFileName());  // a random part of its own each time

    // Another PC's name in the same form: the host part differs.
    const QString tail = ownOld.right(13 + 4);  // the random part and ".tmp"
    const QString otherPc = QStringLiteral(".ksrapo-") + QStringLiteral("anderer-rechner") + QLatin1Char('-') + tail;
    const QString ownFresh = ownTemporaryFileName();
    const QString ownHeld = ownTemporaryFileName();
    const QString ownFolder = ownTemporaryFileName();
    const QString ownLink = ownTemporaryFileName();
    const QString ownFifo = ownTemporaryFileName();
    const QString almostOwn = ownOld.left(ownOld.size() - 4) + QStringLiteral("x.tmp");  // one character more

    const qint64 twoHours = 2 * 3600;
    struct Entry {
        QString name;
        bool removed;
    };
    const QList<Entry> entries = {
        {ownOld, true},
        {QStringLiteral(".ksrapo-notes.tmp"), false},       // the user's own, named alike
        {QStringLiteral("ksrapo-notes.tmp"), false},
        {QStringLiteral(".ksrapo-project.tmp"), false},     // a folder of the user's (below)
        {otherPc, false},                                   // a write of another PC on a share
        {ownFresh, false},                                  // changed ten minutes ago
        {ownHeld, false},                                   // a write of another copy, still going on
        {ownFolder, false},                                 // a folder is never taken
        {ownLink, false},                                   // a link is never taken, nor its target
        {ownFifo, false},
        {almostOwn, false},
    };
    for (const Entry& e : entries) {
        const QString p = path(e.name);
        if (e.name == QLatin1String(".ksrapo-project.tmp") || e.name == ownFolder) {
            ASSERT_TRUE(QDir().mkpath(p + QStringLiteral("/src")));
            ASSERT_TRUE(writeAll(p + QStringLiteral("/src/main.cpp"), "int main() {}\n"));
        } else if (e.name == ownLink) {
            const QString target = outside.filePath(QStringLiteral("kept"));
            ASSERT_TRUE(writeAll(target, "kept"));
            ASSERT_TRUE(ageBy(target, twoHours));
            ASSERT_TRUE(QFile::link(target, p));
        } else if (e.name == ownFifo) {
            ASSERT_TRUE(test::makeFifo(p));
        } else {
            ASSERT_TRUE(writeAll(p, "half a file"));
        }
        ASSERT_TRUE(ageBy(p, e.name == ownFresh ? 600 : twoHours));
    }
    std::optional<test::LockHolder> holder(std::in_place, path(ownHeld));
    ASSERT_TRUE(holder->holding());

    bool finished = false;
    int removed = 0;
    // A FIFO of the name is never opened (it would hang the start).
    ASSERT_TRUE(test::finishesWithin([&] {
        removed = removeStaleTemporaries(folder.path());
        finished = true;
    }, {path(ownFifo)}));
    ASSERT_TRUE(finished);
    EXPECT_EQ(removed, 1);
    for (const Entry& e : entries) {
        const QFileInfo info(path(e.name));
        EXPECT_EQ(!info.exists() && !info.isSymLink(), e.removed) << e.name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".ksrapo-project.tmp/src/main.cpp"))));
    EXPECT_EQ(readAll(outside.filePath(QStringLiteral("kept"))), QByteArray("kept"));

    // Once the other copy's write has ended, and an hour has passed, its file goes as well.
    holder.reset();
    EXPECT_EQ(removeStaleTemporaries(folder.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(path(ownHeld)));
}

// ---- Slip file names --------------------------------------------------------------------------------

TEST(HostileFiles, SlipFileNamesDropControlCharacters)
{
    struct Case {
        const char* name;
        QString customer;
        QString date;
        QString expected;
    };
    const Case cases[] = {
        {"tab", QStringLiteral("山田\t商店"), QStringLiteral("2024/01/15"), QStringLiteral("240115_00000012_山田商店")},
        {"bell and escape", QStringLiteral("\a山田\x1b[31m商店"), QStringLiteral("2024/01/15"),
         QStringLiteral("240115_00000012_山田[31m商店")},
        {"delete and a C1 code", QStringLiteral("山田\x7f商店\u0085"), QStringLiteral("2024/01/15"),
         QStringLiteral("240115_00000012_山田商店")},
        {"only control characters", QStringLiteral("\t\r\n"), QStringLiteral("2024/01/15"),
         QStringLiteral("240115_00000012_-")},
        // The number stays at its place when the date text holds one.
        {"control in the date", QStringLiteral("山田商店"), QStringLiteral("24\t0115"), QStringLiteral("240115_00000012_山田商店")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slipFileName(c.date, QStringLiteral("00000012"), c.customer), c.expected);
    }
    // The exports and numbering use the same customer part.
    EXPECT_EQ(safeCustomerName(QStringLiteral("A/B\t商店")), QStringLiteral("Ａ／Ｂ商店"));
}

} // namespace
