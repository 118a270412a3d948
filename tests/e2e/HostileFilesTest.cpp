// ksrapo-cli among files that are not what they seem: symbolic links in place of a slip, a
// PDF or an export; temporary files of other PCs, of the user and of writes still going on in
// the folders it cleans at its start; slip names with control characters or too long.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "support/LockHolder.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "ProgramRun.h"
#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

#include <sys/time.h>

using namespace ksrapo;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

using ksrapo::test::ageBy;
using ksrapo::test::namesIn;

namespace {

using CliRun = test::ProcessRun;

const QByteArray kSlip = R"({"OptionZ": 0, "TextDay": "2024/01/15", "ComboDenpyou": "納品書", "TextUserNo": "00000012",
    "Text1": ["100-0001", "東京都", "", "山田商店"],
    "lines": [{"TextHinmei": "りんご", "TextSuu": "10", "TextTanka": "100"}]})";
// The name a save of kSlip is expected to get: the day 2024/01/15 as 240115, then the TextUserNo
// and then the customer name from Text1[3], joined by underscores.
const QString kSlipName = QStringLiteral("240115_00000012_山田商店");

// Returns kSlip with only the customer name, the fourth entry of Text1, replaced; the slip name
// ends with this entry. Parsing and re-serializing keeps the rest of the slip as kSlip has it, so
// the saved name keeps the 240115_00000012_ part.
QByteArray slipFor(const QString& customer)
{
    QJsonObject o = QJsonDocument::fromJson(kSlip).object();
    QJsonArray text1 = o.value(QStringLiteral("Text1")).toArray();
    text1[3] = customer;
    o.insert(QStringLiteral("Text1"), text1);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

class HostileFiles : public ::testing::Test {
protected:
    // Each test gets a fresh Sandbox, and the slip folder, the folder outside the program's reach
    // and the data folder exist before any link or temporary file is placed in them.
    HostileFiles()
    {
        QDir().mkpath(slipFolder());
        QDir().mkpath(outside());
        QDir().mkpath(box.dataFolder());
    }

    // The input goes to the process as given, or as empty bytes when none is passed; the run's
    // working folder is the sandbox root.
    CliRun cli(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt)
    {
        return test::runProcess(QStringLiteral(KSRAPO_CLI_BINARY), args, input.value_or(QByteArray()), box.root());
    }

    QString slipFolder() const { return slipFilesFolder(QDir::cleanPath(box.driveRoot())); }
    // A folder the program is never pointed at; link targets live here, so a write through a link
    // would show up as a changed target.
    QString outside() const { return box.root() + QStringLiteral("/elsewhere"); }
    // No temporary file of a write stays behind in the folder.
    void expectNoTemporaries(const QString& folder)
    {
        // Names beginning with ".ksrapo-" are the ones the clean-up test below uses for temporary
        // files, so any such name left here fails the test.
        for (const QString& name : namesIn(folder))
            EXPECT_FALSE(name.startsWith(QLatin1String(".ksrapo-"))) << name.toStdString();
    }

    test::Sandbox box;
};

TEST_F(HostileFiles, ASaveOverASlipNameThatIsALinkIsRefusedAndTheTargetKept)
{
    const QString target = outside() + QStringLiteral("/important.txt");
    ASSERT_TRUE(writeAll(target, "not a slip\n"));
    const QString link = slipFolder() + u'/' + kSlipName;
    // The link takes the exact name a save of kSlip would write, so the save meets it instead of a
    // free name.
    ASSERT_TRUE(QFile::link(target, link));

    const CliRun replaced = cli({QStringLiteral("save"), slipFolder(), QStringLiteral("--replace")}, kSlip);
    EXPECT_EQ(replaced.rc, 1) << replaced.out.toStdString();
    EXPECT_TRUE(replaced.messageText().contains(QStringLiteral("シンボリックリンクには書き込みません")))
        << replaced.out.toStdString();
    EXPECT_EQ(replaced.object().value(QStringLiteral("file")), QJsonValue());
    EXPECT_EQ(readAll(target), QByteArray("not a slip\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    expectNoTemporaries(slipFolder());
    expectNoTemporaries(outside());

    // Without --replace the name counts as taken: the overwrite question's いいえ.
    const CliRun asked = cli({QStringLiteral("save"), slipFolder()}, kSlip);
    EXPECT_EQ(asked.rc, 1);
    EXPECT_EQ(readAll(target), QByteArray("not a slip\n"));
}

TEST_F(HostileFiles, APdfOrAnExportOverALinkIsRefusedAndTheTargetKept)
{
    const CliRun saved = cli({QStringLiteral("save"), slipFolder()}, kSlip);
    ASSERT_EQ(saved.rc, 0) << saved.out.toStdString();
    const QString slip = slipFolder() + u'/' + kSlipName;
    const QString target = outside() + QStringLiteral("/important.txt");
    ASSERT_TRUE(writeAll(target, "not a PDF\n"));
    const QString link = box.root() + QStringLiteral("/out.pdf");
    ASSERT_TRUE(QFile::link(target, link));

    // The same link is offered as the output of both commands; each must end with status 1 and
    // give the refusal text either in its JSON message or on stderr.
    for (const QStringList& args : {QStringList{QStringLiteral("print"), slip, QStringLiteral("--pdf"), link},
                                    QStringList{QStringLiteral("export"), slip, QStringLiteral("--csv"), link}}) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun r = cli(args);
        EXPECT_EQ(r.rc, 1) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.messageText().contains(QStringLiteral("シンボリックリンクには書き込みません")) ||
                    r.err.contains(QStringLiteral("シンボリックリンクには書き込みません")))
            << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(readAll(target), QByteArray("not a PDF\n"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    expectNoTemporaries(box.root());
    expectNoTemporaries(outside());
}

TEST_F(HostileFiles, SlipNamesLoseControlCharactersAndATooLongNameIsRefusedInJapanese)
{
    // A tab, a bell and an escape are mixed into the customer name; the expected file name is
    // kSlipName, so all three are dropped and 山田商店 is left.
    const CliRun tabbed = cli({QStringLiteral("save"), slipFolder()}, slipFor(QStringLiteral("山田\t商店\a\x1b")));
    ASSERT_EQ(tabbed.rc, 0) << tabbed.out.toStdString();
    EXPECT_EQ(tabbed.object().value(QStringLiteral("file")).toString(), kSlipName);
    EXPECT_TRUE(QFileInfo::exists(slipFolder() + u'/' + kSlipName));

    // 90 kanji: 270 bytes in the file system's UTF-8, more than a name may hold.
    const CliRun longName = cli({QStringLiteral("save"), slipFolder()}, slipFor(QString(90, QChar(u'商'))));
    EXPECT_EQ(longName.rc, 1);
    EXPECT_TRUE(longName.messageText().contains(QStringLiteral("納品先の名前が長すぎる"))) << longName.out.toStdString();
    EXPECT_FALSE(longName.out.contains("too long")) << longName.out.toStdString();
    // The refused save of the long name leaves nothing behind: the folder still holds only the
    // slip of the first save.
    EXPECT_EQ(namesIn(slipFolder()), QStringList{kSlipName});
}

TEST_F(HostileFiles, TheCliTakesOnlyThisPcsOwnOldTemporaryFilesAtItsStart)
{
    const QString rapo = rapoDataFolder(QDir::cleanPath(box.driveRoot()));
    // One file or folder to plant before the run: where it goes, whether the run must remove it,
    // whether it is a folder, and how many seconds old it is made (two hours unless given).
    struct Entry {
        QString path;
        bool removed;
        bool folder = false;
        qint64 age = 2 * 3600;
    };
    const QString own = ownTemporaryFileName();
    // Keeps the last 13 + 4 characters of this PC's own name behind a different prefix, so the two
    // names differ only before that tail.
    const QString otherPc = QStringLiteral(".ksrapo-anderer-rechner-") + own.right(13 + 4);
    const QString held = slipFolder() + u'/' + ownTemporaryFileName();
    // Each call to ownTemporaryFileName must give a distinct name: two entries under rapo use it,
    // one as a file to be removed and one as a folder to be kept.
    const QList<Entry> entries = {
        {slipFolder() + u'/' + own, true},
        {rapo + u'/' + ownTemporaryFileName(), true},
        {box.dataFolder() + u'/' + ownTemporaryFileName(), true},
        {box.desktop() + u'/' + ownTemporaryFileName(), true},
        {slipFolder() + u'/' + otherPc, false},                        // another PC's write on the share
        {slipFolder() + u'/' + ownTemporaryFileName(), false, false, 600},  // ten minutes old
        {held, false},                                                 // a write of another copy going on
        {box.desktop() + QStringLiteral("/.ksrapo-notes.tmp"), false},  // the user's own
        {box.desktop() + QStringLiteral("/.ksrapo-project.tmp"), false, true},
        {rapo + u'/' + ownTemporaryFileName(), false, true},            // a folder is never taken
        {box.root() + u'/' + ownTemporaryFileName(), false},            // a folder the program never writes to
    };
    // A folder gets a file inside it, so removing it would take more than deleting an empty entry;
    // a file gets some content. Every entry is then aged by its own number of seconds.
    for (const Entry& e : entries) {
        if (e.folder) {
            ASSERT_TRUE(QDir().mkpath(e.path + QStringLiteral("/inner")));
            ASSERT_TRUE(writeAll(e.path + QStringLiteral("/inner/file"), "keep"));
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(e.path).absolutePath()));
            ASSERT_TRUE(writeAll(e.path, "half a slip"));
        }
        ASSERT_TRUE(ageBy(e.path, e.age));
    }
    // The lock on held is taken before the run and kept through it; this is what marks that file
    // as another copy's write still going on.
    test::LockHolder holder(held);
    ASSERT_TRUE(holder.holding());

    // calc is the command run here; the clean-up at the program's start is what the entries are
    // checked against, not calc's own result.
    const CliRun r = cli({QStringLiteral("calc")}, kSlip);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    for (const Entry& e : entries)
        EXPECT_EQ(!QFileInfo::exists(e.path), e.removed) << e.path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(box.desktop() + QStringLiteral("/.ksrapo-project.tmp/inner/file")));
}

} // namespace
