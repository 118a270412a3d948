#include "platform/Prompter.h"

#include <gtest/gtest.h>

using namespace ksrapo;

TEST(ScriptedPrompter, RecordsPromptsAndAnswersFromQueueThenDefault)
{
    ScriptedPrompter p;
    p.queue(PromptAnswer::No);
    EXPECT_FALSE(p.askYesNo(QStringLiteral("消しますか？")));
    EXPECT_TRUE(p.askYesNo(QStringLiteral("保存しますか？")));  // queue empty: default Yes
    p.warn(QStringLiteral("合計欄が桁数オーバーです"));
    ASSERT_EQ(p.prompts().size(), 3);
    EXPECT_EQ(p.prompts()[2].title, mainCaption());
    EXPECT_EQ(p.prompts()[2].icon, PromptIcon::Exclamation);
    EXPECT_EQ(p.prompts()[2].buttons, PromptButtons::Ok);
    EXPECT_EQ(promptIconName(p.prompts()[0].icon), QStringLiteral("question"));
}
