// How often the window lists the slip-files folder: once at the start, once per opening of the
// open panel, once after a delete, never for a save or a copy as new. A slip another PC put
// into the shared folder appears when the panel opens, not when this PC saves. The panel's
// list is built at its first opening, not at the start.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "slip/SlipDocument.h"
#include "slipfiles/CustomerSuggestions.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/ui/OpenPanel.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// A slip file of customer, day and number, written as a PC saves it.
QString putSlip(const QString& folder, const char* day, int number, const QString& customer)
{
    SlipDocument slip;
    slip.setText(F::TextDay, QString::fromUtf8(day));
    slip.setText(F::TextUserNo, QString::number(number));
    slip.setText(F::Text1, 3, customer);
    slip.setText(F::TextHinmei, 0, QStringLiteral("りんご"));
    const QString name = slipFileNameLeavingSlip(slip);
    EXPECT_TRUE(writeCp932Lines(joinPath(folder, name), slipFileText(slip).lines).ok);
    return name;
}

// Names one a line, as a failure shows them.
std::string lines(const QStringList& names)
{
    return names.join(u'\n').toStdString();
}

std::string entries(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return lines(names);
}

// 開く: the panel shows at once; the folder's names come in when its reading is done.
void openPanel(Form1& form)
{
    form.dispatch(8, 1, 0);
    QElapsedTimer t;
    t.start();
    while (form.slipFiles().list().reading() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(form.slipFiles().list().reading());
}

TEST(SlipListing, ASaveListsNothingAndEachOpeningOfThePanelListsOnce)
{
    test::Sandbox box;
    const QString folder = slipFilesFolder(box.driveRoot());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString older = putSlip(folder, "2024/01/10", 1, QStringLiteral("山田商店"));
    const QString newer = putSlip(folder, "2024/02/01", 2, QStringLiteral("鈴木商店"));

    test::StartedSession s;
    Form1& form = s.form;
    SlipList& list = form.slipFiles().list();
    QListWidget* panel = form.openPanel()->fileRireki();
    const auto reads = [&] { return list.folderReads(); };
    ASSERT_EQ(reads(), 1) << "the start lists the folder once";
    EXPECT_EQ(lines(list.names()), lines(QStringList{older, newer}));
    EXPECT_EQ(list.selectedName(), newer);
    EXPECT_EQ(panel->count(), 0) << "the panel is filled at its first opening, not at the start";

    // Another PC saves into the shared folder meanwhile.
    const QString otherPc = putSlip(folder, "2024/03/01", 9, QStringLiteral("他店"));
    QString saved;

    struct Step {
        const char* what;
        std::function<void()> run;
        int listings;                 // folder listings the step makes
        std::function<void()> check;  // what the user sees after it
    };
    const std::vector<Step> steps = {
        {"保存 of a new slip",
         [&] {
             s.doc.setText(F::TextDay, QStringLiteral("2024/02/15"));
             s.doc.setText(F::TextUserNo, QStringLiteral("00000003"));
             s.doc.setText(F::Text1, 3, QStringLiteral("佐藤商店"));
             s.doc.setText(F::TextHinmei, 0, QStringLiteral("みかん"));
             s.prompter.queue(PromptAnswer::Yes);
             form.dispatch(20, 1, 0);
             saved = form.slipFiles().ownFileName();
         },
         0,
         [&] {
             // Listed and selected, its customer offered first; the other PC's slip not yet.
             ASSERT_FALSE(saved.isEmpty());
             EXPECT_EQ(lines(list.names()), lines(QStringList{older, newer, saved}));
             EXPECT_EQ(list.selectedName(), saved);
             const auto offered = form.customerSuggestions().matching(QStringLiteral("商店"));
             ASSERT_FALSE(offered.isEmpty());
             EXPECT_EQ(offered.first(), (CustomerSuggestions::Customer{QStringLiteral("佐藤商店"), saved}));
             EXPECT_EQ(panel->count(), 0);
         }},
        {"保存 once more under its own name",
         [&] {
             s.prompter.queue(PromptAnswer::Yes);
             form.dispatch(20, 1, 0);
         },
         0, [&] { EXPECT_EQ(lines(list.names()), lines(QStringList{older, newer, saved})); }},
        {"開く (the panel)", [&] { openPanel(form); }, 1,
         [&] {
             // The other PC's slip is shown now, the saved one still selected.
             EXPECT_EQ(entries(panel), lines(QStringList{older, newer, saved, otherPc}));
             EXPECT_EQ(panel->currentItem() ? panel->currentItem()->text() : QString(), saved);
             EXPECT_EQ(form.customerSuggestions().matching(QStringLiteral("他店")).size(), 1);
             EXPECT_EQ(list.customerNames().value(0), QStringLiteral("他店"));  // the search list, newest first
         }},
        {"閉じる", [&] { form.dispatch(9, 1, 0); }, 0, [] {}},
        {"開く again", [&] { openPanel(form); }, 1,
         [&] { EXPECT_EQ(entries(panel), lines(QStringList{older, newer, saved, otherPc})); }},
        {"Ctrl+press: copy as new",
         [&] {
             const QListWidgetItem* item = panel->findItems(older, Qt::MatchExactly).value(0);
             ASSERT_NE(item, nullptr);
             const QPointF at = panel->visualItemRect(item).center();
             QMouseEvent press(QEvent::MouseButtonPress, at, panel->viewport()->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::ControlModifier);
             QApplication::sendEvent(panel->viewport(), &press);
         },
         0,
         [&] {
             EXPECT_FALSE(form.openPanel()->isVisible());
             EXPECT_EQ(s.doc.text(F::TextUserNo), QStringLiteral("00000002"));
         }},
        {"開く and 削除 of a slip",
         [&] {
             openPanel(form);
             list.selectName(otherPc);
             s.prompter.queue(PromptAnswer::Yes);
             form.dispatch(10, 1, 0);
         },
         2,  // the opening, then the delete
         [&] {
             EXPECT_FALSE(QFileInfo::exists(joinPath(folder, otherPc)));
             EXPECT_EQ(entries(panel), lines(QStringList{older, newer, saved}));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = reads();
        step.run();
        EXPECT_EQ(reads() - before, step.listings);
        step.check();
    }

    // A save while the panel shows its list puts the entry into it at its place.
    s.doc.setText(F::TextDay, QStringLiteral("2024/01/20"));
    s.doc.setText(F::TextUserNo, QStringLiteral("00000001"));
    s.doc.setText(F::Text1, 3, QStringLiteral("田中商店"));
    s.prompter.queue(PromptAnswer::Yes);
    const int before = reads();
    form.dispatch(20, 1, 0);
    const QString tanaka = form.slipFiles().ownFileName();
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(entries(panel), lines(QStringList{older, tanaka, newer, saved}));
    EXPECT_EQ(panel->currentItem() ? panel->currentItem()->text() : QString(), tanaka);
}

} // namespace
