// The closing-period panel in the window: 計算 on a chosen slip gathers its customer's slips,
// the closing day and the hand selection change the totals, 24 selects all and 25 puts the
// carried-over amount back to 0.
#include "invoice/ui/ClosingPeriodPanel.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

using ClosingPanel = test::StartedWindow;

TEST_F(ClosingPanel, GathersSelectsAndTotals)
{
    auto save = [&](const char* day, const char* number, const char* price) {
        doc.NewSlip();
        doc.setTaxMode(SlipDocument::OuterTax);
        doc.setText(F::TextDay, QString::fromLatin1(day));
        doc.setText(F::TextUserNo, QString::fromLatin1(number));
        doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
        doc.setText(F::TextSuu, 0, QStringLiteral("1"));
        doc.setText(F::TextTanka, 0, QString::fromLatin1(price));
        ASSERT_TRUE(form.slipFiles().SaveSlip(false).saved());
    };
    save("2024/01/15", "1", "1000");
    save("2024/02/15", "2", "2000");

    form.dispatch(8, 1, 0);  // the open panel
    ASSERT_TRUE(form.slipFiles().list().selectName(QStringLiteral("240115_00000001_山田商店")));
    form.dispatch(21, 1, 0);  // 計算
    ClosingPeriodPanel* panel = form.closingPeriodPanel();
    ASSERT_TRUE(form.closingPanel()->isVisible());
    EXPECT_EQ(panel->listGD()->count(), 2);
    EXPECT_EQ(panel->listGD()->selectedItems().size(), 2);
    EXPECT_EQ(panel->total(2, 2)->text(), QStringLiteral("3300"));
    EXPECT_EQ(QApplication::focusWidget(), panel->listGD());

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
    form.dispatch(24, 1, 0);
    EXPECT_EQ(panel->total(0, 1)->text(), QStringLiteral("300"));

    // The carried-over amount typed, then 25 puts it back to 0.
    panel->carriedOver()->setText(QStringLiteral("1500"));
    emit panel->carriedOver()->textEdited(QStringLiteral("1500"));  // as typing reports it
    panel->refresh();
    EXPECT_EQ(panel->carriedOver()->text(), QStringLiteral("1500"));
    form.dispatch(25, 1, 0);
    EXPECT_EQ(panel->carriedOver()->text(), QStringLiteral("0"));

    form.dispatch(22, 1, 0);  // 戻る
    EXPECT_FALSE(form.closingPanel()->isVisible());
}

} // namespace
