// The start-up steps without the window: the folders and the register of a first start, the
// moved folders and title file, the order of the steps and the settings they read, the slip's
// date and rates, the companion token of the command line.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "startup/Startup.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::Sandbox;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

namespace {

// Builds the names "000" to "999", the expected listing of the product register; the width of 3
// with '0' padding turns 7 into "007", so name order and number order agree.
QStringList threeDigitNames()
{
    QStringList names;
    for (int n = 0; n < 1000; ++n)
        names << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    return names;
}

// Lists only files, hidden ones included, in the register folder under the given data root, sorted
// by name so the result compares directly with threeDigitNames().
QStringList registerListing(const QString& dataRoot)
{
    return QDir(productRegisterFolder(dataRoot)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// A first start in an empty sandbox: the folders and the thousand register files are made, the
// contributed default-layout step runs once and the settings step is passed over because no
// settings file exists.
TEST(Startup, FirstStartCreatesTheFoldersAndTheEmptyRegisterOnce)
{
    Sandbox box;
    StartupContext ctx;
    // Fixing today makes the slip date predictable: 2026-03-01 is expected back as "2026/03/01".
    ctx.setToday(QDate(2026, 3, 1));
    int defaultLayout = 0;
    StartupStepList steps;
    steps.add(StartupStep::SelectDefaultLayout, [&](StartupContext&) { ++defaultLayout; });
    // Without a settings file this step must not be called; the default-layout step above runs in
    // its place, which is why defaultLayout ends at 1.
    steps.add(StartupStep::ReadSettings, [&](StartupContext&) { ADD_FAILURE() << "no settings file to read"; });
    ctx.run(steps);

    // The drive root is used elsewhere with names appended straight after it, so it ends in a
    // separator; cleanPath drops it to compare with dataRoot, which with no kspath.txt is the
    // drive root itself.
    const QString drive = QDir::cleanPath(box.driveRoot());
    EXPECT_TRUE(QFileInfo(box.dataFolder()).isDir());
    EXPECT_EQ(ctx.dataFolder, QDir::cleanPath(box.dataFolder()));
    EXPECT_EQ(ctx.dataRoot, drive);
    EXPECT_TRUE(QFileInfo(drive + QStringLiteral("/ラポタ_Data/ファイル_Data")).isDir());
    EXPECT_TRUE(ctx.registerCreated);
    // The register holds exactly one file per three-digit name, and nothing else.
    EXPECT_EQ(registerListing(drive), threeDigitNames());
    // The first, a middle and the last file are sampled; each new register file holds five CRLF
    // pairs.
    for (const char* name : {"000", "537", "999"})
        EXPECT_EQ(readAll(drive + QStringLiteral("/ラポタ_Data/登録商品_Data/") + QLatin1String(name)),
                  QByteArray("\r\n\r\n\r\n\r\n\r\n"))
            << name;
    // The legacy product folder is not made on a first start; only an existing one is dealt with.
    EXPECT_FALSE(QFileInfo::exists(drive + QStringLiteral("/ラポタ_Data/商品_Data")));

    EXPECT_EQ(ctx.slipTitles, fixedSlipTitles());
    EXPECT_EQ(defaultLayout, 1);
    EXPECT_EQ(ctx.settingsPath, QDir::cleanPath(box.dataFolder()) + QStringLiteral("/rapo7.ini"));
    EXPECT_EQ(ctx.versionLabel, QStringLiteral("Ver. 28.00     "));
    EXPECT_EQ(ctx.textDay, QStringLiteral("2026/03/01"));
    EXPECT_EQ(ctx.slipZei[0], QStringLiteral("10"));
    EXPECT_EQ(ctx.slipZei[1], QStringLiteral("8"));
    EXPECT_EQ(ctx.ecoLineColour, 0x606060);
    // No previous version's folder exists in this sandbox, so nothing is carried over.
    EXPECT_TRUE(ctx.carryOver.previousFolder.isEmpty());

    // A second start does not make the register again: the check only puts back the product
    // that went missing and leaves the others as they are.
    const QString reg = productRegisterFolder(drive);
    // One product is removed and another overwritten, to tell a recreated file from one that was
    // left alone.
    ASSERT_TRUE(QFile::remove(reg + QStringLiteral("/500")));
    ASSERT_TRUE(writeAll(reg + QStringLiteral("/123"), "x"));
    StartupContext again;
    // run() without a step list still makes the folders and checks the register.
    again.run();
    EXPECT_FALSE(again.registerCreated);
    // created counts the files put back: here only "500", while "123" keeps its changed content.
    EXPECT_EQ(again.registerPrepared.created, 1);
    EXPECT_EQ(registerListing(drive), threeDigitNames());
    EXPECT_EQ(readAll(reg + QStringLiteral("/500")), QByteArray("\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(readAll(reg + QStringLiteral("/123")), QByteArray("x"));
}

// A kspath.txt in the drive root names the folder that takes the slip data; its trailing slash and
// CRLF are dropped, so dataRoot equals the named folder and nothing is made under the drive root.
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

// A slip title file in the drive root is moved over the one in the program folder, and its
// non-empty lines extend the fixed titles.
TEST(Startup, SlipTitleFileMovesFromTheDriveRootAndExtendsTheList)
{
    Sandbox box;
    // 見積書, an empty line, 納品書（控）, a line of one blank — in code page 932.
    const QByteArray bytes = encodeCp932(QStringLiteral("見積書\r\n\r\n納品書（控）\r\n \r\n"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("伝票名.txt"), bytes));
    // An older title file already in the program folder; the move replaces it, so afterwards the
    // folder holds the drive root's bytes.
    ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/伝票名.txt"), encodeCp932(QStringLiteral("古い題\r\n"))));

    StartupContext ctx;
    ctx.run();
    EXPECT_FALSE(QFileInfo::exists(box.driveRoot() + QStringLiteral("伝票名.txt")));
    EXPECT_EQ(readAll(box.programFolder() + QStringLiteral("/伝票名.txt")), bytes);
    // The empty line is dropped but the line of one blank is kept, giving three titles after the
    // fixed ones.
    const QStringList extra = {QStringLiteral("見積書"), QStringLiteral("納品書（控）"), QStringLiteral(" ")};
    EXPECT_EQ(ctx.slipTitles, fixedSlipTitles() + extra);

    // The next start reads the moved file again and finds nothing left to move.
    StartupContext again;
    // With the drive root's file gone, this start reads the program folder's copy and gets the
    // same titles.
    again.run();
    EXPECT_EQ(again.slipTitles, ctx.slipTitles);

    // Reading stops at a line that is not code page 932.
    ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/伝票名.txt"),
                         encodeCp932(QStringLiteral("見積書\r\n")) + QByteArray("\x81\x20\xff\r\n") +
                             encodeCp932(QStringLiteral("納品書（控）\r\n"))));
    // The line that fails to decode ends the reading, so only 見積書 is added and the title after it
    // is lost.
    EXPECT_EQ(slipTitleList(box.programFolder()), fixedSlipTitles() + QStringList(QStringLiteral("見積書")));

    // A program that lies in the drive root itself has nothing to move: the file stays.
    const QByteArray own = encodeCp932(QStringLiteral("見積書\r\n"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("伝票名.txt"), own));
    // The program folder is given as the drive root, once plainly and once with "./", and both
    // count as the same folder, so the file is not moved.
    moveSlipTitleFile(box.driveRoot(), box.driveRoot());
    moveSlipTitleFile(box.driveRoot(), box.driveRoot() + QStringLiteral("./"));
    EXPECT_EQ(readAll(box.driveRoot() + QStringLiteral("伝票名.txt")), own);
}

// Chooses between rapo7.ini in the program folder and in the data folder; the program folder's
// file wins whenever it is a file.
TEST(Startup, SettingsFileInTheProgramFolderWins)
{
    struct Case {
        const char* name;
        bool inProgram;
        bool inData;
        bool programHasFolder;  // a folder named rapo7.ini in the program folder
        bool expectProgram;
    };
    // With no file anywhere, or in the data folder only, the data folder's path is chosen, even
    // when the file does not exist there.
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
            // A directory named rapo7.ini does not count as the settings file, so the data
            // folder's file is chosen.
            ASSERT_TRUE(QDir().mkpath(box.programFolder() + QStringLiteral("/rapo7.ini")));
        }
        const QString expected = QDir::cleanPath(c.expectProgram ? box.programFolder() : box.dataFolder())
            + QStringLiteral("/rapo7.ini");
        // programFolder() and dataFolderPath() give the current sandbox's folders, which is why
        // each case builds its own Sandbox.
        EXPECT_EQ(chooseSettingsPath(programFolder(), dataFolderPath()), expected);
    }

    // Start-up reads the program folder's file and later writes the same one.
    Sandbox box;
    ASSERT_TRUE(writeAll(box.programFolder() + QStringLiteral("/rapo7.ini"), "p"));
    ASSERT_TRUE(writeAll(box.dataFolder() + QStringLiteral("/rapo7.ini"), "d"));
    // Collects the path that start-up reads and the path that shutdown writes; the default-layout
    // step must not appear because a settings file exists.
    QStringList used;
    StartupStepList steps;
    steps.add(StartupStep::ReadSettings, [&](StartupContext& c) { used << c.settingsPath; });
    steps.add(StartupStep::SelectDefaultLayout, [&](StartupContext&) { used << QStringLiteral("default layout"); });
    ShutdownStepList shut;
    shut.add(ShutdownStep::WriteSettingsFile, [&](StartupContext& c) { used << c.settingsPath; });
    StartupContext ctx;
    ctx.run(steps);
    ctx.shutdown(shut);
    const QString inProgram = QDir::cleanPath(box.programFolder()) + QStringLiteral("/rapo7.ini");
    // Both the read and the write use the program folder's file, not the data folder's.
    EXPECT_EQ(used, (QStringList{inProgram, inProgram}));
}

// The steps of the window and the features are called in the order of start-up, each only when its
// condition holds; the settings carried over from the previous version are read.
TEST(Startup, StepsRunInOrderAndOnlyWhenTheirConditionHolds)
{
    // The sandbox is named for version 28; the ksrapo27 folder holds the previous version's
    // settings, which start-up copies (see carryOver.copied below).
    Sandbox box("ksrapo28");
    ASSERT_TRUE(writeAll(box.appData() + QStringLiteral("/ksrapo27/rapo7.ini"), "old"));
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("rapolbl.txt"), "labels"));
    // An empty font marker file is enough for its step to run.
    ASSERT_TRUE(writeAll(box.driveRoot() + QStringLiteral("rapofont.txt"), ""));
    // A legacy product folder in the old place; start-up moves it aside as 商品_Old, and the lists
    // step reports it as adopted.
    ASSERT_TRUE(QDir().mkpath(box.driveRoot() + QStringLiteral("ラポタ_Data/商品_Data")));

    QStringList order;
    // Makes a step that records only its name; order is captured by reference so every step
    // appends to the same list.
    const auto step = [&](const char* name) {
        return [&order, name](StartupContext&) { order << QLatin1String(name); };
    };
    // Makes a step that records its name and the file name of the path the context gives it,
    // showing which file the step was pointed at.
    const auto fileStep = [&](const char* name, QString (*path)(const StartupContext&)) {
        return [&order, name, path](StartupContext& ctx) {
            order << QLatin1String(name) + u':' + QFileInfo(path(ctx)).fileName();
        };
    };
    // Contributed in another order than they run: the table decides, not the contributors.
    StartupStepList steps;
    steps.add(StartupStep::ImportGiftOrder, step("Kovrel"));
    steps.add(StartupStep::ImportAddressBookData, step("kapp5"));
    steps.add(StartupStep::OfferLeftDraft, step("draft"));
    steps.add(StartupStep::PlaceSlipPage, step("scroll"));
    steps.add(StartupStep::ApplyFontMarker, fileStep("fonts", [](const StartupContext& c) { return c.fontMarkerPath(); }));
    steps.add(StartupStep::ApplyLabelFile, fileStep("labels", [](const StartupContext& c) { return c.labelFilePath(); }));
    steps.add(StartupStep::ShowVersion, [&](StartupContext& ctx) { order << ctx.versionLabel; });
    steps.add(StartupStep::RefreshProductLists, step("refresh"));
    steps.add(StartupStep::ReadComplianceSettings, step("compliance"));
    steps.add(StartupStep::SelectDefaultLayout, step("default layout"));
    steps.add(StartupStep::ReadSettings, fileStep("settings", [](const StartupContext& c) { return c.settingsPath; }));
    steps.add(StartupStep::ExchangeDefaults, step("exchange"));
    steps.add(StartupStep::SlipDefaults, step("slip"));
    steps.add(StartupStep::ReceiptDefaults, step("receipt"));
    steps.add(StartupStep::ApplyRuledLineColour, step("ruled"));
    steps.add(StartupStep::FillSlipTitles,
              [&](StartupContext& ctx) { order << QStringLiteral("titles %1").arg(ctx.slipTitles.size()); });
    // The lists see the register once it was made, the legacy folder adopted and checked.
    steps.add(StartupStep::PointFileLists, [&](StartupContext& ctx) {
        // By the time the lists are pointed, all 1000 register files exist.
        order << QStringLiteral("lists %1").arg(registerListing(ctx.dataRoot).size());
        if (QFileInfo(ctx.dataRoot + QStringLiteral("/ラポタ_Data/商品_Old")).isDir())
            order << QStringLiteral("adopted");
    });
    steps.add(StartupStep::PreparePanelsAndLists, step("panels"));
    steps.add(StartupStep::ApplyDateAndRates, [&](StartupContext& ctx) {
        order << QStringLiteral("date ") + ctx.textDay + u' ' + ctx.slipZei[0] + u'/' + ctx.slipZei[1];
    });
    steps.add(StartupStep::InstallMessageHook, [&](StartupContext& ctx) {
        // The hook goes in before any folder is looked for.
        order << (ctx.dataFolder.isEmpty() ? QStringLiteral("hook") : QStringLiteral("hook too late"));
    });

    // The single argument "kapp5" makes the address-book program the companion, so its import step
    // runs and the gift-order step does not.
    StartupContext ctx({QStringLiteral("kapp5")});
    ctx.setToday(QDate(2026, 12, 31));
    ctx.run(steps);
    // The run order differs from the order the steps were added; "default layout" is absent
    // because the carried-over settings file was found, and "titles 5" is the fixed title list,
    // there being no title file.
    const QStringList expected = {
        QStringLiteral("hook"), QStringLiteral("date 2026/12/31 10/8"), QStringLiteral("panels"),
        QStringLiteral("lists 1000"), QStringLiteral("adopted"), QStringLiteral("titles 5"), QStringLiteral("ruled"),
        QStringLiteral("receipt"), QStringLiteral("slip"), QStringLiteral("exchange"),
        QStringLiteral("settings:rapo7.ini"), QStringLiteral("compliance"), QStringLiteral("refresh"),
        QStringLiteral("Ver. 28.00     "), QStringLiteral("labels:rapolbl.txt"), QStringLiteral("fonts:rapofont.txt"),
        QStringLiteral("scroll"), QStringLiteral("draft"), QStringLiteral("kapp5"),
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ctx.carryOver.copied, QStringList{QStringLiteral("rapo7.ini")});
    EXPECT_EQ(ctx.companionToken, CompanionToken::AddressBook);

    // The legacy folder no longer lies at its old place after adoption.
    EXPECT_FALSE(QFileInfo::exists(box.driveRoot() + QStringLiteral("ラポタ_Data/商品_Data")));

    // Next start: no legacy folder, a product missing, started by the gift-order program.
    ASSERT_TRUE(QDir(box.driveRoot() + QStringLiteral("ラポタ_Data/商品_Old")).removeRecursively());
    ASSERT_TRUE(QFile::remove(productRegisterFolder(box.driveRoot()) + QStringLiteral("/042")));
    order.clear();
    // Started by the gift-order program: its step runs last, and the product removed above is put
    // back, so the lists still see 1000 files.
    StartupContext gift({QStringLiteral("Kovrel")});
    gift.run(steps);
    EXPECT_FALSE(order.contains(QStringLiteral("adopted")));
    EXPECT_TRUE(order.contains(QStringLiteral("lists 1000")));
    EXPECT_EQ(gift.registerPrepared.created, 1);
    EXPECT_FALSE(order.contains(QStringLiteral("kapp5")));
    EXPECT_EQ(order.last(), QStringLiteral("Kovrel"));

    // Shutdown: the hook comes off, then the option files are written to the chosen path; the
    // writes alone run again whenever the options are written now.
    QStringList down;
    ShutdownStepList shut;
    // Added in another order than they run: the hook comes off first, then settings, seal and
    // compliance files are written.
    shut.add(ShutdownStep::WriteComplianceSettings, [&](StartupContext&) { down << QStringLiteral("rapoQI.ini"); });
    shut.add(ShutdownStep::SaveDefaultSeal, [&](StartupContext&) { down << QStringLiteral("seal"); });
    shut.add(ShutdownStep::WriteSettingsFile, [&](StartupContext& c) { down << c.settingsPath; });
    shut.add(ShutdownStep::RemoveMessageHook, [&](StartupContext&) { down << QStringLiteral("unhook"); });
    gift.shutdown(shut);
    const QStringList writes = {gift.settingsPath, QStringLiteral("seal"), QStringLiteral("rapoQI.ini")};
    EXPECT_EQ(down, QStringList{QStringLiteral("unhook")} + writes);
    down.clear();
    // Starting at kFirstOptionWrite skips the unhook and runs only the three writes, in the same
    // order.
    gift.shutdown(shut, kFirstOptionWrite);
    EXPECT_EQ(down, writes);
}

// A step has one contributor and the context's own steps take none: nobody wraps or replaces
// another's step.
TEST(Startup, AStepTakesOneContributorAndTheContextsOwnStepsNone)
{
    // Adding a second contributor to a step throws std::logic_error, as does any contributor for a
    // step marked own in kStartupOrder; shutdown steps follow the same rule.
    StartupStepList steps;
    steps.add(StartupStep::ShowVersion, [](StartupContext&) {});
    EXPECT_THROW(steps.add(StartupStep::ShowVersion, [](StartupContext&) {}), std::logic_error);
    for (const StartupStepEntry& entry : kStartupOrder) {
        SCOPED_TRACE(entry.name);
        if (entry.own)
            EXPECT_THROW(steps.add(entry.step, [](StartupContext&) {}), std::logic_error);
    }
    ShutdownStepList shut;
    shut.add(ShutdownStep::WriteSettingsFile, [](StartupContext&) {});
    EXPECT_THROW(shut.add(ShutdownStep::WriteSettingsFile, [](StartupContext&) {}), std::logic_error);
}

TEST(Startup, TodayAndTheSetRatesGoIntoTheSlip)
{
    Sandbox box;
    SlipDocument slip;
    // The first rate is set before start-up; the step below must see it kept while the date is
    // replaced.
    slip.setText(SlipField::TextdZei, 0, QStringLiteral("12"));
    slip.setText(SlipField::TextDay, QStringLiteral("2020/01/01"));
    StartupContext ctx({}, &slip);
    ctx.setToday(QDate(2027, 4, 5));
    QString seen;
    StartupStepList steps;
    steps.add(StartupStep::ApplyDateAndRates, [&](StartupContext& c) {
        seen = c.slip->text(SlipField::TextDay) + u' ' + c.slip->slipZei(0) + u'/' + c.slip->slipZei(1);
    });
    ctx.run(steps);
    // The old date 2020/01/01 becomes today, 2027/04/05; the set rate 12 stays and the second rate
    // is the default 8.
    EXPECT_EQ(seen, QStringLiteral("2027/04/05 12/8"));
    // The context takes the rate from the slip, so ctx.slipZei[0] reads 12 as well.
    EXPECT_EQ(ctx.slipZei[0], QStringLiteral("12"));
    EXPECT_FALSE(slip.loadingSlip());
}

// The companion token is recognised only when the command line is exactly one argument equal to
// "kapp5" or "Kovrel", case included; a trailing blank, a second argument or an empty string gives
// None.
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
        // The arguments are joined with '|' so the trace shows where one argument ends and the
        // next begins.
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        EXPECT_EQ(companionTokenFrom(c.args), c.token);
    }
}
