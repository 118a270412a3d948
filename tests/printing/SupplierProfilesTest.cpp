// Supplier profiles: the file, save, recall and delete with their dialogues, the opening
// condition of the panel, and the panel as a user drives it.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "printing/Seal.h"
#include "printing/ui/SupplierProfilePanel.h"
#include "printing/SupplierProfiles.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

// Six supplier lines that contain a comma, half-width kana and many characters outside ASCII, so
// each save and recall goes through the CP932 encoding; entry 3, "山田商店", is also the name that the
// seal files use.
const QStringList kSupplier = {QStringLiteral("〒100-0001"), QStringLiteral("東京都千代田区1-2,3"),
                               QStringLiteral("ﾐﾄﾞﾘﾋﾞﾙ 5F"), QStringLiteral("山田商店"),
                               QStringLiteral("TEL 03-1234-5678"), QStringLiteral("登録番号 T1234567890123")};

// Each test gets a fresh sandbox drive root, and the slip document shares the scripted prompter,
// so every dialogue is recorded in prompts() and answered from the queue() in the order the
// answers were added.
struct ProfileFixture : ::testing::Test {
    test::Sandbox sandbox;
    QString root = sandbox.driveRoot();
    ScriptedPrompter prompter;
    SlipDocument slip{&prompter};
    SealState seal;

    // The tests expect the profile folder to exist from the start as well: the panel availability
    // check and the first writes depend on it, and a later test removes it on purpose.
    void SetUp() override { QDir().mkpath(supplierSealFolder(root)); }

    // A profile file is the bare profile name inside the profile folder, with no extension added.
    QString profile(const QString& name) const { return joinPath(supplierProfileFolder(root), name); }
    // A seal file is named after a supplier name plus ".bmp" and sits in the seal folder; Delete
    // removes the one whose name matches the profile.
    QString sealFile(const QString& name) const { return joinPath(supplierSealFolder(root), name + QStringLiteral(".bmp")); }
    void fillSupplier(const QStringList& values)
    {
        // Slip rows 5 to 10 of Text1 form the supplier block. QStringList::value() returns an
        // empty string past the end, so fillSupplier({}) empties all six rows.
        for (int k = 0; k < 6; ++k)
            slip.setText(SlipField::Text1, 5 + k, values.value(k));
    }
    QStringList supplier() const
    {
        QStringList v;
        // Reads the same six rows, 5 to 10, back in order, so the result can be compared directly
        // with the list given to fillSupplier.
        for (int k = 5; k <= 10; ++k)
            v << slip.text(SlipField::Text1, k);
        return v;
    }
    static QByteArray profileBytes(const QStringList& values)
    {
        // The expected file is always 13 CRLF lines in CP932: 2 empty lines, the 6 supplier lines,
        // then 5 empty lines (2 + 6 + 5 = 13).
        QString text = QStringLiteral("\r\n\r\n");
        for (const QString& v : values)
            text += v + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n\r\n\r\n\r\n\r\n");
        return encodeCp932(text);
    }
    void writeSeal(const QString& name, int px)
    {
        // Writes a solid red BMP that is px by px; its size matters only where the seal's width is
        // measured.
        QImage img(px, px, QImage::Format_RGB32);
        img.fill(qRgb(220, 0, 0));
        // An ASSERT inside a void helper returns only from the helper, so the calling test carries
        // on after a failed save.
        ASSERT_TRUE(img.save(sealFile(name), "BMP"));
    }
};

} // namespace

// ---- Save ----------------------------------------------------------------------------------------

TEST_F(ProfileFixture, SaveWritesThirteenLinesAsTheyAre)
{
    QStringList values = kSupplier;
    values[5] = QStringLiteral("末尾\n行");  // a lone line feed cannot split the file's lines
    fillSupplier(values);
    // No profile exists yet, so no overwrite question is asked and the prompt list stays empty.
    const ProfileOutcome out = SaveSupplierProfile(slip, QStringLiteral("山田商店"), root, &prompter);
    EXPECT_EQ(out.status, ProfileOutcome::Done);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    QStringList expected = kSupplier;
    // The lone line feed is dropped on save, so "末尾\n行" is stored as "末尾行" and the file keeps
    // exactly 13 lines.
    expected[5] = QStringLiteral("末尾行");
    EXPECT_EQ(test::readAll(profile(QStringLiteral("山田商店"))), profileBytes(expected));
}

TEST_F(ProfileFixture, SaveOverExistingProfileAsksFirst)
{
    fillSupplier(kSupplier);
    ASSERT_EQ(SaveSupplierProfile(slip, QStringLiteral("本店"), root, &prompter).status, ProfileOutcome::Done);
    const QByteArray first = test::readAll(profile(QStringLiteral("本店")));

    slip.setText(SlipField::Text1, 8, QStringLiteral("支店"));
    // The queued No answers the overwrite question; the result is Declined and the file bytes stay
    // equal to the first save.
    prompter.queue(PromptAnswer::No);
    EXPECT_EQ(SaveSupplierProfile(slip, QStringLiteral("本店"), root, &prompter).status, ProfileOutcome::Declined);
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& q = prompter.prompts().first();
    EXPECT_EQ(q.text, QStringLiteral("本店 は既に存在します。上書き保存しますか？"));
    EXPECT_EQ(q.title, QStringLiteral("保存"));
    EXPECT_EQ(q.icon, PromptIcon::Exclamation);
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(test::readAll(profile(QStringLiteral("本店"))), first);

    // Answering Yes to the same question overwrites the file, and the changed name line is read
    // back from index 5.
    prompter.queue(PromptAnswer::Yes);
    EXPECT_EQ(SaveSupplierProfile(slip, QStringLiteral("本店"), root, &prompter).status, ProfileOutcome::Done);
    EXPECT_TRUE(readCp932Lines(profile(QStringLiteral("本店"))).lines.at(5) == QStringLiteral("支店"));
}

TEST_F(ProfileFixture, SaveNamesAreMadeFileSafeOrRefused)
{
    fillSupplier(kSupplier);
    // A "/" in the name is widened to the full-width "／". The outcome's name reports the stored
    // form, and the file exists under that name.
    const ProfileOutcome widened = SaveSupplierProfile(slip, QStringLiteral("A/B商店"), root, &prompter);
    EXPECT_EQ(widened.status, ProfileOutcome::Done);
    EXPECT_EQ(widened.name, QStringLiteral("Ａ／Ｂ商店"));
    EXPECT_TRUE(QFileInfo(profile(QStringLiteral("Ａ／Ｂ商店"))).isFile());
    // A backslash is widened in the same way, to the full-width "￥".
    EXPECT_EQ(SaveSupplierProfile(slip, QStringLiteral("C\\D"), root, &prompter).name, QStringLiteral("Ｃ￥Ｄ"));

    // Names that would leave the folder, or name the seal folder: refused, nothing written.
    const QStringList before = QDir(supplierProfileFolder(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The refused names are the empty name, names made only of dots or a blank, and the seal
    // folder's own name. Each one gets exactly one prompt that quotes the name inside 「」, and
    // nothing is written.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("..."),
                                QStringLiteral(" "), QStringLiteral("はんこ")}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared on each pass so that the count of 1 covers only this name's prompt.
        prompter.clear();
        const ProfileOutcome out = SaveSupplierProfile(slip, name, root, &prompter);
        EXPECT_EQ(out.status, ProfileOutcome::Refused);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("この名前では保存できません「") + name + QStringLiteral("」"));
        EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("保存"));
        EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);
    }
    EXPECT_EQ(QDir(supplierProfileFolder(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Refusing "はんこ" leaves the seal folder in place.
    EXPECT_TRUE(QFileInfo(supplierSealFolder(root)).isDir());
}

TEST_F(ProfileFixture, SaveFailuresAreReportedNotSilent)
{
    // A character code page 932 cannot hold: reported before any question, nothing written.
    fillSupplier(kSupplier);
    slip.setText(SlipField::Text1, 7, QStringLiteral("ミドリ🍀ビル"));
    // An existing file makes an overwrite question possible. The single prompt shows the encoding
    // check runs first, and "old" staying in place shows nothing was written.
    ASSERT_TRUE(test::writeAll(profile(QStringLiteral("本店")), "old"));
    EXPECT_EQ(SaveSupplierProfile(slip, QStringLiteral("本店"), root, &prompter).status, ProfileOutcome::Failed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(QStringLiteral("納品元の3行目に保存できない文字「🍀」")))
        << prompter.prompts().first().text.toStdString();
    EXPECT_EQ(test::readAll(profile(QStringLiteral("本店"))), QByteArray("old"));

    // The folder has gone: the write fails and says so.
    fillSupplier(kSupplier);
    prompter.clear();
    // With the profile folder gone, the write itself fails. There is no file left to overwrite, so
    // the failure message is the only prompt.
    ASSERT_TRUE(QDir(supplierProfileFolder(root)).removeRecursively());
    EXPECT_EQ(SaveSupplierProfile(slip, QStringLiteral("本店"), root, &prompter).status, ProfileOutcome::Failed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts().first().text.startsWith(QStringLiteral("ファイル 本店 を保存できませんでした。")));
}

// ---- Recall --------------------------------------------------------------------------------------

TEST_F(ProfileFixture, RecallFillsTheSupplierBlockAndItsOwnSeal)
{
    // A blue default seal "!.bmp" exists in the rapo data folder, yet the recalled seal is still
    // the supplier's own file.
    QDir().mkpath(rapoDataFolder(root));
    QImage def(5, 5, QImage::Format_RGB32);
    def.fill(Qt::blue);
    ASSERT_TRUE(def.save(joinPath(rapoDataFolder(root), QStringLiteral("!.bmp")), "BMP"));
    // The seal is named after the name line "山田商店", not after the profile name "山田", so the seal
    // is looked up by the recalled name line.
    writeSeal(QStringLiteral("山田商店"), 60);
    ASSERT_TRUE(test::writeAll(profile(QStringLiteral("山田")), profileBytes(kSupplier)));

    // Placeholder rows make it visible that the recall replaces every row of the supplier block.
    fillSupplier({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                  QStringLiteral("e"), QStringLiteral("f")});
    EXPECT_EQ(RecallSupplierProfile(slip, seal, QStringLiteral("山田"), root, &prompter).status, ProfileOutcome::Done);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(supplier(), kSupplier);
    EXPECT_EQ(seal.tag(), sealFile(QStringLiteral("山田商店")));
    EXPECT_TRUE(seal.shown());
}

TEST_F(ProfileFixture, RecallOfAShortProfileEmptiesTheLinesItLacks)
{
    // The file has only the 2 empty lines and 2 supplier lines. The other 4 rows are emptied, and
    // no seal is shown because the recalled name line is empty.
    ASSERT_TRUE(test::writeAll(profile(QStringLiteral("短い")), encodeCp932(QStringLiteral("\r\n\r\n一行目\r\n二行目\r\n"))));
    fillSupplier(kSupplier);
    EXPECT_EQ(RecallSupplierProfile(slip, seal, QStringLiteral("短い"), root, &prompter).status, ProfileOutcome::Done);
    EXPECT_EQ(supplier(), (QStringList{QStringLiteral("一行目"), QStringLiteral("二行目"), QString(), QString(),
                                       QString(), QString()}));
    EXPECT_FALSE(seal.shown());
}

TEST_F(ProfileFixture, RecallOfAMissingProfileSaysSo)
{
    // A real profile file placed outside the profile folder, so the "../外" case cannot pass just
    // because no file exists there.
    ASSERT_TRUE(test::writeAll(joinPath(root, QStringLiteral("Add_Data/外")), profileBytes(kSupplier)));
    fillSupplier(kSupplier);
    for (const QString& name : {QStringLiteral("ない"), QStringLiteral("../外"), QStringLiteral("はんこ"),
                                QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        prompter.clear();
        // Each name gives Missing with a single 開く prompt: a name that is simply absent, one that
        // leaves the folder, the seal folder's name, and "..".
        EXPECT_EQ(RecallSupplierProfile(slip, seal, name, root, &prompter).status, ProfileOutcome::Missing);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("ファイルがありません"));
        EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("開く"));
        EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);
    }
    // None of the failed recalls touched the supplier block.
    EXPECT_EQ(supplier(), kSupplier);
}

// ---- Delete --------------------------------------------------------------------------------------

TEST_F(ProfileFixture, DeleteAsksAndTakesTheSealAlong)
{
    ASSERT_TRUE(test::writeAll(profile(QStringLiteral("支店")), profileBytes(kSupplier)));
    writeSeal(QStringLiteral("支店"), 10);

    // When nothing is selected, the result is NotSelected with an OK-only prompt, even though the
    // file exists.
    EXPECT_EQ(DeleteSupplierProfile(QStringLiteral("支店"), false, root, &prompter).status, ProfileOutcome::NotSelected);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("削除するファイルを選択してから[削除]をクリックして下さい"));
    EXPECT_EQ(prompter.prompts().first().buttons, PromptButtons::Ok);

    prompter.clear();
    // A selected name with no file gives Missing and no prompt, unlike Recall, which reports a
    // missing file.
    EXPECT_EQ(DeleteSupplierProfile(QStringLiteral("ない"), true, root, &prompter).status, ProfileOutcome::Missing);
    EXPECT_TRUE(prompter.prompts().isEmpty());

    prompter.queue(PromptAnswer::No);
    // Answering No to the 削除 question keeps both the profile and its seal of the same name.
    EXPECT_EQ(DeleteSupplierProfile(QStringLiteral("支店"), true, root, &prompter).status, ProfileOutcome::Declined);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("支店 を削除しますか？"));
    EXPECT_EQ(prompter.prompts().first().title, QStringLiteral("削除"));
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Exclamation);
    EXPECT_TRUE(QFileInfo::exists(profile(QStringLiteral("支店"))));
    EXPECT_TRUE(QFileInfo::exists(sealFile(QStringLiteral("支店"))));

    prompter.queue(PromptAnswer::Yes);
    // Answering Yes removes the profile file and also the seal file with the same name.
    EXPECT_EQ(DeleteSupplierProfile(QStringLiteral("支店"), true, root, &prompter).status, ProfileOutcome::Done);
    EXPECT_FALSE(QFileInfo::exists(profile(QStringLiteral("支店"))));
    EXPECT_FALSE(QFileInfo::exists(sealFile(QStringLiteral("支店"))));
}

// ---- Opening the panel ---------------------------------------------------------------------------

TEST_F(ProfileFixture, PanelNeedsTheFolderAndTheAddressBook)
{
    const QString program = sandbox.programFolder();
    // The panel needs both the address-book program in the program folder and the profile folder.
    // A file containing just "x" is enough for the program check here.
    EXPECT_FALSE(supplierProfilePanelAvailable(program, root));  // no address book
    ASSERT_TRUE(test::writeAll(joinPath(program, addressBookProgramName()), "x"));
    EXPECT_TRUE(supplierProfilePanelAvailable(program, root));
    ASSERT_TRUE(QDir(supplierProfileFolder(root)).removeRecursively());
    EXPECT_FALSE(supplierProfilePanelAvailable(program, root));  // no folder

    // The refusal prompt is static, so it can be checked without building a panel.
    const Prompt refusal = SupplierProfilePanel::refusalPrompt();
    EXPECT_EQ(refusal.text, QStringLiteral("この機能を使用するには モルカ をインストールする必要があります\n"
                                           "インストール後に一度起動して下さい\n\nKobaluホームページへアクセスしますか？"));
    EXPECT_EQ(refusal.title, QStringLiteral("[Kobaluアプリ]"));
    EXPECT_EQ(refusal.buttons, PromptButtons::YesNo);
    EXPECT_EQ(refusal.icon, PromptIcon::Information);
}

// ---- The panel as a user drives it ---------------------------------------------------------------

namespace {

void sendMouseClick(QWidget* target, QPoint pos)
{
    // The press and the release go straight to the widget through sendEvent at one local point.
    // processEvents() then runs any queued work before the caller checks state.
    const QPointF local(pos);
    const QPointF global(target->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

void clickButton(QAbstractButton* button)
{
    // Clicks the centre of the button's own rectangle, in the button's coordinates.
    sendMouseClick(button, button->rect().center());
}

void clickRow(QListWidget* list, const QString& text)
{
    // The row text must match exactly one row; otherwise the helper stops before clicking.
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // Items are painted on the viewport and visualItemRect() is in viewport coordinates, so the
    // click goes to the viewport rather than the list.
    sendMouseClick(list->viewport(), list->visualItemRect(items.first()).center());
}

void typeText(QWidget* target, const QString& text)
{
    // Each QChar becomes one press and release with Key_unknown and the character as event text.
    // No processEvents() is run between characters.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

void pressEnter(QWidget* target)
{
    // Key_Return with "\r" text is what a QLineEdit treats as Enter; events are processed
    // afterwards so the save or recall finishes before the checks.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

QStringList rows(const QListWidget* list)
{
    // Returns the row texts in list order.
    QStringList r;
    for (int i = 0; i < list->count(); ++i)
        r << list->item(i)->text();
    return r;
}

} // namespace

TEST_F(ProfileFixture, PanelSaveRecallDeleteAsAUserWould)
{
    // A seal for "山田商店" exists, but later it is not found because the saved name line carries
    // blanks.
    writeSeal(QStringLiteral("山田商店"), 40);
    SupplierProfilePanel panel(slip, seal, &prompter, root);
    int closed = 0;
    // Counts emissions of closed, to show that Enter and the close button each close the panel
    // once.
    QObject::connect(&panel, &SupplierProfilePanel::closed, [&] { ++closed; });
    QLineEdit* name = panel.nameBox();

    // Save: the name box proposes the supplier name; Enter saves and closes the panel.
    QStringList values = kSupplier;
    values[3] = QStringLiteral("  山田商店 ");
    fillSupplier(values);
    panel.open(SupplierProfilePanel::SaveMode);
    // Lets the open finish its event work before visibility and focus are checked.
    QApplication::processEvents();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.titleBand()->text(), QStringLiteral("　納品元情報"));
    EXPECT_EQ(panel.actionButton()->text(), QStringLiteral("保存"));
    EXPECT_EQ(panel.deleteButton()->text(), QStringLiteral("削除"));
    EXPECT_EQ(panel.closeButton()->toolTip(), QStringLiteral("閉じる"));
    EXPECT_EQ(panel.folderLabel()->text(), QDir::toNativeSeparators(supplierProfileFolder(root)));
    EXPECT_EQ(name->text(), QStringLiteral("山田商店"));
    EXPECT_EQ(panel.focusWidget(), name);
    // The whole proposal is selected in the focused box, which is why typing later replaces it.
    EXPECT_EQ(name->selectedText(), QStringLiteral("山田商店"));
    EXPECT_EQ(panel.fileList()->count(), 0);
    // Enter in the name box saves under the proposed name and closes the panel, emitting closed
    // exactly once.
    pressEnter(name);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(test::readAll(profile(QStringLiteral("山田商店"))), profileBytes(values));

    // Save a second supplier under a typed name holding "/": stored under the widened name.
    fillSupplier({QString(), QStringLiteral("大阪府"), QString(), QString(), QString(), QString()});
    panel.open(SupplierProfilePanel::SaveMode);
    EXPECT_EQ(name->text(), QStringLiteral("無題"));
    typeText(name, QStringLiteral("大阪/支店"));  // replaces the selected proposal
    pressEnter(name);
    // After the save, the name box shows the widened name under which the file was stored, and no
    // prompt was raised.
    EXPECT_EQ(name->text(), QStringLiteral("大阪／支店"));
    EXPECT_TRUE(QFileInfo(profile(QStringLiteral("大阪／支店"))).isFile());
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // Recall: an empty name box does nothing; a click in the list takes the name, Enter recalls.
    panel.open(SupplierProfilePanel::RecallMode);
    EXPECT_EQ(panel.actionButton()->text(), QStringLiteral("呼出"));
    EXPECT_EQ(rows(panel.fileList()), (QStringList{QStringLiteral("大阪／支店"), QStringLiteral("山田商店")}));
    // With an empty name box, pressing the action button does nothing: the panel stays open and no
    // prompt appears.
    name->clear();
    clickButton(panel.actionButton());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // Clicking a row copies its name into the box, then focuses and selects it, just as opening in
    // SaveMode does.
    clickRow(panel.fileList(), QStringLiteral("山田商店"));
    EXPECT_EQ(name->text(), QStringLiteral("山田商店"));
    EXPECT_EQ(panel.focusWidget(), name);
    EXPECT_EQ(name->selectedText(), QStringLiteral("山田商店"));
    pressEnter(name);
    EXPECT_FALSE(panel.isVisible());
    // The recall restores the name line with its blanks exactly as saved.
    EXPECT_EQ(supplier(), values);
    // The recalled name line is "  山田商店 " as saved: its own seal is not found under the
    // blanks, and there is no fallback seal.
    EXPECT_FALSE(seal.shown());

    // Delete: nothing selected first, then a row; the panel stays open and the list follows.
    panel.open(SupplierProfilePanel::RecallMode);
    // Typing a name does not count as a selection; only a click in the list selects, so Delete
    // reports that nothing is selected.
    name->setText(QStringLiteral("山田商店"));
    clickButton(panel.deleteButton());
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("削除するファイルを選択してから[削除]をクリックして下さい"));

    prompter.clear();
    // The Yes is queued before the clicks so that it answers the delete question.
    prompter.queue(PromptAnswer::Yes);
    clickRow(panel.fileList(), QStringLiteral("山田商店"));
    clickButton(panel.deleteButton());
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("山田商店 を削除しますか？"));
    // After a delete the panel stays open, and the list drops the deleted row along with the file
    // and its seal.
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(rows(panel.fileList()), QStringList{QStringLiteral("大阪／支店")});
    EXPECT_FALSE(QFileInfo::exists(profile(QStringLiteral("山田商店"))));
    EXPECT_FALSE(QFileInfo::exists(sealFile(QStringLiteral("山田商店"))));

    // The close button closes the panel and emits closed once more.
    const int before = closed;
    clickButton(panel.closeButton());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closed, before + 1);
}

TEST_F(ProfileFixture, PanelRecallBringsTheSupplierSeal)
{
    writeSeal(QStringLiteral("山田商店"), 40);
    fillSupplier(kSupplier);
    // The profile is saved as "山田" while its name line is "山田商店", so the seal is found through the
    // name line.
    ASSERT_EQ(SaveSupplierProfile(slip, QStringLiteral("山田"), root, &prompter).status, ProfileOutcome::Done);
    // An empty list empties all six rows, so everything checked afterwards comes from the recall.
    fillSupplier({});
    SupplierProfilePanel panel(slip, seal, &prompter, root);
    panel.open(SupplierProfilePanel::RecallMode);
    clickRow(panel.fileList(), QStringLiteral("山田"));
    // Enter on the name box after a row click performs the recall.
    pressEnter(panel.nameBox());
    EXPECT_EQ(supplier(), kSupplier);
    EXPECT_TRUE(seal.shown());
    EXPECT_EQ(seal.tag(), sealFile(QStringLiteral("山田商店")));
    // Where the window puts it: right edge on the supplier block's, 40 px = 10.583 mm wide.
    EXPECT_NEAR(placeSlipPageSeal(seal).topLeft.x.value(), 150.548 - 40 * 25.4 / 96, 1e-9);
}
