// The closing-period panel: 計算 on a chosen slip gathers its customer's slips, the closing
// day and the hand selection change the totals, 24 selects all and 25 puts the carried-over
// amount back to 0.
#include "InvoiceDesk.h"
#include "support/CustomerSlips.h"
#include "invoice/ui/ClosingPeriodPanel.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

class ClosingPanel : public test::InvoiceDesk {
protected:
    // A saved slip of 山田商店 with one line of one piece at price.
    void save(const char* day, const char* number, const char* price)
    {
        test::typeYamadaSlip(doc, day, number, price);
        ASSERT_TRUE(files.SaveSlip(false).saved());
    }
};

TEST_F(ClosingPanel, GathersSelectsAndTotals)
{
    save("2024/01/15", "1", "1000");
    save("2024/02/15", "2", "2000");

    calculate(QStringLiteral("240115_00000001_山田商店"));
    EXPECT_EQ(panel->listGD()->count(), 2);
    EXPECT_EQ(panel->listGD()->selectedItems().size(), 2);
    EXPECT_EQ(panel->total(2, 2)->text(), QStringLiteral("3300"));

    // 月末締め around 2024/01/15: January only, said first.
    prompter.clear();
    panel->comboGD()->setCurrentIndex(6);
    emit panel->comboGD()->activated(6);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("2024/01/01 ～ 2024/01/31\nを選択します"));
    EXPECT_EQ(panel->total(2, 2)->text(), QStringLiteral("1100"));
    EXPECT_EQ(panel->listGD()->selectedItems().size(), 1);

    // A selection by hand recomputes at once; 24 selects all again.
    panel->listGD()->item(1)->setSelected(true);
    EXPECT_EQ(panel->total(2, 2)->text(), QStringLiteral("3300"));
    panel->listGD()->clearSelection();
    EXPECT_EQ(panel->total(2, 0)->text(), QStringLiteral("0"));
    commands.run(Command::SelectAllClosingSlips);  // 24
    EXPECT_EQ(panel->total(0, 1)->text(), QStringLiteral("300"));

    // The carried-over amount typed, then 25 puts it back to 0.
    panel->carriedOver()->setText(QStringLiteral("1500"));
    emit panel->carriedOver()->textEdited(QStringLiteral("1500"));  // as typing reports it
    panel->refresh();
    EXPECT_EQ(panel->carriedOver()->text(), QStringLiteral("1500"));
    commands.run(Command::ResetCarriedOver);  // 25
    EXPECT_EQ(panel->carriedOver()->text(), QStringLiteral("0"));
}

// Chooses an entry of a drop-down list as the user does: opens the list, moves to the entry
// and presses Enter (the way to choose again the entry the list already shows).
void choose(QComboBox* combo, int entry)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(combo->model()->index(entry, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QApplication::processEvents();
}

// What ComboGD shows is what is selected: 計算 selects every candidate and shows no period,
// and every choice of a closing day, the one already shown included, applies its period.
TEST_F(ClosingPanel, TheClosingDayShownIsThePeriodSelected)
{
    save("2023/12/28", "1", "400");   // the month before
    save("2024/01/15", "2", "1000");
    save("2024/01/20", "3", "2000");
    QComboBox* combo = panel->comboGD();
    const int monthEnd = combo->count() - 1;
    ASSERT_EQ(combo->itemText(monthEnd), QStringLiteral("月末締め"));
    const QString all = QStringLiteral("3740");
    const QString january = QStringLiteral("3300");

    for (int round = 0; round < 2; ++round) {
        calculate(QStringLiteral("240115_00000002_山田商店"));
        EXPECT_EQ(panel->listGD()->selectedItems().size(), 3) << round;
        EXPECT_EQ(panel->total(2, 2)->text(), all) << round;
        EXPECT_EQ(combo->currentIndex(), 0) << round;  // 締め日の選択: no period
        EXPECT_EQ(combo->currentText(), QStringLiteral("締め日の選択")) << round;

        // The same entry twice: each choice says the period and selects it.
        for (int again = 0; again < 2; ++again) {
            prompter.clear();
            choose(combo, monthEnd);
            ASSERT_EQ(prompter.prompts().size(), 1) << round << again;
            EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("2024/01/01 ～ 2024/01/31\nを選択します"));
            EXPECT_EQ(panel->listGD()->selectedItems().size(), 2) << round << again;
            EXPECT_EQ(panel->total(2, 2)->text(), january) << round << again;
            EXPECT_EQ(combo->currentIndex(), monthEnd) << round << again;
            // A slip picked by hand leaves the period: the list shows none, and choosing the
            // period again puts the selection back.
            if (again == 0) {
                panel->listGD()->item(0)->setSelected(true);
                EXPECT_EQ(panel->total(2, 2)->text(), all);
                EXPECT_EQ(combo->currentIndex(), 0);
            }
        }
        commands.run(Command::SelectAllClosingSlips);  // 24, select all: no period either
        EXPECT_EQ(combo->currentIndex(), 0) << round;
        choose(combo, monthEnd);
        EXPECT_EQ(panel->total(2, 2)->text(), january) << round;
        frame->hide();  // 戻る
    }
}

} // namespace
