// The main window: binding of the slip page both ways, the keys and focus rules, input
// methods, layouts and geometry, the copy boxes, the dispatcher and the window keys.
#include "common/TextFile.h"
#include "exchange/ExchangeController.h"
#include "platform/Commands.h"
#include "platform/FileDialogs.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "printing/SlipPageGeometry.h"
#include "platform/ui/PictureButton.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "shell/Toolbar.h"
#include "slip/SlipDocument.h"
#include "slipfiles/ui/OpenPanel.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "StartedWindow.h"
#include "PressButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <optional>

using namespace ksrapo;
using F = SlipField;

namespace {

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// Types text into the focused widget character by character, as a keyboard does.
void type(const QString& text)
{
    for (QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        key(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
    }
}

class Form1Test : public ::testing::Test {
protected:
    Form1Test() : doc(&prompter), ctx({}, &doc), form(ctx)
    {
        form.setToday([] { return QDate(2024, 5, 1); });
        form.show();
        form.activateWindow();
        QApplication::processEvents();
    }

    SlipPage& page() { return *form.page(); }
    QLineEdit* edit(F f, int i = 0) { return qobject_cast<QLineEdit*>(page().fieldWidget(f, i)); }
    void focus(F f, int i = 0)
    {
        page().focusField(f, i);
        QApplication::processEvents();
    }
    std::optional<SlipFieldRef> focused() { return page().fieldOf(QApplication::focusWidget()); }

    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc;
    StartupContext ctx;
    test::ProgramWindow form;
};

} // namespace

TEST(TypedLimit, KeepsWhatFitsAndNeverCutsProgramText)
{
    struct Case {
        const char* before;
        const char* after;
        int cursor;
        int max;
        const char* text;
        int keptCursor;
    } cases[] = {
        {"1234567", "12345678", 8, 7, "1234567", 7},    // the eighth digit is refused
        {"123", "1293", 3, 3, "123", 2},                // inserted in the middle: dropped there
        {"123456789", "1234567890", 10, 7, "123456789", 9},  // a longer program text stays as it was
        {"123456789", "12345678", 8, 7, "12345678", 8},  // and may be shortened
        {"", "12345", 5, 3, "123", 3},                  // a paste is cut to the limit
        {"ab", "abc", 3, 0, "abc", 3},                  // no limit
    };
    for (const Case& c : cases) {
        const TypedText t = limitTypedText(QString::fromUtf8(c.before), QString::fromUtf8(c.after), c.cursor, c.max);
        EXPECT_EQ(t.text, QString::fromUtf8(c.text)) << c.after;
        EXPECT_EQ(t.cursor, c.keptCursor) << c.after;
    }
}

TEST(MessageLineBreaks, TheBoxShowsLineFeedsTheSlipHoldsCrLf)
{
    EXPECT_EQ(messageToModel(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(messageToModel(QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(messageToWidget(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
}

TEST_F(Form1Test, TypingQuantityAndPriceShowsTheAmountAndTheTotals)
{
    focus(F::TextSuu, 0);
    type(QStringLiteral("10"));
    focus(F::TextTanka, 0);
    type(QStringLiteral("100"));
    EXPECT_EQ(doc.text(F::TextSuu, 0), QStringLiteral("10"));
    EXPECT_EQ(doc.text(F::TextTanka, 0), QStringLiteral("100"));
    EXPECT_EQ(edit(F::TextKingaku, 0)->text(), QStringLiteral("1000"));
    // Inner tax at 10 %: 1000 including 90 tax.
    EXPECT_EQ(edit(F::LabelGoukei, 2)->text(), QStringLiteral("1000"));
    EXPECT_EQ(edit(F::LabelZeikin, 2)->text(), QStringLiteral("90"));
    EXPECT_EQ(edit(F::LabelShoukei, 2)->text(), QStringLiteral("910"));

    // A typed amount recalculates on the key release.
    focus(F::TextKingaku, 1);
    type(QStringLiteral("500"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1500"));
}

TEST_F(Form1Test, ModelChangesReachTheWidgetsAndCleaningComesBack)
{
    doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
    EXPECT_EQ(edit(F::Text1, 3)->text(), QStringLiteral("山田商店"));
    doc.setText(F::TextMss, QStringLiteral("一行目\r\n二行目"));
    auto* mss = qobject_cast<QPlainTextEdit*>(page().fieldWidget(F::TextMss));
    EXPECT_EQ(mss->toPlainText(), QStringLiteral("一行目\n二行目"));
    mss->setPlainText(QStringLiteral("A\nB"));
    EXPECT_EQ(doc.text(F::TextMss), QStringLiteral("A\r\nB"));

    // A comma typed into a unit price is removed at once, the caret at the end.
    focus(F::TextTanka, 2);
    type(QStringLiteral("12,5"));
    EXPECT_EQ(doc.text(F::TextTanka, 2), QStringLiteral("125"));
    EXPECT_EQ(edit(F::TextTanka, 2)->text(), QStringLiteral("125"));
    EXPECT_EQ(edit(F::TextTanka, 2)->cursorPosition(), 3);

    // The typing limit: an eighth digit of a quantity is refused.
    focus(F::TextSuu, 2);
    type(QStringLiteral("12345678"));
    EXPECT_EQ(doc.text(F::TextSuu, 2), QStringLiteral("1234567"));
}

TEST_F(Form1Test, AWidgetRewrittenByTheModelDoesNotRunTheReactionAgain)
{
    // 1000 × 123456789 has more digits than the amount may hold: the fourth digit brings one
    // warning, not a second one from the widget that shows the new amount.
    doc.setText(F::TextTanka, 0, QStringLiteral("123456789"));
    prompter.clear();
    focus(F::TextSuu, 0);
    type(QStringLiteral("1000"));
    int warnings = 0;
    for (const Prompt& p : prompter.prompts())
        warnings += p.text == SlipDocument::lineOverflowText(0);
    EXPECT_EQ(warnings, 1);
}

TEST_F(Form1Test, VisibilityCaptionsAndColoursFollowTheModel)
{
    EXPECT_FALSE(page().commanddZei()->isVisibleTo(&page()));
    doc.setText(F::SlipZei, 0, QStringLiteral("8"));
    doc.ApplySlipDate();
    EXPECT_TRUE(page().commanddZei()->isVisibleTo(&page()));
    auto* caption = qobject_cast<QLabel*>(page().fieldWidget(F::LabelQ, 14));
    EXPECT_EQ(caption->text(), QStringLiteral("8%対象"));
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    doc.setText(F::TextDay, QStringLiteral("2019/09/30"));
    EXPECT_FALSE(page().fieldWidget(F::CheckZei, 0)->isVisibleTo(&page()));
    EXPECT_FALSE(page().fieldWidget(F::LabelGoukei, 1)->isVisibleTo(&page()));
    doc.setText(F::TextDay, QStringLiteral("2019/10/01"));
    EXPECT_TRUE(page().fieldWidget(F::CheckZei, 0)->isVisibleTo(&page()));
}

TEST_F(Form1Test, LayoutsMoveTheTotalsResizeThePageAndEmptyTheLowerLines)
{
    form.layoutOptionClicked(SlipDocument::FullSheet28);
    EXPECT_NEAR(page().heightMm(), 227.183, 1e-9);
    EXPECT_NEAR(page().fieldRectMm(F::TextMss).top(), 220.134, 0.3);
    EXPECT_TRUE(page().fieldWidget(F::TextHinmei, 27)->isVisibleTo(&page()));
    EXPECT_TRUE(form.toolbar()->optionEx(1)->isChecked());
    focus(F::TextHinmei, 9);
    type(QStringLiteral("7"));
    focus(F::TextKingaku, 9);
    type(QStringLiteral("300"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("300"));

    prompter.queue(PromptAnswer::Yes);  // 8行目以降の入力が消えます。切り替えますか？
    form.toolbar()->optionEx(0)->click();
    EXPECT_NEAR(page().heightMm(), 115.0, 1e-9);
    EXPECT_NEAR(page().fieldRectMm(F::TextMss).top(), 220.134 - 112.183, 0.3);
    EXPECT_NEAR(page().fieldRectMm(F::LabelGoukei, 2).top(), 96.309, 0.3);
    EXPECT_FALSE(page().fieldWidget(F::TextHinmei, 9)->isVisibleTo(&page()));
    EXPECT_EQ(edit(F::TextHinmei, 9)->text(), QString());
    EXPECT_EQ(edit(F::TextKingaku, 9)->text(), QString());
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("0"));
    EXPECT_EQ(focused(), (SlipFieldRef{F::TextDay, 0}));  // the click ends in the date

    // Reading a slip file only hides the lines.
    form.layoutOptionClicked(SlipDocument::FullSheet28);
    doc.setText(F::TextHinmei, 20, QStringLiteral("残る"));
    doc.setLoadingSlip(true);
    doc.setLayout(SlipDocument::ThirdSheet7);
    doc.setLoadingSlip(false);
    EXPECT_EQ(edit(F::TextHinmei, 20)->text(), QStringLiteral("残る"));
}

// The boundary of the 7-line layouts: line 7 stays, shown and counted; line 8 goes, and
// nothing hidden is left in the totals.
TEST_F(Form1Test, ASevenLineLayoutKeepsLineSevenAndEmptiesLineEightOn)
{
    for (int layout : {SlipDocument::HalfSheet7, SlipDocument::ThirdSheet7}) {
        SCOPED_TRACE(layout);
        form.layoutOptionClicked(SlipDocument::FullSheet28);
        doc.setText(F::TextHinmei, 6, QStringLiteral("7行目"));
        doc.setText(F::TextSuu, 6, QStringLiteral("1"));
        doc.setText(F::TextTanka, 6, QStringLiteral("100"));
        doc.setText(F::TextHinmei, 7, QStringLiteral("8行目"));
        doc.setText(F::TextSuu, 7, QStringLiteral("1"));
        doc.setText(F::TextTanka, 7, QStringLiteral("300"));
        ASSERT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("400"));

        prompter.queue(PromptAnswer::Yes);  // 8行目以降の入力が消えます。切り替えますか？
        form.layoutOptionClicked(layout);
        EXPECT_EQ(doc.text(F::TextHinmei, 6), QStringLiteral("7行目"));
        EXPECT_TRUE(page().fieldWidget(F::TextHinmei, 6)->isVisibleTo(&page()));
        EXPECT_EQ(doc.text(F::TextKingaku, 6), QStringLiteral("100"));
        for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku})
            EXPECT_EQ(doc.text(f, 7), QString());
        EXPECT_FALSE(page().fieldWidget(F::TextHinmei, 7)->isVisibleTo(&page()));
        EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("100"));
    }
}

TEST_F(Form1Test, EveryPartBelowTheLinesStandsAtItsTopInEveryLayout)
{
    struct Part {
        QWidget* widget;
        double top28;  // millimetres from the top of the page in the 28-line layout
    };
    QList<Part> parts;
    for (int q : {6, 7, 8, 9})
        parts.append({page().fieldWidget(F::LabelQ, q), 194.734});
    const double rowTops[3] = {197.909, 203.2, 208.492};
    for (int r = 0; r < 3; ++r)
        for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei})
            parts.append({page().fieldWidget(f, r), rowTops[r]});
    parts.append({page().fieldWidget(F::LabelQ, 14), 198.967});
    parts.append({page().commanddZei(), 198.967});
    parts.append({page().fieldWidget(F::LabelQ, 15), 204.259});
    for (int q : {16, 13})
        parts.append({page().fieldWidget(F::LabelQ, q), 209.55});
    parts.append({page().pictureButton(26), 209.55});
    parts.append({page().taxModeMark(), 208.492 + 0.3});
    for (int m = 0; m < 4; ++m)
        parts.append({page().fieldWidget(F::LabelMenzeiKeika, m), 215.001});
    parts.append({page().findChild<QLabel*>(QStringLiteral("Label3(0)")), 220.134});
    parts.append({page().fieldWidget(F::TextMss), 220.134});

    // Within the half pixel that placing on whole pixels may cost.
    const double tolerance = 0.51 / page().pixelsPerMm();
    for (int layout : {SlipDocument::FullSheet28, SlipDocument::HalfSheet7, SlipDocument::ThirdSheet7}) {
        form.layoutOptionClicked(layout);
        const double shift = layout == SlipDocument::FullSheet28 ? 0.0 : -112.183;
        for (const Part& part : parts) {
            ASSERT_NE(part.widget, nullptr);
            EXPECT_NEAR(part.widget->y() / page().pixelsPerMm(), part.top28 + shift, tolerance)
                << part.widget->objectName().toStdString() << " in layout " << layout;
        }
    }
}

// The page shows whether the totals are 外税 or 内税, left of the total row; without the tax
// columns there is no mode to show.
TEST_F(Form1Test, TheTaxModeMarkFollowsTheMode)
{
    QLabel* mark = page().taxModeMark();
    ASSERT_NE(mark, nullptr);
    doc.setTaxMode(SlipDocument::OuterTax);
    EXPECT_EQ(mark->text(), QStringLiteral("外税"));
    EXPECT_TRUE(mark->isVisibleTo(&page()));
    form.settingsPanel()->optionZ(1)->click();
    EXPECT_EQ(mark->text(), QStringLiteral("内税"));
    // Beside the totals box, on the total row, clear of the row captions.
    const QRectF at = page().fieldRectMm(F::LabelGoukei, 2);
    EXPECT_LT(mark->geometry().right(), page().fieldWidget(F::LabelQ, 16)->geometry().left());
    EXPECT_NEAR(mark->geometry().center().y() / page().pixelsPerMm(), at.center().y(), 0.5);
    doc.setNotZei(true);
    EXPECT_FALSE(mark->isVisibleTo(&page()));
    doc.setNotZei(false);
    EXPECT_TRUE(mark->isVisibleTo(&page()));
}

TEST_F(Form1Test, TheScrollBarAndTheWheelServeTheTallPageOnly)
{
    form.resize(1000, 650);
    QApplication::processEvents();
    EXPECT_TRUE(form.vscroll()->isHidden());  // the 7-line page fits
    form.layoutOptionClicked(SlipDocument::FullSheet28);
    ASSERT_FALSE(form.vscroll()->isHidden());
    const double barMm = form.vscroll()->height() / page().pixelsPerMm();
    EXPECT_EQ(form.vscroll()->maximum(), int(std::lround(227.183 - barMm + 5)));
    EXPECT_EQ(form.vscroll()->value(), 0);
    EXPECT_EQ(page().y(), form.vscroll()->y());

    for (int k = 0; k < 10; ++k)
        form.MouseWheel(-120);  // towards the user
    EXPECT_EQ(form.vscroll()->value(), std::min(300, form.vscroll()->maximum()));
    EXPECT_EQ(page().y(), form.vscroll()->y() - form.mmToPixels(form.vscroll()->value()));
    form.MouseWheel(15);  // a small turn still scrolls a whole step
    EXPECT_EQ(form.vscroll()->value(), std::min(300, form.vscroll()->maximum()) - 30);

    // Wheel events over the desk, and over a drop-down of the page (which does not turn its
    // selection), reach the same rule.
    form.vscroll()->setValue(0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form.desk(), &wheel);
    EXPECT_EQ(form.vscroll()->value(), 30);
    auto* title = qobject_cast<QComboBox*>(page().fieldWidget(F::ComboKeisyou));
    const QString honorific = title->currentText();
    QCoreApplication::sendEvent(title, &wheel);
    EXPECT_EQ(form.vscroll()->value(), 60);
    EXPECT_EQ(title->currentText(), honorific);

    form.layoutOptionClicked(SlipDocument::HalfSheet7);
    const int top = page().y();
    form.MouseWheel(-120);
    EXPECT_EQ(page().y(), top);
    EXPECT_TRUE(form.vscroll()->isHidden());
}

TEST_F(Form1Test, CopyBoxesMirrorEachOtherCumulatively)
{
    Toolbar* bar = form.toolbar();
    SettingsPanel* panel = form.settingsPanel();
    panel->checkHikae(2)->click();  // 控３ sets 控１ and 控２ too
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bar->checkOHikae(i)->isChecked()) << i;
        EXPECT_TRUE(panel->checkHikae(i)->isChecked()) << i;
    }
    bar->checkOHikae(0)->click();  // clearing 控１ clears all
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(bar->checkOHikae(i)->isChecked()) << i;
        EXPECT_FALSE(panel->checkHikae(i)->isChecked()) << i;
        EXPECT_FALSE(form.settings().slip().copy(i)) << i;
    }
    bar->checkOHikae(1)->click();  // 控２ sets 控１
    EXPECT_TRUE(panel->checkHikae(0)->isChecked());
    EXPECT_FALSE(panel->checkHikae(2)->isChecked());
}

TEST_F(Form1Test, EnterWalksTheSlipAndLeavesTheLastLineForTheDate)
{
    for (int layout : {SlipDocument::HalfSheet7, SlipDocument::FullSheet28}) {
        form.layoutOptionClicked(layout);
        focus(F::ComboDenpyou);
        QList<SlipFieldRef> visited;
        for (int step = 0; step < 200; ++step) {
            key(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            const std::optional<SlipFieldRef> now = focused();
            ASSERT_TRUE(now.has_value());
            visited.append(*now);
            if (now->field == F::TextDay)
                break;
        }
        const int last = layout == SlipDocument::FullSheet28 ? 27 : 6;
        ASSERT_GE(visited.size(), 2);
        EXPECT_EQ(visited.front(), (SlipFieldRef{F::TextUserNo, 0}));
        EXPECT_EQ(visited[visited.size() - 2], (SlipFieldRef{F::TextBikou, last}));
        EXPECT_EQ(visited.back(), (SlipFieldRef{F::TextDay, 0}));
        EXPECT_TRUE(visited.contains(SlipFieldRef{F::ComboKeisyou, 0}));
    }
    // The last supplier line goes on to the first product name.
    focus(F::Text1, 10);
    key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focused(), (SlipFieldRef{F::TextHinmei, 0}));
    // Enter in the message starts a new line.
    focus(F::TextMss);
    key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focused(), (SlipFieldRef{F::TextMss, 0}));
}

TEST_F(Form1Test, ArrowsStepTheSlipNumberAndTheDate)
{
    struct Case {
        F field;
        const char* start;
        int key;
        Qt::KeyboardModifiers mods;
        const char* result;
    } cases[] = {
        {F::TextUserNo, "00000001", Qt::Key_Up, Qt::NoModifier, "00000000"},
        {F::TextUserNo, "00000000", Qt::Key_Up, Qt::NoModifier, "00000000"},
        {F::TextUserNo, "", Qt::Key_Down, Qt::NoModifier, "00000001"},
        {F::TextDay, "2024/12/31", Qt::Key_Down, Qt::NoModifier, "2025/01/01"},
        {F::TextDay, "2024/03/01", Qt::Key_Up, Qt::NoModifier, "2024/02/29"},
        {F::TextDay, "2024/01/31", Qt::Key_Down, Qt::ShiftModifier, "2024/02/29"},
        {F::TextDay, "2024/03/31", Qt::Key_Up, Qt::ControlModifier, "2024/02/29"},
        {F::TextDay, "2024/05/10", Qt::Key_Down, Qt::AltModifier, "2024/06/10"},
    };
    for (const Case& c : cases) {
        doc.setText(c.field, QString::fromUtf8(c.start));
        focus(c.field);
        key(QApplication::focusWidget(), c.key, c.mods);
        EXPECT_EQ(doc.text(c.field), QString::fromUtf8(c.result)) << c.start;
        EXPECT_EQ(edit(c.field)->text(), QString::fromUtf8(c.result)) << c.start;
    }
}

TEST_F(Form1Test, FocusRulesOfTheDateAndTheMessage)
{
    // Leaving the date normalises it; an unreadable date becomes today.
    focus(F::TextDay);
    edit(F::TextDay)->selectAll();
    type(QStringLiteral("2024/1/5"));
    focus(F::TextUserNo);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/01/05"));
    focus(F::TextDay);
    edit(F::TextDay)->selectAll();
    type(QStringLiteral("99"));
    focus(F::TextUserNo);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/05/01"));

    // Entering a quantity selects it whole, so typing replaces it.
    doc.setText(F::TextSuu, 0, QStringLiteral("5"));
    focus(F::TextSuu, 0);
    EXPECT_EQ(edit(F::TextSuu, 0)->selectedText(), QStringLiteral("5"));

    // Entering the date hides the settings panel.
    pressButton(form, Command::OpenProductRegister);
    EXPECT_TRUE(form.settingsPanel()->isVisible());
    focus(F::TextDay);
    EXPECT_FALSE(form.settingsPanel()->isVisible());

    // The message grows by 7 mm upwards while it has the focus.
    const QRectF rest = page().fieldRectMm(F::TextMss);
    focus(F::TextMss);
    const QRectF grown = page().fieldRectMm(F::TextMss);
    EXPECT_NEAR(grown.top(), rest.top() - 7.0, 0.3);
    EXPECT_NEAR(grown.height(), rest.height() + 7.0, 0.3);
    focus(F::TextDay);
    EXPECT_NEAR(page().fieldRectMm(F::TextMss).top(), rest.top(), 0.3);
    EXPECT_NEAR(page().fieldRectMm(F::TextMss).height(), 4.763, 0.3);

    // A double click on the date puts today in.
    doc.setText(F::TextDay, QStringLiteral("2020/02/02"));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(edit(F::TextDay), &dbl);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/05/01"));
}

TEST_F(Form1Test, AnInputMethodCommitReachesTheFieldAndTheSlip)
{
    focus(F::TextHinmei, 0);
    QWidget* w = QApplication::focusWidget();
    ASSERT_EQ(w, page().fieldWidget(F::TextHinmei, 0));
    QInputMethodEvent preedit(QStringLiteral("りんご"), {});
    QCoreApplication::sendEvent(w, &preedit);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QString());  // composing is not yet text
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("林檎"));
    QCoreApplication::sendEvent(w, &commit);
    EXPECT_EQ(edit(F::TextHinmei, 0)->text(), QStringLiteral("林檎"));
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("林檎"));

    // The customer name and the title through the input method too.
    focus(F::Text1, 3);
    QInputMethodEvent name;
    name.setCommitString(QStringLiteral("山田商店"));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &name);
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("山田商店"));
    focus(F::ComboDenpyou);
    auto* combo = qobject_cast<QComboBox*>(page().fieldWidget(F::ComboDenpyou));
    combo->lineEdit()->selectAll();
    QInputMethodEvent title;
    title.setCommitString(QStringLiteral("見積書"));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &title);
    EXPECT_EQ(doc.text(F::ComboDenpyou), QStringLiteral("見積書"));
    // The start of a listed title stays what was typed, also after leaving the box.
    combo->lineEdit()->selectAll();
    QKeyEvent start(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("請"));
    QCoreApplication::sendEvent(combo->lineEdit(), &start);
    focus(F::TextUserNo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("請"));
    EXPECT_EQ(doc.text(F::ComboDenpyou), QStringLiteral("請"));

    // An amount committed through the input method counts as typed: the totals follow.
    focus(F::TextKingaku, 0);
    QInputMethodEvent amount;
    amount.setCommitString(QStringLiteral("700"));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &amount);
    QApplication::processEvents();
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("700"));
}

// 新規 after the question empties the customer's lines and keeps the supplier's.
TEST_F(Form1Test, NewSlipEmptiesTheCustomerAndKeepsTheSupplier)
{
    doc.setText(F::Text1, 3, QStringLiteral("山田"));
    doc.setText(F::Text1, 8, QStringLiteral("コバル"));
    prompter.queue(PromptAnswer::No);  // the changed slip is given up
    pressButton(form, Command::NewSlip);
    EXPECT_EQ(doc.text(F::Text1, 3), QString());
    EXPECT_EQ(doc.text(F::Text1, 8), QStringLiteral("コバル"));
}

TEST_F(Form1Test, TodayPutsTheDateInAndTheFocusIntoTheDateBox)
{
    doc.setText(F::TextDay, QStringLiteral("2020/01/01"));
    pressButton(form, Command::Today);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/05/01"));
    EXPECT_EQ(focused(), (SlipFieldRef{F::TextDay, 0}));
}

TEST_F(Form1Test, TheManualAndTheHomePageAreHandedToTheLauncher)
{
    RecordingLauncher launcher;
    form.setLauncher(&launcher);
    pressButton(form, Command::Manual);
    pressButton(form, Command::HomePage);
    const QList<LaunchRequest> launches = launcher.requests();
    ASSERT_EQ(launches.size(), 2);
    EXPECT_EQ(launches[0].kind, LaunchKind::AssociatedOpen);
    EXPECT_TRUE(launches[0].target.endsWith(QStringLiteral("/ksrapo.htm")));
    EXPECT_EQ(launches[1].target, Form1::homePageAddress());
}

// 設定 and 閉じる: the panel fills the window; closing drops empty title lines and rebuilds the
// title list with the text kept.
TEST_F(Form1Test, TheSettingsPanelFillsTheWindowAndClosingTidiesTheTitleList)
{
    pressButton(form, Command::OpenProductRegister);
    EXPECT_TRUE(form.settingsPanel()->isVisible());
    EXPECT_EQ(form.settingsPanel()->geometry(), form.desk()->rect());
    doc.setText(F::ComboDenpyou, QStringLiteral("自由な題"));
    form.settings().slip().setTextDenName(QStringLiteral("見積書\n\n\n納品書(控)\n"));
    pressButton(form, Command::CloseSettingsPanel);
    EXPECT_FALSE(form.settingsPanel()->isVisible());
    EXPECT_EQ(form.settings().slip().textDenName(), QStringLiteral("見積書\n納品書(控)\n"));
    QStringList expected = fixedSlipTitles();
    expected << QStringLiteral("見積書") << QStringLiteral("納品書(控)");
    EXPECT_EQ(page().slipTitles(), expected);
    EXPECT_EQ(qobject_cast<QComboBox*>(page().fieldWidget(F::ComboDenpyou))->currentText(), QStringLiteral("自由な題"));
}

// The focus goes into the settings panel (its product register), never stays in a slip field
// that the panel hides: typing there would change the slip unseen.
TEST_F(Form1Test, TheSettingsPanelTakesTheFocusOffTheSlipItHides)
{
    focus(F::TextSuu, 0);
    pressButton(form, Command::OpenProductRegister);
    QWidget* inPanel = QApplication::focusWidget();
    ASSERT_NE(inPanel, nullptr);
    EXPECT_TRUE(form.settingsPanel()->productRegisterArea()->isAncestorOf(inPanel)
                || inPanel == form.settingsPanel()->productRegisterArea());
    type(QStringLiteral("5"));
    EXPECT_EQ(doc.text(F::TextSuu, 0), QString());
}

// 開く shows the open panel, 閉じる hides it; 開く in the panel without a selection says so.
TEST_F(Form1Test, TheOpenPanelShowsHidesAndAsksForASelection)
{
    pressButton(form, Command::ShowOpenPanel);
    EXPECT_TRUE(form.openPanel()->isVisible());
    pressButton(form, Command::OpenSelectedSlip);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("ファイルを選択してください"));
    EXPECT_TRUE(form.openPanel()->isVisible());
    pressButton(form, Command::HideOpenPanel);
    EXPECT_FALSE(form.openPanel()->isVisible());
}

TEST_F(Form1Test, ButtonIndexesWithoutACommandDoNothing)
{
    const QString before = doc.text(F::TextDay);
    for (int index : {18, 19, 27, 28, 29, 40, -1})
        form.dispatch(index, 1, 0);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(form.openPanel()->isVisible());
    EXPECT_FALSE(form.settingsPanel()->isVisible());
    EXPECT_EQ(doc.text(F::TextDay), before);
}

TEST_F(Form1Test, PictureButtonsReleaseIntoTheDispatcherAndHighlight)
{
    PictureButton* today = form.pictureButton(14);
    ASSERT_NE(today, nullptr);
    doc.setText(F::TextDay, QStringLiteral("2020/01/01"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(today, &press);
    QCoreApplication::sendEvent(today, &release);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/05/01"));

    form.HighlightButton(11);
    EXPECT_EQ(form.highlightIndex(), 0);
    EXPECT_TRUE(form.mask(0)->isVisible());
    EXPECT_EQ(form.mask(0)->geometry(), form.pictureButton(11)->geometry());
    form.HighlightButton(13);
    EXPECT_EQ(form.highlightIndex(), 6);
    EXPECT_TRUE(form.mask(6)->isVisible());
    form.hideHighlight();
    EXPECT_FALSE(form.mask(6)->isVisible());

    for (int index : {1, 2, 3, 4, 7, 15, 16, 17})
        EXPECT_EQ(form.pictureButton(index)->toolTip(), pictureButtonToolTip(index)) << index;
    // The buttons with keys name them.
    EXPECT_EQ(form.pictureButton(0)->toolTip(), QStringLiteral("新規 (Ctrl+N)"));
    EXPECT_EQ(form.pictureButton(8)->toolTip(), QStringLiteral("開く (Ctrl+O)"));
    EXPECT_EQ(form.pictureButton(20)->toolTip(), QStringLiteral("保存 (Ctrl+S)"));
    EXPECT_EQ(form.pictureButton(11)->toolTip(), QStringLiteral("印刷 (Ctrl+P)"));
    EXPECT_EQ(form.pictureButton(16)->toolTip(), QStringLiteral("Kobaluホームページへアクセスします"));
}

void click(QWidget* w, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

TEST_F(Form1Test, TheCaptionOfTheSettingsCloseButtonClosesThePanelToo)
{
    pressButton(form, Command::OpenProductRegister);
    ASSERT_TRUE(form.settingsPanel()->isVisible());
    QLabel* caption = form.settingsPanel()->closeCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("閉じる"));
    // The closing step runs as for the button: empty title lines are dropped.
    form.settings().slip().setTextDenName(QStringLiteral("見積書\n\n納品書(控)"));
    click(caption, QRectF(caption->rect()).center());
    EXPECT_FALSE(form.settingsPanel()->isVisible());
    EXPECT_EQ(form.settings().slip().textDenName(), QStringLiteral("見積書\n納品書(控)"));
}

TEST_F(Form1Test, TotalsHeadingsStandBetweenTheRuleAndTheFirstTotalsRow)
{
    // The totals box hangs from the rule under the lines; its first row holds the headings,
    // which end where the first totals row begins, so no rule of the box runs through them.
    const double pixel = 1.0 / page().pixelsPerMm();
    for (int layout : {SlipDocument::HalfSheet7, SlipDocument::FullSheet28, SlipDocument::ThirdSheet7}) {
        SCOPED_TRACE(layout);
        doc.setLayout(layout);
        const double shift = layout == SlipDocument::FullSheet28 ? 0.0 : slippage::kSevenLineShift;
        const QRectF row0 = page().fieldRectMm(F::LabelShoukei, 0);
        EXPECT_NEAR(row0.top(), slippage::kTotalsRowTop[0] + shift, pixel);
        for (int q : {7, 8, 9}) {
            const QRectF heading = page().fieldRectMm(F::LabelQ, q);
            EXPECT_GE(heading.top(), slippage::kRuleTop + shift);
            EXPECT_LE(heading.bottom(), row0.top() + pixel / 2) << q;
        }
    }
}

TEST_F(Form1Test, TheSlipTitleShowsItsDropDownArrowAndAClickThereOpensTheList)
{
    auto* combo = qobject_cast<QComboBox*>(page().fieldWidget(F::ComboDenpyou));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    page().setSlipTitles({QStringLiteral("納品書"), QStringLiteral("請求書")});
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
    ASSERT_FALSE(arrow.isEmpty());

    // The arrow is drawn: opaque dark pixels in the arrow's box of the transparent box.
    const QImage picture = combo->grab().toImage();
    const double scale = picture.width() / double(combo->width());
    int dark = 0;
    for (int y = int(arrow.top() * scale); y <= int(arrow.bottom() * scale); ++y)
        for (int x = int(arrow.left() * scale); x <= int(arrow.right() * scale); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128 && qGray(picture.pixel(x, y)) < 160)
                ++dark;
    EXPECT_GE(dark, 6);

    click(combo, QRectF(arrow).center());
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}

TEST_F(Form1Test, WindowKeysActOnShiftAloneAndTheKeyGoesOn)
{
    // The address book of this version is installed (without it Shift+F12 ends the program).
    QDir().mkpath(box.dataFolder());
    ASSERT_TRUE(writeCp932Lines(box.dataFolder() + QStringLiteral("/add28L.ini"), {}).ok);
    pressButton(form, Command::OpenProductRegister);
    ASSERT_TRUE(form.settingsPanel()->isVisible());
    form.WindowKeys(65, 0);  // A: nothing
    form.WindowKeys(123, 2);  // Ctrl+F12: nothing
    EXPECT_TRUE(form.settingsPanel()->isVisible());
    form.WindowKeys(123, 1);  // Shift+F12
    EXPECT_FALSE(form.settingsPanel()->isVisible());
    EXPECT_EQ(focused(), (SlipFieldRef{F::TextDay, 0}));

    // Pressed in a field: the window acts, the field still gets the key.
    pressButton(form, Command::OpenProductRegister);
    focus(F::TextMss);
    key(QApplication::focusWidget(), Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_FALSE(form.settingsPanel()->isVisible());
}

TEST_F(Form1Test, ActivationPointsOutAGiftTotalThatDiffersOnce)
{
    auto activate = [&] {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &e);
    };
    doc.setText(F::TextSuu, 0, QStringLiteral("1"));
    doc.setText(F::TextTanka, 0, QStringLiteral("12000"));
    ASSERT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("12000"));
    prompter.clear();

    form.exchange().setExpectedGiftTotal(12345);
    activate();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("合計金額をご確認下さい\n 伝票の合計金額 = 12345"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts()[0].title, mainCaption());
    EXPECT_EQ(form.exchange().expectedGiftTotal(), 0);
    activate();  // once per import
    EXPECT_EQ(prompter.prompts().size(), 1);

    form.exchange().setExpectedGiftTotal(12000);  // the totals agree: nothing to say
    activate();
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(form.exchange().expectedGiftTotal(), 0);
}

TEST_F(Form1Test, FeatureCommandsAndKeysReachWhatTheFeaturesRegistered)
{
    // Every feature command of the window has its feature's handler.
    for (Command c : {Command::HandToTransferForm, Command::HandToBookkeeping, Command::SendToAddressBook,
                      Command::OpenProductRegister, Command::CloseSettingsPanel, Command::SearchPostalCode,
                      Command::ExportSlipText, Command::ExportSlipCsv, Command::GatherCustomerSlips,
                      Command::HandOverToInvoice, Command::SelectAllClosingSlips, Command::ResetCarriedOver,
                      Command::HandOverToReceipt, Command::PrintGroupSlips})
        EXPECT_TRUE(form.commands().has(c)) << int(c);
    for (WindowKey k : {WindowKey::F7, WindowKey::F9, WindowKey::F11, WindowKey::F12})
        EXPECT_TRUE(form.commands().hasKey(k)) << int(k);

    QStringList ran;
    form.commands().on(Command::HandOverToReceipt, [&](const CommandEvent& e) {
        ran << QStringLiteral("receipt %1 %2").arg(e.mouseButton).arg(e.shift);
    });
    form.commands().on(Command::OpenProductRegister, [&](const CommandEvent&) {
        ran << QStringLiteral("register, panel shown: %1").arg(form.settingsPanel()->isVisible());
    });
    form.commands().onKey(WindowKey::F12, [&] {
        ran << QStringLiteral("address book, panel shown: %1").arg(form.settingsPanel()->isVisible());
    });
    pressButton(form, Command::HandOverToReceipt, 2, 1);
    pressButton(form, Command::OpenProductRegister);  // the register's part runs before the panel shows
    EXPECT_TRUE(form.settingsPanel()->isVisible());
    form.WindowKeys(123, 1);  // the panel is hidden before the import, the date has the focus after
    form.WindowKeys(123, 0);  // without Shift nothing happens
    EXPECT_EQ(ran, (QStringList{"receipt 2 1", "register, panel shown: 0", "address book, panel shown: 0"}));
    EXPECT_EQ(focused(), (SlipFieldRef{F::TextDay, 0}));
}

TEST_F(Form1Test, SupplierProfilesNeedTheAddressBook)
{
    RecordingLauncher launcher;
    form.setLauncher(&launcher);
    prompter.queue(PromptAnswer::Yes);
    form.supplierProfileClicked(1);
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& p = prompter.prompts()[0];
    EXPECT_EQ(p.text, QStringLiteral("この機能を使用するには モルカ をインストールする必要があります\nインストール後に一度起動して下さい\n\n"
                                     "Kobaluホームページへアクセスしますか？"));
    EXPECT_EQ(p.title, QStringLiteral("[Kobaluアプリ]"));
    EXPECT_EQ(p.buttons, PromptButtons::YesNo);
    EXPECT_EQ(p.icon, PromptIcon::Information);
    ASSERT_EQ(launcher.requests().size(), 1);
    EXPECT_EQ(launcher.requests()[0].target, Form1::homePageAddress());
    EXPECT_FALSE(form.supplierPanel()->isVisible());
}

// Composed as the program composes it, the window and its features contribute every step of
// start-up and shutdown that the context does not do itself, each exactly once.
TEST(Form1Startup, TheComposedProgramContributesEveryStepOnce)
{
    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    StartupContext ctx({}, &doc);
    test::ProgramWindow form(ctx);
    for (const StartupStepEntry& entry : kStartupOrder) {
        SCOPED_TRACE(entry.name);
        EXPECT_THROW(form.startupSteps().add(entry.step, [](StartupContext&) {}), std::logic_error);
    }
    for (ShutdownStep step : kShutdownOrder) {
        SCOPED_TRACE(int(step));
        EXPECT_THROW(form.shutdownSteps().add(step, [](StartupContext&) {}), std::logic_error);
    }
}

TEST(Form1Startup, StartUpFillsTheTitlesAndLeavesTheWindowReady)
{
    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    StartupContext ctx({}, &doc);
    test::ProgramWindow form(ctx);
    form.runStartup();
    EXPECT_EQ(form.page()->slipTitles(), fixedSlipTitles());
    EXPECT_EQ(doc.text(F::ComboDenpyou), QStringLiteral("納品・領収証"));
    EXPECT_EQ(form.versionLabel()->text(), versionLabelText(28, 0));
    EXPECT_TRUE(form.toolbar()->optionEx(0)->isChecked());
    EXPECT_EQ(form.settingsPanel()->comboTadashi()->currentText(), QStringLiteral("空欄"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST(Form1Startup, TheFontMarkerSwitchesItsTwoGroupsOfFieldsOnly)
{
    test::Sandbox box;
    ASSERT_TRUE(test::writeAll(box.driveRoot() + QStringLiteral("rapofont.txt"), QByteArray()));
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    StartupContext ctx({}, &doc);
    test::ProgramWindow form(ctx);
    SlipPage& page = *form.page();
    auto family = [&](F f, int i = 0) { return page.fieldWidget(f, i)->font().family(); };
    const QString keisyou = family(F::ComboKeisyou);
    const QString userNo = family(F::TextUserNo);
    form.runStartup();

    const QString supplier = family(F::Text1, 5);
    const QString title = family(F::ComboDenpyou);
    ASSERT_NE(supplier, title);
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(family(F::Text1, k), supplier) << k;
    EXPECT_EQ(family(F::TextMss), supplier);
    for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou})
        EXPECT_EQ(family(f, 27), title);
    for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei})
        EXPECT_EQ(family(f, 2), title);
    // The honorific and the header fields keep their own faces.
    EXPECT_EQ(family(F::ComboKeisyou), keisyou);
    EXPECT_EQ(family(F::TextUserNo), userNo);
}

class Form1SlipFiles : public test::StartedWindow {};

TEST_F(Form1SlipFiles, SaveOpenAndNumberThroughTheDispatcher)
{
    test::typeSlip(doc, {.day = "2024/05/01", .number = "00000001", .quantity = "2", .price = "150"});

    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);  // 保存, asking first
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].buttons, PromptButtons::YesNo);
    ASSERT_EQ(form.slipFiles().list().names().size(), 1);

    // 伝票No取得 proposes the customer's next number and puts the focus into the number.
    pressButton(form, Command::NextSlipNo);
    EXPECT_EQ(doc.text(F::TextUserNo), QStringLiteral("00000002"));
    EXPECT_EQ(form.page()->fieldOf(QApplication::focusWidget()), (SlipFieldRef{F::TextUserNo, 0}));

    pressButton(form, Command::NewSlip);
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QString());
    pressButton(form, Command::ShowOpenPanel);
    ASSERT_TRUE(form.openPanel()->isVisible());
    form.slipFiles().list().select(0);
    pressButton(form, Command::OpenSelectedSlip);
    EXPECT_FALSE(form.openPanel()->isVisible());
    EXPECT_EQ(doc.text(F::Text1, 3), QStringLiteral("山田商店"));
    EXPECT_EQ(form.page()->fieldWidget(F::TextKingaku, 0)->property("text").toString(), QStringLiteral("300"));
}

// Opening a slip of the other tax mode takes its mode, which stays for the slips after it:
// the mark on the page says so before and after 新規.
TEST_F(Form1SlipFiles, OpeningASlipOfTheOtherTaxModeShowsOnTheMark)
{
    doc.setTaxMode(SlipDocument::InnerTax);
    test::typeSlip(doc, {.day = "2024/05/01", .number = "00000001", .customer = "内税商店", .quantity = "1", .price = "1100"});
    ASSERT_TRUE(form.slipFiles().SaveSlip(false).saved());
    pressButton(form, Command::NewSlip);
    doc.setTaxMode(SlipDocument::OuterTax);
    QLabel* mark = form.page()->taxModeMark();
    EXPECT_EQ(mark->text(), QStringLiteral("外税"));

    pressButton(form, Command::ShowOpenPanel);
    form.slipFiles().list().select(0);
    pressButton(form, Command::OpenSelectedSlip);
    ASSERT_EQ(doc.text(F::Text1, 3), QStringLiteral("内税商店"));
    EXPECT_EQ(mark->text(), QStringLiteral("内税"));
    EXPECT_TRUE(mark->isVisibleTo(form.page()));
    pressButton(form, Command::NewSlip);  // 新規: the mode of the opened slip stays, and shows
    EXPECT_EQ(doc.taxMode(), SlipDocument::InnerTax);
    EXPECT_EQ(mark->text(), QStringLiteral("内税"));
}

TEST_F(Form1SlipFiles, SaveRightAfterTypingTheDateSettlesItFirst)
{
    test::typeSlip(doc, {.number = "00000003"});
    form.page()->focusField(F::TextDay);
    QApplication::processEvents();
    qobject_cast<QLineEdit*>(form.page()->fieldWidget(F::TextDay))->selectAll();
    type(QStringLiteral("20240105"));
    ASSERT_EQ(doc.text(F::TextDay), QStringLiteral("20240105"));

    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);  // 保存: the toolbar leaves the focus in the date box
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, SlipFiles::saveQuestionText(QStringLiteral("240105_00000003_山田商店")));
    EXPECT_EQ(form.page()->fieldWidget(F::TextDay)->property("text").toString(), QStringLiteral("2024/01/05"));
    EXPECT_EQ(form.slipFiles().list().names(), QStringList{QStringLiteral("240105_00000003_山田商店")});
}

// Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+P, pressed in any field, run the toolbar's commands along
// the path of a click on the button (what a feature adds to the command runs too); the keys
// the window already has keep their meaning.
class Form1ToolbarKeys : public test::StartedWindow {
protected:
    Form1ToolbarKeys() { test::typeSlip(doc, {.day = "2024/05/01", .number = "00000001", .quantity = "2", .price = "150"}); }

    void focusField(F field, int index = 0)
    {
        form.page()->focusField(field, index);
        QApplication::processEvents();
    }
    // Presses and releases key k in the focused widget.
    static void press(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier, bool repeat = false)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QKeyEvent e(QEvent::KeyPress, k, mods, QString(), repeat);
        QCoreApplication::sendEvent(w, &e);
        QKeyEvent r(QEvent::KeyRelease, k, mods, QString(), repeat);
        QCoreApplication::sendEvent(w, &r);
    }
};

TEST_F(Form1ToolbarKeys, CtrlSInAQuantityAsksAndSavesOnceAndTypesNothing)
{
    focusField(F::TextSuu, 0);
    prompter.queue(PromptAnswer::Yes);
    press(Qt::Key_S);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, SlipFiles::saveQuestionText(QStringLiteral("240501_00000001_山田商店")));
    EXPECT_EQ(form.slipFiles().list().names(), QStringList{QStringLiteral("240501_00000001_山田商店")});
    EXPECT_EQ(doc.text(F::TextSuu, 0), QStringLiteral("2"));  // the field took no "s"
    // A held key does not ask again; Ctrl+Shift+S is no shortcut.
    press(Qt::Key_S, Qt::ControlModifier, true);
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prompter.prompts().size(), 1);
}

TEST_F(Form1ToolbarKeys, CtrlNInTheCustomerNameStartsANewSlipWithTheCommandsRegisteredWork)
{
    ASSERT_TRUE(form.slipFiles().SaveSlip(false).saved());  // nothing to give up
    int registered = 0;
    form.commands().on(Command::NewSlip, [&](const CommandEvent&) { ++registered; });
    focusField(F::Text1, 3);
    press(Qt::Key_N);
    EXPECT_EQ(doc.text(F::Text1, 3), QString());
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QString());
    EXPECT_EQ(registered, 1);
}

TEST_F(Form1ToolbarKeys, CtrlOInTheMessageShowsTheOpenPanel)
{
    focusField(F::TextMss);
    press(Qt::Key_O);
    EXPECT_TRUE(form.openPanel()->isVisible());
}

TEST_F(Form1ToolbarKeys, CtrlPInTheDateShowsThePrintDialog)
{
    focusField(F::TextDay);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<FormPrt*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->ClosePrintDialog(1);
        }
    });
    press(Qt::Key_P);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(form.slipFiles().list().names().isEmpty());  // cancelled, so nothing is saved
}

TEST_F(Form1ToolbarKeys, CtrlWithTheArrowsStillStepsTheDateByMonths)
{
    doc.setText(F::TextDay, QStringLiteral("2024/03/31"));
    form.activateWindow();
    focusField(F::TextDay);
    ASSERT_EQ(form.page()->fieldOf(QApplication::focusWidget()), (SlipFieldRef{F::TextDay, 0}));
    press(Qt::Key_Up);
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/02/29"));
}

// 印刷 of a slip without a number (it would print and be filed as 00000000) asks first:
// いいえ goes back to the number box before anything happens, はい goes on to the print dialog;
// a numbered slip is printed without the question.
TEST_F(Form1SlipFiles, PrintingASlipWithoutANumberAsksFirst)
{
    test::typeSlip(doc, {.day = "2024/05/01", .quantity = "2", .price = "150"});
    int dialogs = 0;
    const auto print = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<FormPrt*>(QApplication::activeModalWidget())) {
                ++dialogs;
                dialog->ClosePrintDialog(1);
            }
        });
        pressButton(form, Command::PrintSlip);
        QApplication::processEvents();
    };
    struct Case {
        const char* number;
        std::optional<PromptAnswer> answer;  // nothing: no question
        int dialogs;
    } const cases[] = {{"", PromptAnswer::No, 0}, {"0", PromptAnswer::Yes, 1}, {"00000003", std::nullopt, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        doc.setText(F::TextUserNo, QString::fromLatin1(c.number));
        prompter.clear();
        dialogs = 0;
        form.page()->focusField(F::TextHinmei, 0);
        if (c.answer)
            prompter.queue(*c.answer);
        print();
        EXPECT_EQ(dialogs, c.dialogs);
        if (!c.answer) {
            EXPECT_TRUE(prompter.prompts().isEmpty());
            continue;
        }
        ASSERT_EQ(prompter.prompts().size(), 1);
        const Prompt& q = prompter.prompts().first();
        EXPECT_EQ(q.text, QStringLiteral("伝票番号がありません。このまま印刷しますか？"));
        EXPECT_EQ(q.buttons, PromptButtons::YesNo);
        if (*c.answer == PromptAnswer::No) {
            EXPECT_EQ(form.page()->fieldOf(QApplication::focusWidget()), (SlipFieldRef{F::TextUserNo, 0}));
        }
    }
    EXPECT_TRUE(form.slipFiles().list().names().isEmpty());  // every print was cancelled
}

// The print's file dialog for the PDF (and its question whether to replace the file) can
// close leaving another window, or none, active: the main window takes the activation back,
// so that Ctrl+O works at once.
TEST_F(Form1SlipFiles, ThePdfPrintHandsTheActivationBackToTheWindow)
{
    test::typeSlip(doc, {.day = "2024/05/01", .number = "00000004"});
    QWidget standIn;  // where the file dialog left the activation
    standIn.setWindowTitle(QStringLiteral("stand-in"));
    struct ActivatingDialogs : ScriptedFileDialogs {
        QWidget* standIn = nullptr;
        QString ask(const FileDialogRequest& request) override
        {
            standIn->show();
            standIn->activateWindow();
            QApplication::processEvents();
            return ScriptedFileDialogs::ask(request);
        }
    } dialogs;
    dialogs.standIn = &standIn;
    const QString pdf = QDir(box.root()).filePath(QStringLiteral("slip.pdf"));
    dialogs.queue(pdf);
    form.setFileDialogs(&dialogs);
    const QString printerBefore = applicationPrinter().deviceName();
    applicationPrinter().setDeviceName(kPdfPrinterEntry);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<FormPrt*>(QApplication::activeModalWidget()))
            dialog->ClosePrintDialog(0);
    });
    form.page()->focusField(F::TextDay);
    pressButton(form, Command::PrintSlip);
    QApplication::processEvents();
    applicationPrinter().setDeviceName(printerBefore);
    form.setFileDialogs(nullptr);
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(standIn.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &form);

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), &form);
    key(focus, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(form.openPanel()->isVisible());
}

TEST_F(Form1SlipFiles, SaveWhileANameBoxHoldsALineFeedStoresTheNameWithoutIt)
{
    // A name pasted with the line feed copied text ends with; the box keeps the focus.
    test::typeSlip(doc, {.day = "2024/01/05", .number = "00000003", .item = "りんご\n", .quantity = "2"});
    form.page()->focusField(F::TextHinmei, 0);
    QApplication::processEvents();

    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::SaveSlip);  // 保存: the toolbar leaves the focus in the name box
    ASSERT_EQ(form.slipFiles().list().names(), QStringList{QStringLiteral("240105_00000003_山田商店")});
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("りんご"));
    const QStringList stored =
        readCp932Lines(form.slipFiles().list().folder() + QStringLiteral("/240105_00000003_山田商店")).lines;
    EXPECT_TRUE(stored.contains(QStringLiteral(">りんご")));
    EXPECT_FALSE(stored.join(QLatin1Char('\n')).contains(QStringLiteral("<CRLF>")));
}

TEST_F(Form1Test, AFieldReachedByTheKeyboardIsScrolledIntoView)
{
    form.resize(1000, 650);
    form.layoutOptionClicked(SlipDocument::FullSheet28);
    ASSERT_FALSE(form.vscroll()->isHidden());
    focus(F::TextBikou, 26);
    key(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* last = page().fieldWidget(F::TextHinmei, 27);
    ASSERT_EQ(QApplication::focusWidget(), last);
    const int bottom = last->mapTo(form.desk(), QPoint(0, last->height())).y();
    EXPECT_LE(bottom, form.desk()->height());
    EXPECT_GT(form.vscroll()->value(), 0);
    // Enter from the last line goes to the date, at the top of the page again.
    focus(F::TextBikou, 27);
    key(QApplication::focusWidget(), Qt::Key_Return);
    const int top = edit(F::TextDay)->mapTo(form.desk(), QPoint(0, 0)).y();
    EXPECT_GE(top, form.vscroll()->y());
}

TEST_F(Form1Test, TabWalksTheCustomerBlockAsEnterDoes)
{
    for (int k : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(k == Qt::Key_Tab ? "Tab" : "Enter");
        focus(F::Text1, 3);
        key(QApplication::focusWidget(), k);
        QApplication::processEvents();
        EXPECT_EQ(focused(), (SlipFieldRef{F::ComboKeisyou, 0}));
        key(QApplication::focusWidget(), k);
        QApplication::processEvents();
        EXPECT_EQ(focused(), (SlipFieldRef{F::Text1, 4}));
    }
    key(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(focused(), (SlipFieldRef{F::ComboKeisyou, 0}));
}

// Ticking 消費税欄を印刷しない hides 外税 and 内税; the options keep their places, so a second
// click on the same spot takes the tick off again instead of ticking the option below.
TEST_F(Form1Test, HiddenTaxOptionsKeepTheirPlaceUnderTheMouse)
{
    doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
    pressButton(form, Command::OpenProductRegister);
    SettingsPanel* panel = form.settingsPanel();
    QApplication::processEvents();
    ASSERT_TRUE(panel->checkMenzeiKeika()->isVisible());
    auto where = [panel](QWidget* w) { return QRect(w->mapTo(panel, QPoint(0, 0)), w->size()); };
    const QRect notZei = where(panel->checkNotZei());
    const QRect menzei = where(panel->checkMenzeiKeika());
    const QPoint spot(notZei.left() + 6, notZei.center().y());  // on its box
    auto clickAt = [&](QPoint p) {
        QWidget* target = panel->childAt(p);
        ASSERT_NE(target, nullptr);
        click(target, QPointF(target->mapFrom(panel, p)));
        QApplication::processEvents();
    };

    clickAt(spot);
    EXPECT_TRUE(doc.notZei());
    EXPECT_FALSE(panel->optionZ(0)->isVisible());
    EXPECT_EQ(where(panel->checkNotZei()), notZei);
    EXPECT_EQ(where(panel->checkMenzeiKeika()), menzei);
    clickAt(spot);
    EXPECT_FALSE(doc.notZei());
    EXPECT_FALSE(doc.menzeiKeika());
    EXPECT_TRUE(panel->optionZ(0)->isVisible());
}
