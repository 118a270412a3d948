// The known customers offered under the customer name box Text1(3) of the real window: typed
// keys and input-method commits offer the customers of the saved slips, newest first; a choice
// by Enter or by a click fills the customer block from the customer's latest slip; Escape, a
// blank box or leaving it close the list without changing anything.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "shell/CustomerPickerList.h"
#include "shell/Form1.h"
#include "shell/SlipPage.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

struct Block {
    const char* postal;
    const char* address1;
    const char* address2;
    const char* name;
    const char* bottom;
    const char* honorific;
};

class CustomerPickerWindow : public test::StartedWindow {
protected:
    // Saves a slip of the customer with the given block under day and number.
    void saveSlip(const char* day, int number, const Block& b)
    {
        SlipDocument slip;
        slip.setText(F::TextDay, QString::fromUtf8(day));
        slip.setText(F::TextUserNo, QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')));
        const char* fields[5] = {b.postal, b.address1, b.address2, b.name, b.bottom};
        for (int k = 0; k < 5; ++k)
            slip.setText(F::Text1, k, QString::fromUtf8(fields[k]));
        slip.setText(F::ComboKeisyou, QString::fromUtf8(b.honorific));
        const QString name = slipFileNameLeavingSlip(slip);
        ASSERT_TRUE(writeCp932Lines(joinPath(form.slipFiles().folder(), name), slipFileText(slip).lines).ok);
    }
    void reread() { form.slipFiles().list().reload(); }

    QLineEdit* nameBox() { return qobject_cast<QLineEdit*>(form.page()->fieldWidget(F::Text1, 3)); }
    CustomerPickerList* list() { return form.customerList(); }
    QStringList offered()
    {
        QStringList names;
        for (int k = 0; k < list()->count(); ++k)
            names << list()->item(k)->text();
        return list()->isVisible() ? names : QStringList();
    }
    void key(int k, const QString& text = {})
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
    void type(const QString& text)
    {
        for (QChar c : text)
            key(Qt::Key_A, QString(c));
    }
    void startTyping()
    {
        form.page()->focusField(F::Text1, 3);
        QApplication::processEvents();
        nameBox()->clear();
    }
    QStringList block()
    {
        QStringList b;
        for (int k = 0; k < 5; ++k)
            b << doc.text(F::Text1, k);
        return b << doc.text(F::ComboKeisyou);
    }

    const Block kYamadaOld{"100-0001", "東京都千代田区1-1", "旧ビル", "山田商店", "03-1111-1111", "御中"};
    const Block kYamadaNew{"100-0002", "東京都千代田区2-2", "新ビル3F", "山田商店", "03-2222-2222", "様"};
    const Block kSuzuki{"530-0001", "大阪府大阪市北区", "", "鈴木商店", "06-0000-0000", "様"};
    const Block kYamadaTrading{"060-0001", "北海道札幌市", "", "山田商事", "", "御中"};
};

TEST_F(CustomerPickerWindow, TypingOffersTheCustomersNewestFirstAndAChoiceFillsTheBlockOfTheLatestSlip)
{
    saveSlip("2024/01/10", 1, kYamadaOld);
    saveSlip("2024/01/12", 2, kSuzuki);
    saveSlip("2024/01/15", 3, kYamadaNew);
    saveSlip("2024/01/16", 4, kYamadaTrading);
    reread();

    startTyping();
    type(QStringLiteral("山"));
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("山田商事"), QStringLiteral("山田商店")}));
    EXPECT_EQ(list()->currentRow(), -1);
    // The list lies under the box, which keeps the focus.
    EXPECT_EQ(list()->geometry().top(), nameBox()->mapTo(form.page(), QPoint(0, nameBox()->height())).y());
    EXPECT_EQ(QApplication::focusWidget(), nameBox());
    type(QStringLiteral("田商店"));
    EXPECT_EQ(offered(), QStringList{QStringLiteral("山田商店")});
    // Nothing changes while the list is only shown and moved through.
    key(Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(block(), (QStringList{"", "", "", "山田商店", "", doc.text(F::ComboKeisyou)}));

    key(Qt::Key_Return);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(block(), (QStringList{"100-0002", "東京都千代田区2-2", "新ビル3F", "山田商店", "03-2222-2222", "様"}));
    EXPECT_EQ(QApplication::focusWidget(), nameBox());
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A click chooses too; an input method's commit offers like typed keys.
    startTyping();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("鈴木"));
    QCoreApplication::sendEvent(nameBox(), &commit);
    ASSERT_EQ(offered(), QStringList{QStringLiteral("鈴木商店")});
    const QPoint at = list()->visualItemRect(list()->item(0)).center();
    QMouseEvent click(QEvent::MouseButtonPress, at, list()->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(list()->viewport(), &click);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(block(), (QStringList{"530-0001", "大阪府大阪市北区", "", "鈴木商店", "06-0000-0000", "様"}));
}

TEST_F(CustomerPickerWindow, EscapeBlankTextAndLeavingCloseTheListWithoutAChange)
{
    saveSlip("2024/01/15", 3, kYamadaNew);
    saveSlip("2024/01/16", 4, kYamadaTrading);
    reread();
    doc.setText(F::Text1, 0, QStringLiteral("999-9999"));
    doc.setText(F::ComboKeisyou, QStringLiteral("殿"));

    startTyping();
    type(QStringLiteral("山田"));
    ASSERT_EQ(offered().size(), 2);
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(block(), (QStringList{"999-9999", "", "", "山田", "", "殿"}));
    EXPECT_EQ(QApplication::focusWidget(), nameBox());

    // Typing on offers anew; a text no customer holds, or a blank one, closes the list.
    type(QStringLiteral("商事"));
    EXPECT_EQ(offered(), QStringList{QStringLiteral("山田商事")});
    type(QStringLiteral("X"));
    EXPECT_TRUE(offered().isEmpty());
    startTyping();
    type(QStringLiteral("山"));
    ASSERT_FALSE(offered().isEmpty());
    key(Qt::Key_Backspace);
    EXPECT_TRUE(offered().isEmpty());

    // Enter without a chosen customer goes on to the next field as before.
    type(QStringLiteral("山"));
    ASSERT_FALSE(offered().isEmpty());
    key(Qt::Key_Return);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_NE(QApplication::focusWidget(), nameBox());
    EXPECT_EQ(block(), (QStringList{"999-9999", "", "", "山", "", "殿"}));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(CustomerPickerWindow, TheOfferComesFromTheListInMemoryAtMostTwentyWithLetterCaseIgnored)
{
    for (int k = 1; k <= 25; ++k) {
        const QByteArray name = QStringLiteral("ABC商会%1").arg(k, 2, 10, QLatin1Char('0')).toUtf8();
        saveSlip("2024/02/01", k, Block{"", "", "", name.constData(), "", "様"});
    }
    reread();
    // The files are gone, the list in memory is not: typing reads no file.
    for (const QString& name : form.slipFiles().list().names())
        ASSERT_TRUE(QFile::remove(joinPath(form.slipFiles().folder(), name)));

    startTyping();
    type(QStringLiteral("ａｂｃ"));  // full-width small letters find the half-width capitals
    const QStringList shown = offered();
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.first(), QStringLiteral("ABC商会25"));
    EXPECT_EQ(shown.last(), QStringLiteral("ABC商会06"));

    // Choosing a customer whose file has gone since says so and changes nothing.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts()[0].text.startsWith(QStringLiteral("ファイル読込エラー53")));
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("ａｂｃ"));
    EXPECT_EQ(doc.text(F::Text1, 0), QString());
}

} // namespace
