/*
 * Tests for the functions that find the program, data, desktop and data-root folders and build
 * paths below them. Each test that touches the file system builds a Sandbox, whose folders the
 * functions must return; the last test also sets KSRAPO_PROGRAM_FOLDER directly. The tests check
 * how a kspath.txt in the drive root picks the data root. They also check how three settings files
 * are copied once from an older sibling data folder. Paths are compared after QDir::cleanPath, so
 * the functions are expected to return normalized paths.
 */
#include "common/Folders.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::Sandbox;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

namespace {

// The folder functions return normalized paths with no trailing separator, so Sandbox paths pass
// through this before each comparison.
QString clean(const QString& p)
{
    return QDir::cleanPath(p);
}

TEST(Folders, FollowTheRedirectingVariables)
{
    Sandbox box;
    EXPECT_EQ(programFolder(), clean(box.programFolder()));
    EXPECT_EQ(appDataFolder(), clean(box.appData()));
    EXPECT_EQ(driveRoot(), clean(box.driveRoot()));
    EXPECT_EQ(dataFolderPath(), clean(box.dataFolder()));
    // The data folder takes its name from the program folder's last component, which for a default
    // Sandbox is ksrapo28.
    EXPECT_TRUE(dataFolderPath().endsWith(QStringLiteral("/ksrapo28")));

    // The data folder and the desktop are created when missing.
    EXPECT_FALSE(QFileInfo(box.dataFolder()).exists());
    // dataFolderPath only computes the path, while locateDataFolder also creates the folder, so
    // the check that the folder is missing must come first.
    EXPECT_EQ(locateDataFolder(), clean(box.dataFolder()));
    EXPECT_TRUE(QFileInfo(box.dataFolder()).isDir());
    // The desktop is removed first so that desktopFolder has to create it again.
    ASSERT_TRUE(QDir(box.desktop()).removeRecursively());
    EXPECT_EQ(desktopFolder(), clean(box.desktop()));
    EXPECT_TRUE(QFileInfo(box.desktop()).isDir());

    // A trailing separator on a variable changes nothing.
    qputenv("KSRAPO_PROGRAM_FOLDER", (box.programFolder() + QStringLiteral("/")).toUtf8());
    EXPECT_EQ(dataFolderPath(), clean(box.dataFolder()));
}

TEST(Folders, SubFoldersHangBelowTheDataRoot)
{
    // A root with and without a final separator must give the same paths, with no doubled slash.
    for (const QString& root : {QStringLiteral("/srv/slips"), QStringLiteral("/srv/slips/")}) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_EQ(rapoDataFolder(root), QStringLiteral("/srv/slips/ラポタ_Data"));
        EXPECT_EQ(slipFilesFolder(root), QStringLiteral("/srv/slips/ラポタ_Data/ファイル_Data"));
        EXPECT_EQ(productRegisterFolder(root), QStringLiteral("/srv/slips/ラポタ_Data/登録商品_Data"));
        EXPECT_EQ(legacyProductFolder(root), QStringLiteral("/srv/slips/ラポタ_Data/商品_Data"));
        EXPECT_EQ(adoptedLegacyProductFolder(root), QStringLiteral("/srv/slips/ラポタ_Data/商品_Old"));
        // The supplier folders sit under Add_Data, beside ラポタ_Data rather than inside it.
        EXPECT_EQ(supplierProfileFolder(root), QStringLiteral("/srv/slips/Add_Data/ラポタ_納品元"));
        EXPECT_EQ(supplierSealFolder(root), QStringLiteral("/srv/slips/Add_Data/ラポタ_納品元/はんこ"));
        EXPECT_EQ(groupFolder(root, QStringLiteral("3")), QStringLiteral("/srv/slips/Add_Data/Gro3"));
    }
    // At the file-system root the result is "/ラポタ_Data", not "//ラポタ_Data".
    EXPECT_EQ(rapoDataFolder(QStringLiteral("/")), QStringLiteral("/ラポタ_Data"));
}

TEST(Folders, GroupNumberMustBeDigits)
{
    const QString root = QStringLiteral("/r");
    for (const char* ok : {"0", "07", "123"})
        EXPECT_EQ(groupFolder(root, QString::fromUtf8(ok)), QStringLiteral("/r/Add_Data/Gro") + QString::fromUtf8(ok));
    // Blanks, signs, separators, dots, a full-width digit and a decimal point all make groupFolder
    // return no value, so no text can reach outside Add_Data.
    for (const char* bad : {"", " 1", "1 ", "-1", "+1", "1a", "1/2", "../1", "..", "１", "1\\2", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(groupFolder(root, QString::fromUtf8(bad)).has_value());
    }
}

// kspath.txt in the drive root names the data root on its first line.
TEST(Folders, DataRootRule)
{
    Sandbox box;
    const QString drive = clean(box.driveRoot());
    // The blank and the kanji make the path depend on decoding kspath.txt as code page 932.
    const QString slips = box.root() + QStringLiteral("/帳票 データ");  // blank and kanji in the name
    const QString plain = box.root() + QStringLiteral("/plain");
    ASSERT_TRUE(QDir().mkpath(slips));
    ASSERT_TRUE(QDir().mkpath(plain));
    ASSERT_TRUE(writeAll(box.root() + QStringLiteral("/afile"), "x"));
    const QByteArray slipsBytes = encodeCp932(slips);
    const QByteArray plainBytes = plain.toUtf8();

    struct Case {
        const char* name;
        std::optional<QByteArray> kspath;  // nullopt: no kspath.txt at all
        QString expected;
    };
    // Every rejected form falls back to the drive root. A trailing blank is not trimmed, an empty
    // first line is not skipped, and a relative path is not resolved.
    const Case cases[] = {
        {"no kspath.txt", std::nullopt, drive},
        {"folder with final separator, CR LF", slipsBytes + "/\r\n", clean(slips)},
        {"folder without final separator", slipsBytes + "\r\n", clean(slips)},
        {"LF line endings and more lines", plainBytes + "\nignored\n", clean(plain)},
        {"only the first line counts", "\r\n" + plainBytes + "\r\n", drive},
        {"folder that does not exist", plainBytes + "/missing/\r\n", drive},
        {"names a file", (box.root() + QStringLiteral("/afile")).toUtf8() + "\r\n", drive},
        {"relative path", "plain/\r\n", drive},
        {"empty file", QByteArray(), drive},
        {"bytes that are not code page 932", QByteArray("\x81\x20\xff/\r\n"), drive},
        {"a blank after the path", plainBytes + "/ \r\n", drive},
    };
    // box.driveRoot() already ends with a separator, so no "/" is inserted here.
    const QString pointer = box.driveRoot() + QStringLiteral("kspath.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file before each case keeps an earlier case's kspath.txt from leaking into
        // the next, which the "no kspath.txt" case depends on.
        QFile::remove(pointer);
        if (c.kspath) {
            ASSERT_TRUE(writeAll(pointer, *c.kspath));
        }
        EXPECT_EQ(locateDataRoot(), c.expected);
    }

    // A kspath.txt that is a folder, not a file, is ignored as well.
    QFile::remove(pointer);
    // A folder named kspath.txt must lead to the drive root, just as a missing file does.
    ASSERT_TRUE(QDir().mkpath(pointer));
    EXPECT_EQ(locateDataRoot(), drive);
}

// The previous version's data folder sits beside the data folder with a lower number.
TEST(Folders, CarryOverFromPreviousVersion)
{
    // The three files that can be carried over. copied lists them in this order, and the
    // comparisons below depend on that.
    const QStringList allFiles = {QStringLiteral("rapo7.ini"), QStringLiteral("rapolbl.txt"), QStringLiteral("伝票名.txt")};
    struct Case {
        const char* name;
        const char* program;        // last component of the program folder
        QStringList olderFolders;   // sibling data folders holding all three files
        QStringList alreadyThere;   // files the data folder holds before
        const char* expectedFrom;   // sibling used, "" for none
        QStringList expectedCopied;
    };
    // The cases pin down the rule. Only a program folder named ksrapo followed by two digits,
    // numbered 28 or higher, looks back, and only one to three numbers down, taking the highest
    // that exists. For example, ksrapo31 with ksrapo28 and ksrapo27 present skips the missing 30
    // and 29 and uses 28.
    const Case cases[] = {
        {"26 used when 27 is missing", "ksrapo28", {"ksrapo26"}, {}, "ksrapo26", allFiles},
        {"27 wins over 26", "ksrapo28", {"ksrapo27", "ksrapo26"}, {}, "ksrapo27", allFiles},
        {"three back is still found", "ksrapo28", {"ksrapo25"}, {}, "ksrapo25", allFiles},
        {"four back is not", "ksrapo28", {"ksrapo24"}, {}, "", {}},
        {"higher versions look back from their own number", "ksrapo31", {"ksrapo28", "ksrapo27"}, {}, "ksrapo28",
         allFiles},
        {"below 28 copies nothing", "ksrapo05", {"ksrapo04"}, {}, "", {}},
        {"27 itself copies nothing", "ksrapo27", {"ksrapo26"}, {}, "", {}},
        {"letters copy nothing", "ksrapo", {"ksrap"}, {}, "", {}},
        {"one digit copies nothing", "ksrapo9", {"ksrapo8"}, {}, "", {}},
        {"an existing file is never replaced", "ksrapo28", {"ksrapo27"}, {QStringLiteral("rapo7.ini")}, "ksrapo27",
         {QStringLiteral("rapolbl.txt"), QStringLiteral("伝票名.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box(QString::fromUtf8(c.program));
        for (const QString& older : c.olderFolders) {
            for (const QString& f : allFiles)
                ASSERT_TRUE(writeAll(box.appData() + u'/' + older + u'/' + f, (older + u'/' + f).toUtf8()));
        }
        // The data folder is created before any file in alreadyThere is written into it.
        const QString data = locateDataFolder();
        for (const QString& f : c.alreadyThere)
            ASSERT_TRUE(writeAll(data + u'/' + f, "mine"));

        const CarryOverResult r = carryOverPreviousVersion(data);
        // An empty expectedFrom stands for no sibling found, and previousFolder is then an empty
        // QString.
        const QString from = *c.expectedFrom ? box.appData() + u'/' + QString::fromUtf8(c.expectedFrom) : QString();
        EXPECT_EQ(r.previousFolder, from);
        EXPECT_EQ(r.copied, c.expectedCopied);
        // Every file must be kept as the user's own, copied from the expected sibling, or absent.
        for (const QString& f : allFiles) {
            const QByteArray content = readAll(data + u'/' + f);
            if (c.alreadyThere.contains(f))
                EXPECT_EQ(content, QByteArray("mine")) << f.toStdString();
            else if (c.expectedCopied.contains(f))
                EXPECT_EQ(content, (QString::fromUtf8(c.expectedFrom) + u'/' + f).toUtf8()) << f.toStdString();
            else
                EXPECT_FALSE(QFileInfo::exists(data + u'/' + f)) << f.toStdString();
        }
    }
}

TEST(Folders, CarryOverCopiesOnlyTheFilesThePreviousVersionHas)
{
    Sandbox box;
    ASSERT_TRUE(writeAll(box.appData() + QStringLiteral("/ksrapo27/rapolbl.txt"), "labels"));
    // A folder where a file is expected is not copied.
    ASSERT_TRUE(QDir().mkpath(box.appData() + QStringLiteral("/ksrapo27/rapo7.ini")));
    const QString data = locateDataFolder();
    const CarryOverResult r = carryOverPreviousVersion(data);
    EXPECT_EQ(r.copied, QStringList{QStringLiteral("rapolbl.txt")});
    EXPECT_EQ(readAll(data + QStringLiteral("/rapolbl.txt")), QByteArray("labels"));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/rapo7.ini")));
    // Running it again changes nothing.
    EXPECT_TRUE(carryOverPreviousVersion(data).copied.isEmpty());
}

} // namespace
