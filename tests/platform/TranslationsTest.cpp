// Qt's own dialog texts in Japanese once the translation is installed.
#include "platform/Translations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

// Installs the Japanese Qt translation, then checks it twice over: once through a direct
// translator lookup, and once through the buttons of a real message box.
TEST(Translations, MessageBoxButtonsSpeakJapanese)
{
    ASSERT_TRUE(ksrapo::installJapaneseQtTranslation());
    // Installing again must still report success.
    EXPECT_TRUE(ksrapo::installJapaneseQtTranslation());  // a second call changes nothing
    // Qt's standard buttons are translated under the "QPlatformTheme" context. The check uses
    // contains rather than equality, so text the translation puts around はい does not fail it.
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes").contains(QStringLiteral("はい")));

    QMessageBox box(QMessageBox::Question, QStringLiteral("題"), QStringLiteral("本文"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Yes, "はい"},
        {QMessageBox::No, "いいえ"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "キャンセル"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // ASSERT rather than EXPECT, because the next line dereferences the button.
        ASSERT_NE(box.button(c.button), nullptr);
        EXPECT_TRUE(box.button(c.button)->text().contains(QString::fromUtf8(c.text)))
            << box.button(c.button)->text().toStdString();
    }
}

} // namespace
