// The built ksrapo-cli on a data root shared by several PCs, on shares that behave as real
// network shares do: without hard links or the no-replace rename (the file system library
// tests/e2e/fsshim.c is preloaded into the programs), with slow syncs, with clocks of other
// PCs that disagree. Two processes race for one name; none may overwrite the other's slip
// without a word, and a share that offers no safe way to take the lock refuses to save.
#include "common/DataRootLock.h"
#include "common/Folders.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ksrapo;

namespace {

// A share: how the preloaded library makes the file system behave.
struct Share {
    const char* what;
    QByteArray link;       // link()/linkat() fail with this error; empty: they work
    QByteArray renameat2;  // renameat2(RENAME_NOREPLACE) fails with this error
    QByteArray exclusive;  // O_CREAT|O_EXCL of a visible name fails with this error
    int fsyncMs = 0;       // every fsync takes this much longer
};

struct ProgramRun {
    int rc = -1;
    QString out;
};

class SharedRoot : public ::testing::Test {
protected:
    SharedRoot()
    {
        QDir().mkpath(folder);
        QDir().mkpath(box.dataFolder());
    }

    // The environment of a program on the share, its calls logged to log when given.
    QProcessEnvironment onShare(const Share& share, const QString& log = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KSRAPO_FSSHIM));
        // A build with the address sanitizer wants its library first; the shim calls nothing
        // it watches.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("KSRAPO_SHIM_LINK"), QString::fromLatin1(share.link));
        env.insert(QStringLiteral("KSRAPO_SHIM_RENAMEAT2"), QString::fromLatin1(share.renameat2));
        env.insert(QStringLiteral("KSRAPO_SHIM_EXCL"), QString::fromLatin1(share.exclusive));
        env.insert(QStringLiteral("KSRAPO_SHIM_FSYNC_MS"), QString::number(share.fsyncMs));
        if (!log.isEmpty())
            env.insert(QStringLiteral("KSRAPO_SHIM_LOG"), log);
        return env;
    }

    static void start(QProcess& p, const QStringList& args, const QByteArray& input, const QProcessEnvironment& env)
    {
        p.setProgram(QStringLiteral(KSRAPO_CLI_BINARY));
        p.setArguments(args);
        p.setProcessEnvironment(env);
        p.start();
        // The input is handed over now, not when the test waits for this process: the two
        // processes of a race must not wait for each other.
        if (p.waitForStarted(10'000) && !input.isEmpty()) {
            p.write(input);
            p.waitForBytesWritten(10'000);
        }
        p.closeWriteChannel();
    }
    static ProgramRun finish(QProcess& p)
    {
        ProgramRun r;
        if (!p.waitForFinished(60'000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "ksrapo-cli " << p.arguments().join(u' ').toStdString() << " did not end";
            return r;
        }
        r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }
    ProgramRun cli(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env)
    {
        QProcess p;
        start(p, args, input, env);
        return finish(p);
    }

    // Both at once: two PCs saving at the same moment.
    std::pair<ProgramRun, ProgramRun> race(const QStringList& args, const QByteArray& first, const QByteArray& second,
                             const QProcessEnvironment& env)
    {
        QProcess a, b;
        start(a, args, first, env);
        start(b, args, second, env);
        return {finish(a), finish(b)};
    }

    QStringList leftInDataFolder() const
    {
        return QDir(rapoDataFolder(box.driveRoot())).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    test::Sandbox box;
    QString folder = slipFilesFolder(box.driveRoot());
    QString lockPath = DataRootLock::pathFor(folder);
};

QByteArray slipInput(int number, const QString& item)
{
    return QStringLiteral(R"({"TextDay": "2024/05/01", "TextUserNo": "%1", "Text1": ["", "", "", "取り合い"],
        "lines": [{"TextHinmei": "%2", "TextSuu": "1", "TextTanka": "100"}]})")
        .arg(number, 8, 10, QLatin1Char('0'))
        .arg(item)
        .toUtf8();
}

QString slipName(int number)
{
    return QStringLiteral("240501_%1_取り合い").arg(number, 8, 10, QLatin1Char('0'));
}

const Share kNoLinksEperm{"no hard links (EPERM), no no-replace rename", "EPERM", "EINVAL", {}, 50};
const Share kNoLinksUnsupported{"no hard links (EOPNOTSUPP), no no-replace rename", "EOPNOTSUPP", "EINVAL", {}, 50};

// Two processes save a slip of one name at the same moment, again and again, on shares without
// hard links and without the no-replace rename, with syncs slow enough that both are inside
// their save together: every name is taken by exactly one of them, holds its slip, and the
// other says that the name is taken (or that the other PC is saving). No lock or temporary
// file is left behind.
TEST_F(SharedRoot, TwoProcessesSavingOneNameOnAShareWithoutHardLinksNeverOverwrite)
{
    constexpr int kRounds = 15;
    for (const Share& share : {kNoLinksEperm, kNoLinksUnsupported}) {
        SCOPED_TRACE(share.what);
        const QProcessEnvironment env = onShare(share);
        const QStringList args{QStringLiteral("save"), folder};
        int saved = 0;
        for (int i = 1; i <= kRounds; ++i) {
            SCOPED_TRACE(i);
            const auto [a, b] = race(args, slipInput(i, QStringLiteral("甲%1").arg(i)),
                                     slipInput(i, QStringLiteral("乙%1").arg(i)), env);
            ASSERT_NE(a.rc == 0, b.rc == 0) << "both or neither saved:\n" << a.out.toStdString() << "\n"
                                            << b.out.toStdString();
            const ProgramRun& loser = a.rc == 0 ? b : a;
            EXPECT_EQ(loser.rc, 1);
            EXPECT_TRUE(loser.out.contains(QStringLiteral("同じ名前の伝票がすでにあります")) ||
                        loser.out.contains(DataRootLock::busyText()))
                << loser.out.toStdString();
            const TextReadResult file = readCp932Lines(folder + u'/' + slipName(i));
            ASSERT_TRUE(file.ok);
            EXPECT_TRUE(file.lines.contains((a.rc == 0 ? QStringLiteral(">甲") : QStringLiteral(">乙")) + QString::number(i)));
            ++saved;
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), saved);
        EXPECT_EQ(leftInDataFolder(), QStringList{});
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

// The same for the register: two registrations of one number at the same moment leave one
// file of that number (the one written last), never two.
TEST_F(SharedRoot, TwoRegistrationsOfOneNumberOnAShareWithoutHardLinksLeaveOneFile)
{
    const ProgramRun prepared = cli({QStringLiteral("products"), QStringLiteral("check")}, {}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(prepared.rc, 0) << prepared.out.toStdString();
    const QString registerFolder = productRegisterFolder(box.driveRoot());
    const QProcessEnvironment env = onShare(kNoLinksEperm);
    for (int number = 1; number <= 15; ++number) {
        SCOPED_TRACE(number);
        const auto [a, b] = race({QStringLiteral("products"), QStringLiteral("register"), QString::number(number)},
                                 R"({"name": "りんご", "price": "100"})", R"({"name": "みかん", "price": "80"})", env);
        EXPECT_EQ(a.rc, 0) << a.out.toStdString();
        EXPECT_EQ(b.rc, 0) << b.out.toStdString();
        const QString prefix = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
        const QStringList files = QDir(registerFolder).entryList({prefix + u'*'}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    }
    EXPECT_EQ(QDir(registerFolder).entryList(QDir::Files | QDir::Hidden).size(), 1000);
    EXPECT_EQ(leftInDataFolder(), QStringList{});
}

// A share that cannot create a file only when its name is free (no hard link, no no-replace
// rename, no exclusive create) cannot hold the lock: nothing is saved or registered there, and
// the message names the lock and the shared folder.
TEST_F(SharedRoot, AShareWithoutAnyExclusiveCreationRefusesToSave)
{
    const ProgramRun prepared = cli({QStringLiteral("products"), QStringLiteral("check")}, {}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(prepared.rc, 0) << prepared.out.toStdString();
    const Share none{"nothing exclusive", "EPERM", "EINVAL", "EOPNOTSUPP", 0};
    const QProcessEnvironment env = onShare(none);
    const ProgramRun saved = cli({QStringLiteral("save"), folder}, slipInput(1, QStringLiteral("甲")), env);
    EXPECT_EQ(saved.rc, 1) << saved.out.toStdString();
    EXPECT_TRUE(saved.out.contains(QStringLiteral("ksrapo-data.lock"))) << saved.out.toStdString();
    EXPECT_TRUE(saved.out.contains(rapoDataFolder(box.driveRoot()))) << saved.out.toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());

    const ProgramRun registered = cli({QStringLiteral("products"), QStringLiteral("register"), QStringLiteral("5")},
                               R"({"name": "りんご", "price": "100"})", env);
    EXPECT_NE(registered.rc, 0) << registered.out.toStdString();
    EXPECT_TRUE(registered.out.contains(QStringLiteral("ksrapo-data.lock"))) << registered.out.toStdString();
    EXPECT_EQ(QDir(productRegisterFolder(box.driveRoot())).entryList({QStringLiteral("005*")}, QDir::Files),
              QStringList{QStringLiteral("005")});
    EXPECT_EQ(leftInDataFolder(), QStringList{});
}

// A save (a new slip, then the same slip replaced) and a registration, each a single file: the
// file is synced to disk before it takes its name, on an ordinary share and on one without
// hard links.
TEST_F(SharedRoot, ASingleFileIsOnDiskBeforeItTakesItsName)
{
    const QString log = box.root() + QStringLiteral("/calls.log");
    const ProgramRun prepared = cli({QStringLiteral("products"), QStringLiteral("check")}, {}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(prepared.rc, 0) << prepared.out.toStdString();
    const Share plain{"a plain share", {}, {}, {}, 0};
    for (const Share& share : {plain, kNoLinksEperm}) {
        SCOPED_TRACE(share.what);
        QFile::remove(log);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QProcessEnvironment env = onShare(share, log);
        EXPECT_EQ(cli({QStringLiteral("save"), folder}, slipInput(1, QStringLiteral("甲")), env).rc, 0);
        EXPECT_EQ(cli({QStringLiteral("save"), folder, QStringLiteral("--replace")}, slipInput(1, QStringLiteral("乙")), env).rc, 0);
        EXPECT_EQ(cli({QStringLiteral("products"), QStringLiteral("register"), QStringLiteral("7")},
                      R"({"name": "ぶどう", "price": "300"})", env)
                      .rc,
                  0);
        const QStringList calls = QString::fromUtf8(test::readAll(log)).split(u'\n', Qt::SkipEmptyParts);
        int slipRenames = 0, productRenames = 0;
        for (const QString& call : calls) {
            if (!call.startsWith(QStringLiteral("rename ")))
                continue;
            EXPECT_TRUE(call.startsWith(QStringLiteral("rename synced "))) << call.toStdString();
            if (call.endsWith(u'/' + slipName(1)))
                ++slipRenames;
            if (call.endsWith(QStringLiteral("/007ぶどう")))
                ++productRenames;
        }
        EXPECT_EQ(slipRenames, 2) << calls.join(u'\n').toStdString();
        EXPECT_EQ(productRenames, 1) << calls.join(u'\n').toStdString();
        EXPECT_TRUE(readCp932Lines(folder + u'/' + slipName(1)).lines.contains(QStringLiteral(">乙")));
    }
}

// The register made at the first start and a batch import of many products: each file
// written is synced itself (fsync) before it takes its name, and so is the folder the names are
// given in; the whole file system is never synced (syncfs would flush every other program's
// writes too, on a share the whole server's).
TEST_F(SharedRoot, ABatchSyncsTheFilesItWroteAndTheirFolderNeverTheWholeFileSystem)
{
    const QString log = box.root() + QStringLiteral("/calls.log");
    const Share plain{"a plain share", {}, {}, {}, 0};
    const QProcessEnvironment env = onShare(plain, log);
    const QString registerFolder = productRegisterFolder(box.driveRoot());
    const auto calls = [&] { return QString::fromUtf8(test::readAll(log)).split(u'\n', Qt::SkipEmptyParts); };
    const auto folderOf = [](const QString& path) { return QFileInfo(path).absolutePath(); };

    // The new register: 1000 files in a hidden folder, which takes the register's name.
    const ProgramRun created = cli({QStringLiteral("products"), QStringLiteral("check")}, {}, env);
    ASSERT_EQ(created.rc, 0) << created.out.toStdString();
    QSet<QString> stagedFiles;
    QString staging;
    bool stagingSynced = false;
    for (const QString& call : calls()) {
        EXPECT_NE(call.toStdString(), "syncfs");
        if (call.startsWith(QStringLiteral("fsync ")) && folderOf(call.mid(6)) != rapoDataFolder(box.driveRoot())) {
            staging = folderOf(call.mid(6));
            stagedFiles.insert(call.mid(6));
        }
        if (!staging.isEmpty() && call == QStringLiteral("fsync-folder ") + staging)
            stagingSynced = true;
    }
    EXPECT_EQ(stagedFiles.size(), 1000);
    EXPECT_TRUE(QFileInfo(staging).fileName().startsWith(QStringLiteral(".ksrapo-"))) << staging.toStdString();
    EXPECT_TRUE(stagingSynced) << staging.toStdString();
    ASSERT_EQ(QDir(registerFolder).entryList(QDir::Files).size(), 1000);

    // An import of 40 rows, through the CLI's CSV import and through the import tool.
    QStringList rows{QStringLiteral("商品No,商品名,単価,備考")};
    for (int number = 1; number <= 40; ++number)
        rows << QStringLiteral("%1,品%2,%3,").arg(number).arg(number).arg(number * 10);
    const QString csv = box.root() + QStringLiteral("/rows.csv");
    ASSERT_TRUE(writeCp932Lines(csv, rows).ok);
    for (const bool viaTool : {false, true}) {
        SCOPED_TRACE(viaTool ? "ksrapotool --import" : "ksrapo-cli products import");
        QFile::remove(log);
        QProcess p;
        p.setProgram(viaTool ? QStringLiteral(KSRAPO_TOOL_BINARY) : QStringLiteral(KSRAPO_CLI_BINARY));
        p.setArguments(viaTool ? QStringList{QStringLiteral("--import"), csv}
                               : QStringList{QStringLiteral("products"), QStringLiteral("import"), csv});
        p.setProcessEnvironment(env);
        p.start();
        p.closeWriteChannel();
        const ProgramRun imported = finish(p);
        ASSERT_EQ(imported.rc, 0) << imported.out.toStdString();
        QSet<QString> synced;
        int renamed = 0;
        qsizetype lastRename = -1, folderSync = -1;
        const QStringList lines = calls();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& call = lines.at(i);
            EXPECT_NE(call.toStdString(), "syncfs");
            if (call.startsWith(QStringLiteral("fsync ")))
                synced.insert(call.mid(6));
            if (call == QStringLiteral("fsync-folder ") + registerFolder)
                folderSync = i;
            if (!call.startsWith(QStringLiteral("rename ")))
                continue;
            const QStringList parts = call.split(u' ');
            ASSERT_EQ(parts.size(), 4) << call.toStdString();
            if (folderOf(parts.at(3)) != registerFolder)
                continue;
            ++renamed;
            lastRename = i;
            EXPECT_TRUE(synced.contains(parts.at(2))) << "renamed before its own fsync: " << call.toStdString();
        }
        EXPECT_EQ(renamed, 40) << lines.join(u'\n').toStdString();
        EXPECT_GT(folderSync, lastRename) << lines.join(u'\n').toStdString();
        EXPECT_EQ(QDir(registerFolder).entryList({QStringLiteral("040*")}, QDir::Files),
                  QStringList{QStringLiteral("040品40")});
    }
}

// ksrapo-cli save lists no slip folder, not even for the removal of interrupted writes at its
// start: an old temporary file of this PC stays there after a save (the other folders are
// swept), and goes at the start of a command that lists it.
TEST_F(SharedRoot, ACliSaveLeavesTheSlipFolderUnlisted)
{
    const qint64 twoHoursAgo = QDateTime::currentSecsSinceEpoch() - 2 * 3600;
    const auto oldTemporaryIn = [&](const QString& where) {
        const QString path = where + u'/' + ownTemporaryFileName();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("half a slip") > 0);
        f.close();
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(QDateTime::fromSecsSinceEpoch(twoHoursAgo), QFileDevice::FileModificationTime));
        return path;
    };
    const QString inSlipFolder = oldTemporaryIn(folder);
    const QString inDataFolder = oldTemporaryIn(rapoDataFolder(box.driveRoot()));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const ProgramRun saved = cli({QStringLiteral("save"), folder}, slipInput(1, QStringLiteral("甲")), env);
    ASSERT_EQ(saved.rc, 0) << saved.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(inSlipFolder));
    EXPECT_FALSE(QFileInfo::exists(inDataFolder));
    const ProgramRun calc = cli({QStringLiteral("calc")}, slipInput(2, QStringLiteral("乙")), env);
    ASSERT_EQ(calc.rc, 0) << calc.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(inSlipFolder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{slipName(1)});
}

// Locks of other PCs whose clocks disagree: a lock just taken by a PC whose clock is 3
// minutes behind is waited for, and the message names that PC and says what becomes of a
// lock of a stopped PC; a lock left 3 minutes ago by a PC whose clock is an hour ahead is
// taken over at once.
TEST_F(SharedRoot, AnotherPcsLockIsJudgedByTheSharesClock)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto plant = [&](qint64 writtenMsecs, qint64 fileAgeMs) {
        ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent({QStringLiteral("office-pc2"), 4242, writtenMsecs})));
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - fileAgeMs),
                                  QFileDevice::FileModificationTime));
    };
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    plant(now - 3 * 60 * 1000, 0);
    const ProgramRun waited = cli({QStringLiteral("save"), folder}, slipInput(1, QStringLiteral("甲")), env);
    EXPECT_EQ(waited.rc, 1);
    EXPECT_TRUE(waited.out.contains(DataRootLock::busyText())) << waited.out.toStdString();
    EXPECT_TRUE(waited.out.contains(QStringLiteral("office-pc2"))) << waited.out.toStdString();
    EXPECT_TRUE(waited.out.contains(QStringLiteral("2分後に引き継がれます"))) << waited.out.toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());

    plant(now + 60 * 60 * 1000, 3 * 60 * 1000);
    const ProgramRun saved = cli({QStringLiteral("save"), folder}, slipInput(1, QStringLiteral("甲")), env);
    EXPECT_EQ(saved.rc, 0) << saved.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + u'/' + slipName(1)));
    EXPECT_EQ(leftInDataFolder(), QStringList{});
}

} // namespace
