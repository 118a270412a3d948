// The product register in the main window: the 登録商品設定 frame of the settings panel
// (registering, F5) and the picker list on the slip lines (▼, a typed number, F3), with the
// picked line flowing into the totals.
#include "common/DataRootLock.h"
#include "common/TextFile.h"
#include "platform/Commands.h"
#include "platform/Prompter.h"
#include "products/ProductsController.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "products/ui/ProductPickerList.h"
#include "products/ui/ProductRegisterFrame.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"
#include "PressButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include "support/WindowInput.h"

using namespace ksrapo;
using F = SlipField;

using ksrapo::test::key;
using ksrapo::test::type;

namespace {


void click(QWidget* w, QPoint at)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    QApplication::processEvents();
}

struct Registered {
    int number;
    const char16_t* name;
    const char16_t* price;
    const char16_t* remark;
    bool reduced;
    const char16_t* fileName;
};
// りんご, reduced, then 食パン at the standard rate.
const Registered kApple = {12, u"りんご", u"120", u"冷蔵", true, u"012りんご※"};
const Registered kBread = {13, u"食パン", u"250", u"", false, u"013食パン"};

class ProductWindowTest : public ::testing::Test {
protected:
    ProductWindowTest() : doc(&prompter), ctx({}, &doc), form(ctx)
    {
        form.runStartup();
        form.show();
        form.activateWindow();
        doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
        QApplication::processEvents();
    }

    ProductRegisterFrame& frame() { return *form.settingsPanel()->productRegister(); }
    ProductPickerList& list() { return *form.productList(); }
    SlipPage& page() { return *form.page(); }
    QString registerFolder() { return productRegisterFolder(ctx.dataRoot); }
    void focus(F f, int i)
    {
        page().focusField(f, i);
        QApplication::processEvents();
    }
    QWidget* focused() { return QApplication::focusWidget(); }

    // Opens the panel, fills the frame's fields of one product as a user does and presses 登録.
    void registerOnPanel(const Registered& p)
    {
        if (!form.settingsPanel()->isVisible())
            form.run(Command::OpenProductRegister);
        QListWidget* file1 = frame().file1();
        file1->setCurrentRow(p.number);
        QApplication::processEvents();
        ASSERT_EQ(frame().textTouroku(2)->text(), productNumberText(p.number));
        for (int i : {0, 1, 3}) {
            QLineEdit* e = frame().textTouroku(i);
            e->setFocus();
            e->selectAll();
            key(e, Qt::Key_Delete);
            type(QString::fromUtf16(i == 0 ? p.name : i == 1 ? p.price : p.remark));
        }
        if (frame().checkTourokuZei()->isChecked() != p.reduced)
            frame().checkTourokuZei()->click();
        frame().command1()->click();
        QApplication::processEvents();
    }

    void closePanel()
    {
        pressButton(form, Command::CloseSettingsPanel);
        QApplication::processEvents();
    }

    void expectLine(int line, const Registered& p, const QString& name)
    {
        EXPECT_EQ(doc.text(F::TextHinmei, line), name);
        EXPECT_EQ(doc.text(F::TextTanka, line), QString::fromUtf16(p.price));
        EXPECT_EQ(doc.text(F::TextBikou, line), QString::fromUtf16(p.remark));
        EXPECT_EQ(doc.text(F::CheckZei, line) == QLatin1String("1"), p.reduced) << line;
        EXPECT_EQ(focused(), page().fieldWidget(F::TextSuu, line));
        EXPECT_FALSE(list().isVisible());
    }

    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc;
    StartupContext ctx;
    test::ProgramWindow form;
};

TEST_F(ProductWindowTest, RegisteringOnThePanelWritesTheFileAndMovesOn)
{
    form.run(Command::OpenProductRegister);
    EXPECT_EQ(frame().file1()->count(), 1000);
    EXPECT_EQ(focused(), frame().file1());

    // Without a selection 登録 only asks for one.
    frame().command1()->click();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("登録する商品Noをクリックしてから下さい"));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("登録"));
    prompter.clear();

    registerOnPanel(kApple);
    const QDir reg(registerFolder());
    EXPECT_TRUE(QFileInfo(reg.filePath(QString::fromUtf16(kApple.fileName))).isFile());
    EXPECT_FALSE(QFileInfo::exists(reg.filePath(QStringLiteral("012"))));
    EXPECT_EQ(frame().file1()->item(12)->text(), QString::fromUtf16(kApple.fileName));
    // The selection moved to the next product, whose fields are shown, and the name has the focus.
    EXPECT_EQ(frame().file1()->currentRow(), 13);
    EXPECT_EQ(frame().textTouroku(2)->text(), QStringLiteral("013"));
    EXPECT_EQ(frame().textTouroku(1)->text(), QStringLiteral("0"));
    EXPECT_FALSE(frame().checkTourokuZei()->isChecked());
    EXPECT_EQ(focused(), frame().textTouroku(0));
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // Back on 012 the fields show what was registered; a name with a forbidden character is
    // widened in the field as in the file.
    frame().file1()->setCurrentRow(12);
    QApplication::processEvents();
    EXPECT_EQ(frame().textTouroku(0)->text(), QStringLiteral("りんご"));
    EXPECT_EQ(frame().textTouroku(1)->text(), QStringLiteral("120"));
    EXPECT_EQ(frame().textTouroku(3)->text(), QStringLiteral("冷蔵"));
    EXPECT_TRUE(frame().checkTourokuZei()->isChecked());
    registerOnPanel({20, u"A/B", u"5", u"", false, u""});
    EXPECT_EQ(frame().file1()->item(20)->text(), QStringLiteral("020Ａ／Ｂ"));
}

TEST_F(ProductWindowTest, F5OnTheListChecksTheRegisterOnlyWhenConfirmed)
{
    form.run(Command::OpenProductRegister);
    ASSERT_TRUE(QFile::remove(QDir(registerFolder()).filePath(QStringLiteral("345"))));
    QListWidget* file1 = frame().file1();
    file1->setFocus();

    prompter.queue(PromptAnswer::No);
    key(file1, Qt::Key_F5);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("登録商品リストを検査しますか？"));
    EXPECT_FALSE(QFileInfo::exists(QDir(registerFolder()).filePath(QStringLiteral("345"))));
    prompter.clear();

    prompter.queue(PromptAnswer::Yes);
    key(file1, Qt::Key_F5);
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("検査が完了しました"));
    EXPECT_TRUE(QFileInfo(QDir(registerFolder()).filePath(QStringLiteral("345"))).isFile());
    EXPECT_EQ(file1->count(), 1000);
    EXPECT_EQ(file1->item(345)->text(), QStringLiteral("345"));
}

TEST_F(ProductWindowTest, F5SaysWhatTheCheckCouldNotCreate)
{
    form.run(Command::OpenProductRegister);
    ASSERT_TRUE(QFile::remove(QDir(registerFolder()).filePath(QStringLiteral("345"))));
    QListWidget* file1 = frame().file1();
    file1->setFocus();
    prompter.queue(PromptAnswer::Yes);
    {
        test::FileSizeLimit limit(4);  // an empty product (five line ends) no longer fits
        ASSERT_TRUE(limit.active());
        key(file1, Qt::Key_F5);
    }
    ASSERT_EQ(prompter.prompts().size(), 2);
    const Prompt said = prompter.prompts()[1];
    // The limit leaves no room for the data root's lock either: nothing is written without it.
    EXPECT_TRUE(said.text.startsWith(QStringLiteral("ロックファイル ksrapo-data.lock を作れないため"))) << said.text.toStdString();
    EXPECT_TRUE(said.text.contains(QStringLiteral("ディスクがいっぱいの可能性があります"))) << said.text.toStdString();
    EXPECT_EQ(said.icon, PromptIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(QDir(registerFolder()).filePath(QStringLiteral("345"))));
}

// Another PC holds the lock of the shared data root for the whole wait: 登録 and a dropped CSV
// file say so and change nothing; the same steps go through once it is given back.
TEST_F(ProductWindowTest, ABusySharedDataRootRegistersNothingAndSaysSo)
{
    const QString lockPath = DataRootLock::pathFor(registerFolder());
    ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent({QStringLiteral("other-pc"), 1,
                                                                     QDateTime::currentMSecsSinceEpoch()})));
    const QString dropped = QDir(box.root()).filePath(QStringLiteral("in.csv"));
    ASSERT_TRUE(writeCp932Lines(dropped, {QStringLiteral("商品No,商品名,単価,備考"), QStringLiteral("5,みかん,80")}).ok);
    const auto dropCsv = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame().command3(), &enter);
        prompter.queue(PromptAnswer::Ok);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame().command3(), &drop);
    };
    const auto saidBusy = [&] {
        for (const Prompt& p : prompter.prompts())
            if (p.text.contains(DataRootLock::busyText()))
                return true;
        return false;
    };

    registerOnPanel(kApple);
    EXPECT_TRUE(saidBusy());
    EXPECT_FALSE(QFileInfo::exists(QDir(registerFolder()).filePath(QString::fromUtf16(kApple.fileName))));
    EXPECT_TRUE(QFileInfo::exists(QDir(registerFolder()).filePath(QStringLiteral("012"))));
    prompter.clear();
    dropCsv();
    EXPECT_TRUE(saidBusy());
    EXPECT_TRUE(QFileInfo::exists(QDir(registerFolder()).filePath(QStringLiteral("005"))));
    EXPECT_EQ(frame().file1()->item(5)->text(), QStringLiteral("005"));

    ASSERT_TRUE(QFile::remove(lockPath));
    prompter.clear();
    registerOnPanel(kApple);
    EXPECT_FALSE(saidBusy());
    EXPECT_EQ(frame().file1()->item(12)->text(), QString::fromUtf16(kApple.fileName));
    dropCsv();
    EXPECT_FALSE(saidBusy());
    EXPECT_EQ(frame().file1()->item(5)->text(), QStringLiteral("005みかん"));
    EXPECT_FALSE(QFile::exists(lockPath));
}

// CSV: a click writes the register to the desktop after asking; a file dropped on the button
// is registered row by row. 印刷 asks for the scope first and stops on Cancel.
TEST_F(ProductWindowTest, CsvButtonExportsOnClickAndImportsADroppedFile)
{
    registerOnPanel(kApple);
    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    frame().command3()->click();
    const QString exported = QDir(box.desktop()).filePath(QStringLiteral("240501 登録商品リスト.csv"));
    ASSERT_TRUE(QFileInfo(exported).isFile());
    const QStringList lines = readCp932Lines(exported).lines;
    EXPECT_EQ(lines.value(0), QStringLiteral("商品No,商品名,単価,備考"));
    EXPECT_EQ(lines.value(13), QStringLiteral("012,りんご※,120,冷蔵"));

    const QString dropped = QDir(box.root()).filePath(QStringLiteral("in.csv"));
    ASSERT_TRUE(writeCp932Lines(dropped, {QStringLiteral("商品No,商品名,単価,備考"), QStringLiteral("5,みかん,80"),
                                          QStringLiteral("12,りんご,130,常温")})
                    .ok);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame().command3(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    prompter.clear();
    prompter.queue(PromptAnswer::Ok);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame().command3(), &drop);
    ASSERT_FALSE(prompter.prompts().isEmpty());
    EXPECT_TRUE(prompter.prompts()[0].text.endsWith(QStringLiteral(" をインポートします")));
    EXPECT_EQ(frame().file1()->item(5)->text(), QStringLiteral("005みかん"));
    EXPECT_EQ(frame().file1()->item(12)->text(), QStringLiteral("012りんご"));
    EXPECT_EQ(readCp932Lines(QDir(registerFolder()).filePath(QStringLiteral("012りんご"))).lines.value(1),
              QStringLiteral("常温"));

    prompter.clear();
    prompter.queue(PromptAnswer::Cancel);
    frame().command2()->click();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("リスト印刷"));
}

// The product CSV, edited in a spreadsheet on Linux, comes back in UTF-8 (with or without a
// mark): dropped on CSV it registers as one in code page 932 does.
TEST_F(ProductWindowTest, CsvButtonImportsAUtf8File)
{
    const QString dropped = QDir(box.root()).filePath(QStringLiteral("utf8.csv"));
    const struct {
        QByteArray bytes;
        const char* remark;
    } files[] = {
        {QStringLiteral("商品No,商品名,単価,備考\n5,みかん,80,愛媛\n12,りんご※,130,常温\n").toUtf8(), "愛媛"},
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("商品No,商品名,単価,備考\r\n5,みかん,80,熊本\r\n").toUtf8(), "熊本"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.remark);
        ASSERT_TRUE(test::writeAll(dropped, f.bytes));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame().command3(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        prompter.clear();
        prompter.queue(PromptAnswer::Ok);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame().command3(), &drop);
        ASSERT_EQ(prompter.prompts().size(), 1);  // the announcement only: no warning
        EXPECT_EQ(frame().file1()->item(5)->text(), QStringLiteral("005みかん"));
        EXPECT_EQ(frame().file1()->item(12)->text(), QStringLiteral("012りんご※"));
        EXPECT_EQ(readCp932Lines(QDir(registerFolder()).filePath(QStringLiteral("005みかん"))).lines.value(1),
                  QString::fromUtf8(f.remark));
    }
}

// Closing 設定 asks only about an edit of the register's fields that was never registered:
// Yes registers it, No leaves the product as its file holds it.
TEST_F(ProductWindowTest, ClosingSettingsAsksOnlyAboutAnEditNotYetRegistered)
{
    for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Yes" : "No");
        const int number = answer == PromptAnswer::Yes ? 30 : 31;
        const QString number3 = productNumberText(number);
        pressButton(form, Command::OpenProductRegister);
        frame().file1()->setCurrentRow(number);
        QApplication::processEvents();
        QLineEdit* name = frame().textTouroku(0);
        name->setFocus();
        name->selectAll();
        key(name, Qt::Key_Delete);
        type(QStringLiteral("ぶどう"));
        prompter.clear();
        prompter.queue(answer);
        closePanel();
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("商品No") + number3 +
                                                  QStringLiteral(" の変更はまだ登録されていません\n登録しますか？"));
        EXPECT_EQ(prompter.prompts()[0].buttons, PromptButtons::YesNo);
        EXPECT_FALSE(form.settingsPanel()->isVisible());
        const QString registered = number3 + QStringLiteral("ぶどう");
        EXPECT_EQ(QFileInfo::exists(QDir(registerFolder()).filePath(registered)), answer == PromptAnswer::Yes);
        // The picker offers what the register holds.
        EXPECT_EQ(form.products().picker().entries().value(number), answer == PromptAnswer::Yes ? registered : number3);

        // Opened and closed again without an edit: nothing is asked.
        pressButton(form, Command::OpenProductRegister);
        prompter.clear();
        closePanel();
        EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.prompts().value(0).text.toStdString();
    }
}

// A product registered on the panel reaches a line by ▼ and Enter, by a click, by its typed
// number and by F3; the line gets name, price, remark and mark, and the totals follow.
TEST_F(ProductWindowTest, RegisteredProductsArePickedOntoSlipLines)
{
    registerOnPanel(kApple);
    registerOnPanel(kBread);
    // The picker reads the register again only when the panel closes after a registration.
    EXPECT_EQ(form.products().picker().entries().value(12), QStringLiteral("012"));
    closePanel();
    // Each registration wrote its file at once: closing has nothing left to save or say.
    EXPECT_TRUE(prompter.prompts().isEmpty()) << prompter.prompts().value(0).text.toStdString();
    EXPECT_EQ(form.products().picker().entries().value(12), QString::fromUtf16(kApple.fileName));

    // ▼ on line 0 opens the list at 000 under the line; arrows move, Enter picks.
    page().productButton(0)->click();
    QApplication::processEvents();
    ASSERT_TRUE(list().isVisible());
    EXPECT_EQ(focused(), &list());
    EXPECT_EQ(list().currentRow(), 0);
    const QWidget* button = page().productButton(0);
    EXPECT_EQ(list().y(), button->mapTo(&page(), QPoint(0, 0)).y() + button->height());
    EXPECT_EQ(list().x(), page().fieldWidget(F::TextHinmei, 0)->mapTo(&page(), QPoint(0, 0)).x());
    for (int k = 0; k < 12; ++k)
        key(&list(), Qt::Key_Down);
    EXPECT_EQ(list().currentRow(), 12);
    EXPECT_TRUE(doc.text(F::TextHinmei, 0).isEmpty());  // moving picks nothing
    key(&list(), Qt::Key_Return);
    expectLine(0, kApple, QStringLiteral("012りんご"));
    type(QStringLiteral("3"));
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("360"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("360"));

    // A typed number picks when the name field is left; Check1 leaves the number out.
    frame().check1()->click();
    EXPECT_EQ(form.settings().products().check1(), 1);
    focus(F::TextHinmei, 1);
    type(QStringLiteral("013"));
    focus(F::TextSuu, 5);
    expectLine(1, kBread, QStringLiteral("食パン"));
    type(QStringLiteral("2"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("860"));
    frame().check1()->click();

    // F3 in a name field searches from the number the name begins with; a click picks.
    focus(F::TextHinmei, 2);
    type(QStringLiteral("りんご"));
    key(focused(), Qt::Key_F3);
    ASSERT_TRUE(list().isVisible());
    EXPECT_EQ(list().currentRow(), 12);
    const QRect hit = list().visualItemRect(list().item(12));
    click(list().viewport(), hit.center());
    expectLine(2, kApple, QStringLiteral("012りんご"));

    // F3 in the list goes on with the search and reports the end of it.
    focus(F::TextHinmei, 2);
    key(focused(), Qt::Key_Up);
    ASSERT_TRUE(list().isVisible());
    EXPECT_EQ(list().currentRow(), 12);
    prompter.clear();
    key(&list(), Qt::Key_F3);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("検索終了"));
    // Esc goes back to the name field, which hides the list and picks nothing.
    key(&list(), Qt::Key_Escape);
    EXPECT_EQ(focused(), page().fieldWidget(F::TextHinmei, 2));
    EXPECT_FALSE(list().isVisible());
}

TEST_F(ProductWindowTest, TheListOpensUpwardsNearTheBottomAndHidesWhenLeft)
{
    form.layoutOptionClicked(SlipDocument::FullSheet28);
    QApplication::processEvents();
    const int last = SlipDocument::kLines - 1;
    page().productButton(last)->click();
    QApplication::processEvents();
    ASSERT_TRUE(list().isVisible());
    const QWidget* button = page().productButton(last);
    EXPECT_EQ(list().y() + list().height(), button->mapTo(&page(), QPoint(0, 0)).y());
    EXPECT_LE(list().geometry().bottom(), page().height());

    // Leaving the list hides it; the ▼ of another line moves it there, the same ▼ closes it.
    focus(F::TextSuu, 0);
    EXPECT_FALSE(list().isVisible());
    EXPECT_FALSE(form.products().picker().listVisible());
    page().productButton(3)->click();
    ASSERT_TRUE(list().isVisible());
    page().productButton(4)->click();
    QApplication::processEvents();
    ASSERT_TRUE(list().isVisible());
    EXPECT_EQ(form.products().picker().targetLine(), 4);
    EXPECT_EQ(list().y(), list().placeFor(4).y());
    page().productButton(4)->click();
    QApplication::processEvents();
    EXPECT_FALSE(list().isVisible());
}

} // namespace
