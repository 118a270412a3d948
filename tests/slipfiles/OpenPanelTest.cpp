// The open panel widget: its binding to the saved-slip list, the search keys and presses, and the
// signals it gives the window.
#include "platform/ui/PictureButton.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/ui/OpenPanel.h"
#include "slipfiles/SlipFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

void press(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, button, mods);
    QApplication::sendEvent(w, &e);
}

void release(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, Qt::NoButton, mods);
    QApplication::sendEvent(w, &e);
}

struct OpenPanelTest : ::testing::Test {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    SlipFiles files{doc, &prompter, dir.path()};
    OpenPanel panel{files};

    void SetUp() override
    {
        files.list().setNames({QStringLiteral("231220_00000001_ABC商事"), QStringLiteral("240105_00000002_山田商店"),
                               QStringLiteral("240110_00000003_鈴木商店"), QStringLiteral("240201_00000004_山田商店")});
        files.list().selectLast();
        panel.show();
    }
};

TEST_F(OpenPanelTest, ShowsTheListAndFollowsItsSelection)
{
    EXPECT_EQ(panel.titleBand()->text(), QStringLiteral("　開　く"));
    EXPECT_EQ(panel.note()->text(), QStringLiteral("※上記一覧からの検索です。伝票内の語句の検索はできません"));
    ASSERT_EQ(panel.fileRireki()->count(), 4);
    EXPECT_EQ(panel.fileRireki()->item(1)->text(), QStringLiteral("240105_00000002_山田商店"));
    EXPECT_EQ(panel.fileRireki()->currentRow(), 3);

    panel.fileRireki()->setCurrentRow(1);  // the user's click
    EXPECT_EQ(files.list().selectedIndex(), 1);
    files.list().select(2);
    EXPECT_EQ(panel.fileRireki()->currentRow(), 2);
    files.list().select(-1);
    EXPECT_TRUE(panel.fileRireki()->selectedItems().isEmpty());

    // The search list and the caption of CommandKensaku after the first build.
    EXPECT_EQ(panel.commandKensaku()->text(), QString());
    panel.comboKensaku()->setEditText(QStringLiteral("typed"));
    files.addSearchNames();
    EXPECT_EQ(panel.commandKensaku()->text(), QStringLiteral("検索"));
    ASSERT_EQ(panel.comboKensaku()->count(), 3);
    EXPECT_EQ(panel.comboKensaku()->itemText(0), QStringLiteral("山田商店"));
    EXPECT_EQ(panel.comboKensaku()->currentText(), QStringLiteral("typed"));
    // A later opening puts the new customer on top and keeps the typed text; a pick from the
    // list becomes the search text.
    files.list().setNames(files.list().names() + QStringList{QStringLiteral("240301_00000005_佐藤商店")});
    files.addSearchNames();
    ASSERT_EQ(panel.comboKensaku()->count(), 4);
    EXPECT_EQ(panel.comboKensaku()->itemText(0), QStringLiteral("佐藤商店"));
    EXPECT_EQ(panel.comboKensaku()->itemText(1), QStringLiteral("山田商店"));
    EXPECT_EQ(panel.comboKensaku()->currentText(), QStringLiteral("typed"));
    panel.comboKensaku()->setCurrentIndex(1);
    EXPECT_EQ(panel.comboKensaku()->currentText(), QStringLiteral("山田商店"));

    // 計算 follows the slip's tax columns.
    EXPECT_FALSE(panel.pictureButton(OpenPanel::kCalcButton)->isHidden());
    doc.setNotZei(true);
    EXPECT_TRUE(panel.pictureButton(OpenPanel::kCalcButton)->isHidden());
}

TEST_F(OpenPanelTest, EnterAndThePressOnCommandKensakuSearchWithTheShiftState)
{
    panel.comboKensaku()->setEditText(QStringLiteral("2401"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(panel.comboKensaku()->lineEdit(), &enter);
    EXPECT_EQ(files.list().selectedIndex(), 2);  // upward

    files.list().selectLast();
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::ShiftModifier);
    QApplication::sendEvent(panel.comboKensaku()->lineEdit(), &shiftEnter);
    EXPECT_EQ(files.list().selectedIndex(), 1);  // downward, wrapped
    EXPECT_EQ(panel.comboKensaku()->count(), 0);  // Enter adds nothing to the drop-down list

    // The search runs on the press, not on the release.
    files.list().selectLast();
    press(panel.commandKensaku(), QPoint(3, 3), Qt::ShiftModifier);
    EXPECT_EQ(files.list().selectedIndex(), 1);
    release(panel.commandKensaku(), QPoint(3, 3), Qt::ShiftModifier);
    EXPECT_EQ(files.list().selectedIndex(), 1);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(OpenPanelTest, TheSearchTextIsWhatTheUserTyped)
{
    // With the customer names listed, typing the start of one of them must not complete it:
    // "山田" searches every 山田 customer, not only the listed 山田商店.
    files.list().setNames({QStringLiteral("240101_00000001_山田工務店"), QStringLiteral("240105_00000002_山田商店"),
                           QStringLiteral("240110_00000003_ABC商事")});
    files.list().selectLast();
    files.addSearchNames();
    QLineEdit* edit = panel.comboKensaku()->lineEdit();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);  // the user clicks into the box
    QApplication::sendEvent(edit, &focusIn);
    for (const QString& key : {QStringLiteral("山"), QStringLiteral("田")}) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(edit, &typed);
    }
    EXPECT_EQ(panel.comboKensaku()->currentText(), QStringLiteral("山田"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(files.list().selectedIndex(), 1);
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(files.list().selectedIndex(), 0);  // 山田工務店 is found too
}

TEST_F(OpenPanelTest, SignalsTheCommandsToTheWindow)
{
    QList<QList<int>> released;
    QObject::connect(&panel, &OpenPanel::pictureButtonReleased,
                     [&](int index, int b, int shift) { released.append({index, b, shift}); });
    int copies = 0;
    int opens = 0;
    QObject::connect(&panel, &OpenPanel::copyAsNewRequested, [&] { ++copies; });
    QObject::connect(&panel, &OpenPanel::openRequested, [&] { ++opens; });

    // A picture button runs its command on the release of a button pressed on it.
    QWidget* del = panel.pictureButton(OpenPanel::kDeleteButton);
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(del->toolTip(), QStringLiteral("削除"));
    release(del, QPoint(2, 2), Qt::NoModifier);
    EXPECT_TRUE(released.isEmpty());
    press(del, QPoint(2, 2), Qt::NoModifier, Qt::RightButton);
    release(del, QPoint(2, 2), Qt::ShiftModifier, Qt::RightButton);
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released.first(), (QList<int>{OpenPanel::kDeleteButton, 2, 1}));  // right button, Shift

    // Ctrl alone pressed on an entry selects it and asks for a copy; Ctrl with Shift does not.
    QListWidget* list = panel.fileRireki();
    const QPoint onFirst = list->visualItemRect(list->item(0)).center();
    press(list->viewport(), onFirst, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(files.list().selectedIndex(), 0);
    press(list->viewport(), list->visualItemRect(list->item(1)).center(), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(copies, 1);

    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(opens, 1);

    // Hovering tints a button; moving over the panel removes the tint.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), del->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(del, &move);
    EXPECT_EQ(panel.highlightIndex(), OpenPanel::kDeleteButton);
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), panel.mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&panel, &away);
    EXPECT_EQ(panel.highlightIndex(), -1);
}

} // namespace
