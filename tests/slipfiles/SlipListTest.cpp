// Slip numbers, the saved-slip list, its search and the commands of the open panel.
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/CustomerSuggestions.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/SlipList.h"
#include "slipfiles/SlipNumbering.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::writeAll;
using F = SlipField;

namespace {

QStringList toList(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromUtf8(n);
    return out;
}

// ---- Numbering -----------------------------------------------------------------------------------------

TEST(SlipNumbering, ProposesTheNextNumber)
{
    const QStringList yamada = toList({"240110_00000005_山田商店", "240115_00000003_山田商店"});
    const QStringList two = toList({"240110_00000005_山田商店", "240115_00000002_鈴木商店"});
    struct Case {
        const char* what;
        QStringList names;
        const char* customer;
        int shift;
        const char* number;
        const char* customerAfter;
    } cases[] = {
        {"no saved slips, per customer", {}, "山田商店", 0, "00000001", "山田商店"},
        {"no saved slips, all slips", {}, "山田商店", 1, "00000001", "山田商店"},
        {"the later date decides", yamada, "山田商店", 0, "00000004", "山田商店"},
        {"Shift: highest of all", two, "山田商店", 1, "00000006", "山田商店"},
        {"a customer without slips", two, "佐藤商店", 0, "00000001", "佐藤商店"},
        {"an empty customer: all slips", two, "", 0, "00000006", ""},
        {"Shift with Ctrl is no Shift", two, "鈴木商店", 3, "00000003", "鈴木商店"},
        {"a widened name finds its slips", toList({"240101_00000007_Ａ／Ｂ商店", "240102_00000009_X"}), "A/B商店", 0,
         "00000008", "A/B商店"},
        {"a full-width comma", toList({"240101_00000004_山田、商店"}), "山田，商店", 0, "00000005", "山田,商店"},
        {"names that are no slip names", toList({"memo", "240101_0000001"}), "", 0, "00000002", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlipDocument doc;
        doc.setText(F::Text1, 3, QString::fromUtf8(c.customer));
        NextSlipNo(doc, c.names, c.shift);
        EXPECT_EQ(doc.text(F::TextUserNo), QString::fromUtf8(c.number));
        EXPECT_EQ(doc.text(F::Text1, 3), QString::fromUtf8(c.customerAfter));
    }
}

// ---- The list ----------------------------------------------------------------------------------------

struct SlipListTest : ::testing::Test {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    SlipFiles files{doc, &prompter, dir.path()};

    void addFiles(const QStringList& names)
    {
        for (const QString& n : names)
            ASSERT_TRUE(writeAll(dir.filePath(n), "x\r\n"));
    }
    SlipList& list() { return files.list(); }
    QString selected() { return list().selectedName(); }
};

TEST_F(SlipListTest, ReadsTheFolderSortedAndSelectsTheLastEntry)
{
    addFiles(toList({"240115_00000002_山田商店", "231231_00000009_Ｚ", "240110_00000001_鈴木商店", ".hidden"}));
    QDir().mkpath(dir.filePath(QStringLiteral("240101_00000001_folder")));
    files.pointAtFolder(dir.path());
    EXPECT_EQ(list().names(), toList({"231231_00000009_Ｚ", "240110_00000001_鈴木商店", "240115_00000002_山田商店"}));
    EXPECT_EQ(selected(), QStringLiteral("240115_00000002_山田商店"));

    // A missing folder lists nothing.
    files.pointAtFolder(dir.filePath(QStringLiteral("none")));
    EXPECT_TRUE(list().isEmpty());
    EXPECT_FALSE(list().hasSelection());
}

TEST_F(SlipListTest, SaveSelectsTheSavedFile)
{
    addFiles(toList({"240110_00000001_鈴木商店", "240301_00000001_佐藤商店"}));
    files.pointAtFolder(dir.path());
    test::typeSlip(doc, {.day = "2024/02/01", .number = "5"});
    ASSERT_TRUE(files.SaveSlip(false).saved());
    EXPECT_EQ(list().count(), 3);
    EXPECT_EQ(selected(), QStringLiteral("240201_00000005_山田商店"));  // in the middle of the list
    doc.setText(F::TextDay, QStringLiteral("2024/04/01"));
    ASSERT_TRUE(files.SaveSlip(false).saved());
    EXPECT_EQ(list().selectedIndex(), 3);  // the last entry
}

// A save puts its name into the list without reading the folder: the entries, the selection
// and the customers offered under the name box come out as a full reread would make them.
TEST_F(SlipListTest, ANamePutInByASaveGivesWhatARereadGives)
{
    const QStringList start = toList({"240110_00000001_山田商店", "240112_00000001_鈴木商店", "240115_00000002_山田商店"});
    addFiles(start);
    files.pointAtFolder(dir.path());
    ASSERT_EQ(list().count(), 3);
    list().select(1);
    CustomerSuggestions kept(list());
    const char* const saved[] = {
        "240120_00000001_佐藤商店",  // a new customer, newest
        "240111_00000001_田中商店",  // a new customer among older slips
        "240113_00000003_山田商店",  // an older slip of a listed customer
        "240201_00000004_鈴木商店",  // a newer slip of a listed customer: to the top
        "240201_00000004_鈴木商店",  // the same name again
        "231201_00000001_",         // no customer
        "memo",                     // no slip name
        "240101_00000001_Ａ商店",
    };
    const int reads = list().folderReads();
    QStringList all = start;
    for (const char* name : saved) {
        SCOPED_TRACE(name);
        const QString selectedBefore = selected();
        const int at = list().insertName(QString::fromUtf8(name));
        if (!all.contains(QString::fromUtf8(name)))
            all.append(QString::fromUtf8(name));
        all.sort();
        EXPECT_EQ(list().names(), all);
        EXPECT_EQ(list().names().at(at), QString::fromUtf8(name));
        EXPECT_EQ(selected(), selectedBefore);

        SlipList reread;
        reread.setFolder(dir.path());
        addFiles({QString::fromUtf8(name)});
        reread.reload();
        EXPECT_EQ(reread.names(), list().names());
        const CustomerSuggestions fresh(reread);
        EXPECT_EQ(kept.customerCount(), fresh.customerCount());
        const auto offered = [](const CustomerSuggestions& c) {
            QStringList shown;
            for (const CustomerSuggestions::Customer& customer : c.matching(QStringLiteral("商")))
                shown << customer.name + u' ' + customer.latestFile;
            return shown.join(u'\n').toStdString();
        };
        EXPECT_EQ(offered(kept), offered(fresh));
    }
    EXPECT_EQ(list().folderReads(), reads);
    // The files of the saved names now lie in the folder: its reread finds nothing new.
    list().reload();
    EXPECT_EQ(list().names(), all);
}

// The start reads the folder on a thread of its own. The list shows the names it held until the
// reading is taken in, and keeps the entry selected meanwhile by its name; a save made before
// the reading was taken in is not lost by it.
TEST_F(SlipListTest, AReadingUnderWayLosesNeitherASaveNorTheSelection)
{
    addFiles(toList({"240110_00000001_鈴木商店", "240301_00000001_佐藤商店"}));
    files.pointAtFolder(dir.path());
    doc.setText(F::TextDay, QStringLiteral("2024/02/01"));
    doc.setText(F::TextUserNo, QStringLiteral("5"));
    doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
    ASSERT_TRUE(files.SaveSlip(false).saved());
    EXPECT_EQ(list().names(), toList({"240110_00000001_鈴木商店", "240201_00000005_山田商店", "240301_00000001_佐藤商店"}));
    EXPECT_EQ(selected(), QStringLiteral("240201_00000005_山田商店"));

    // Another reading: meanwhile the held names are shown and chosen from.
    addFiles(toList({"231201_00000001_田中商店"}));
    list().reloadInBackground(false);
    EXPECT_EQ(list().heldNames().size(), 3);
    list().select(0);
    EXPECT_EQ(list().names().size(), 4);  // waits for the reading
    EXPECT_FALSE(list().reading());
    EXPECT_EQ(selected(), QStringLiteral("240110_00000001_鈴木商店"));
    EXPECT_EQ(list().selectedIndex(), 1);
}

TEST_F(SlipListTest, CustomerNamesFirstAndLaterBuilds)
{
    addFiles(toList({"240110_00000001_山田商店", "240112_00000001_鈴木商店", "240115_00000002_山田商店"}));
    files.pointAtFolder(dir.path());
    EXPECT_EQ(list().kensakuCaption(), QString());
    EXPECT_EQ(files.addSearchNames(), 2);
    EXPECT_EQ(list().customerNames(), toList({"山田商店", "鈴木商店"}));
    EXPECT_EQ(list().kensakuCaption(), QStringLiteral("検索"));

    // A later opening: the new customer goes to the top; the visit stops at the next listed
    // customer, so an older unlisted one (田中商店, before 山田商店's latest slip) is not added.
    addFiles(toList({"240120_00000001_佐藤商店", "240111_00000009_田中商店"}));
    list().reload();
    EXPECT_EQ(files.addSearchNames(), 1);
    EXPECT_EQ(list().customerNames(), toList({"佐藤商店", "山田商店", "鈴木商店"}));
    EXPECT_EQ(files.addSearchNames(), 0);

    EXPECT_EQ(SlipList::customerOfName(QStringLiteral("240101_00000001_A_B")), QStringLiteral("B"));
    EXPECT_EQ(SlipList::customerOfName(QStringLiteral("memo")), QStringLiteral("memo"));
}

TEST_F(SlipListTest, SearchWalksTheListAndWraps)
{
    const QStringList names = toList({"231220_00000001_ABC商事", "240105_00000002_山田商店", "240110_00000003_鈴木商店",
                                      "240201_00000004_山田商店"});
    struct Step {
        const char* what;
        int selectBefore;  // -1: none
        const char* text;
        int shift;
        int selectedAfter;
        bool message;
    } steps[] = {
        {"2401 upward from the last entry", 3, "2401", 0, 2, false},
        {"2401 with Shift wraps to the first entries", 3, "2401", 1, 1, false},
        {"Shift with Ctrl searches upward", 3, "2401", 3, 2, false},
        {"letter case is ignored", 1, "abc", 0, 0, false},
        {"the number and the customer count", 0, "00000004", 1, 3, false},
        {"an empty text selects the neighbour", 2, "", 0, 1, false},
        {"an empty text with Shift", 2, "", 1, 3, false},
        {"no selection: from the last entry", -1, "山田", 0, 1, false},
        {"only the selected entry matches", 0, "ABC", 0, 0, true},
        {"nothing matches", 2, "佐藤", 1, 2, true},
    };
    list().setNames(names);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        prompter.clear();
        list().select(s.selectBefore);
        files.SearchSlipList(s.shift, QString::fromUtf8(s.text));
        EXPECT_EQ(list().selectedIndex(), s.selectedAfter);
        ASSERT_EQ(prompter.prompts().size(), s.message ? 1 : 0);
        if (s.message) {
            const Prompt& m = prompter.prompts().first();
            EXPECT_EQ(m.text, QStringLiteral("検索しましたが、見つかりませんでした"));
            EXPECT_EQ(m.title, QStringLiteral("検索"));
            EXPECT_EQ(m.icon, PromptIcon::Information);
        }
    }

    // A single saved slip is never found: the selected entry is not tried.
    list().setNames(toList({"240105_00000002_山田商店"}));
    prompter.clear();
    files.SearchSlipList(0, QStringLiteral("山田"));
    EXPECT_EQ(prompter.prompts().size(), 1);
    // An empty list does nothing at all.
    list().setNames({});
    prompter.clear();
    files.SearchSlipList(0, QStringLiteral("山田"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(SlipListTest, DeleteAsksAndRereadsTheFolder)
{
    addFiles(toList({"240110_00000001_鈴木商店", "240115_00000002_山田商店"}));
    files.pointAtFolder(dir.path());

    list().select(-1);
    files.deleteSelected();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("削除するファイルを選択してください"));
    EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("ファイル削除"));
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);

    // No keeps the file, and the list is read again all the same.
    list().select(0);
    addFiles(toList({"240120_00000001_佐藤商店"}));
    prompter.clear();
    prompter.queue(PromptAnswer::No);
    files.deleteSelected();
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& q = prompter.prompts().first();
    EXPECT_EQ(q.text, QStringLiteral("ファイル 240110_00000001_鈴木商店 を削除しますか？"));
    EXPECT_EQ(q.title, QStringLiteral("ファイル削除"));
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(q.icon, PromptIcon::Exclamation);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("240110_00000001_鈴木商店"))));
    EXPECT_EQ(list().count(), 3);
    EXPECT_EQ(selected(), QStringLiteral("240110_00000001_鈴木商店"));

    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    files.deleteSelected();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("240110_00000001_鈴木商店"))));
    EXPECT_EQ(list().names(), toList({"240115_00000002_山田商店", "240120_00000001_佐藤商店"}));
    EXPECT_FALSE(list().hasSelection());
}

TEST_F(SlipListTest, OpenCommandsNeedASelection)
{
    struct Case {
        OpenOutcome (SlipFiles::*command)();
        const char* title;
    } cases[] = {{&SlipFiles::openSelected, "開く"}, {&SlipFiles::openForCalculation, "計算"}};
    for (const Case& c : cases) {
        prompter.clear();
        EXPECT_EQ((files.*c.command)(), OpenOutcome::NoSelection);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("ファイルを選択してください"));
        EXPECT_EQ(prompter.prompts().first().title, QString::fromUtf8(c.title));
        EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);
    }

    // A selected entry whose file has gone: the read-error message, and LoadingSlip is clear.
    list().setNames(toList({"240110_00000001_鈴木商店"}));
    list().selectLast();
    prompter.clear();
    EXPECT_EQ(files.openSelected(), OpenOutcome::ReadError);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("ファイル読込エラー53-"));
    EXPECT_FALSE(doc.loadingSlip());
}

TEST_F(SlipListTest, CopyAsNewOpensWithTheNextNumberAndToday)
{
    // The customer's latest slip holds number 2; an older one holds 5.
    test::typeSlip(doc, {.item = "りんご", .quantity = "3", .price = "100"});
    for (const char* day : {"2024/01/10", "2024/01/15"}) {
        doc.setText(F::TextDay, QString::fromLatin1(day));
        doc.setText(F::TextUserNo, QString::fromLatin1(day[9] == '0' ? "5" : "2"));
        ASSERT_TRUE(files.SaveSlip(false).saved());
    }
    files.pointAtFolder(dir.path());
    ASSERT_EQ(selected(), QStringLiteral("240115_00000002_山田商店"));

    int opened = 0;
    QObject::connect(&files, &SlipFiles::slipOpened, [&](const QString&) { ++opened; });
    doc.NewSlip();
    const QDate today(2026, 3, 1);
    EXPECT_EQ(files.copyAsNew(today), OpenOutcome::Opened);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000003"));
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2026/03/01"));
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("りんご"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("300"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

} // namespace
