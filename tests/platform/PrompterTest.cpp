/*
 * Tests two prompters. The scripted one records every prompt and answers from a queue, falling
 * back to its default once the queue is empty. The Qt one shows a real message box. Because ask
 * blocks, a zero-delay timer fires inside the modal box's event loop, measures its label and
 * width, then accepts it so ask returns.
 */
#include "platform/Prompter.h"
#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;

TEST(ScriptedPrompter, RecordsPromptsAndAnswersFromQueueThenDefault)
{
    ScriptedPrompter p;
    p.queue(PromptAnswer::No);
    // The queued No is used up by the first question, so the second gets the default Yes.
    EXPECT_FALSE(p.askYesNo(QStringLiteral("消しますか？")));
    EXPECT_TRUE(p.askYesNo(QStringLiteral("保存しますか？")));  // queue empty: default Yes
    p.warn(QStringLiteral("合計欄が桁数オーバーです"));
    ASSERT_EQ(p.prompts().size(), 3);
    // The warning is the third recorded prompt. It takes the main caption as title, with an
    // exclamation icon and an Ok button.
    EXPECT_EQ(p.prompts()[2].title, mainCaption());
    EXPECT_EQ(p.prompts()[2].icon, PromptIcon::Exclamation);
    EXPECT_EQ(p.prompts()[2].buttons, PromptButtons::Ok);
    EXPECT_EQ(promptIconName(p.prompts()[0].icon), QStringLiteral("question"));
}

// A shown message box breaks its lines only where the text does (Japanese would otherwise
// break inside a word) and is wide enough for its whole title.
TEST(QtPrompter, MessageBoxesBreakAtTheTextsOwnLinesAndShowTheWholeTitle)
{
    const struct {
        const char* text;
        const char* title;
    } cases[] = {
        {"「消費税欄を印刷しない」がオンのため、税率ごとの消費税額が印刷されません\n印刷しますか？", "ラポタ[Kobaluアプリ]"},
        {"この機能を使用するには モルカ をインストールする必要があります\nインストール後に一度起動して下さい\n\n"
         "Kobaluホームページへアクセスしますか？",
         "[Kobaluアプリ]"},
        {"保存", "ラポタ[Kobaluアプリ] -合計請求書"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        int lines = -1;
        int lineHeight = 0;
        int labelHeight = 0;
        int boxWidth = 0;
        QTimer::singleShot(0, [&] {
            // If no message box is modal when the timer fires, lines stays -1 and the assertion
            // below fails.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                // The expected count comes from the text's own breaks. The blank line in the
                // second case counts as a line too.
                lines = int(text.count(QLatin1Char('\n'))) + 1;
                lineHeight = label->fontMetrics().lineSpacing();
                // heightForWidth returns -1 when the label's height does not depend on its width,
                // and the size hint is used instead.
                labelHeight = label->heightForWidth(label->width());
                if (labelHeight < 0)
                    labelHeight = label->sizeHint().height();
            }
            boxWidth = box->width();
            box->accept();
        });
        QtPrompter prompter;
        prompter.ask(Prompt{text, QString::fromUtf8(c.title), PromptButtons::Ok, PromptIcon::Exclamation, PromptAnswer::Ok});
        ASSERT_GT(lines, 0);
        // As many lines as the text has, not one more.
        EXPECT_LT(labelHeight, (lines + 1) * lineHeight) << labelHeight << " " << lineHeight;
        // The box must be as wide as the title in the application font plus 100 pixels.
        EXPECT_GE(boxWidth, QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8(c.title)) + 100);
    }
}
