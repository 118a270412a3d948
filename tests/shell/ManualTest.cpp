// The program folder of the build holds what 説明書 opens: the manual with every picture it
// shows, and the extra slip titles, as an install has them.
#include "common/TextFile.h"
#include "printing/SupplierProfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace ksrapo {
namespace {

QString builtProgramFolder()
{
    return QFileInfo(QStringLiteral(KSRAPO_PROGRAM_BINARY)).absolutePath();
}

TEST(BuiltProgramFolder, HoldsTheManualWithEveryPictureItShows)
{
    const QDir folder(builtProgramFolder());
    QFile file(folder.filePath(QStringLiteral("ksrapo.htm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString html = QString::fromUtf8(file.readAll());

    static const QRegularExpression reference(QStringLiteral(R"re((?:src|href)="([^"#:]+)")re"));
    int pictures = 0;
    for (auto it = reference.globalMatch(html); it.hasNext();) {
        const QString target = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        SCOPED_TRACE(target.toStdString());
        const QString path = folder.filePath(target);
        ASSERT_TRUE(QFileInfo(path).isFile());
        if (target.endsWith(QStringLiteral(".png"))) {
            EXPECT_FALSE(QImage(path).isNull());
            ++pictures;
        }
    }
    EXPECT_GE(pictures, 1);

    // Every command of the toolbar is explained.
    for (const char* caption : {"新規", "開く", "保存", "印刷", "テキストファイル出力", "CSV出力", "取引先の保存、呼び出し",
                                "記帳", "郵便振替払込取扱票", "ホームページ", "説明書", "設定"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(caption))) << caption;
}

// The supplier block's 保存 and 呼出 need the address book: the manual says so, and names the
// message the window shows without it.
TEST(BuiltProgramFolder, TheManualSaysTheSupplierProfilesNeedTheAddressBook)
{
    QFile file(QDir(builtProgramFolder()).filePath(QStringLiteral("ksrapo.htm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression markup(QStringLiteral("<[^>]*>|\\s+"));
    text.remove(markup);
    EXPECT_TRUE(text.contains(QStringLiteral("この保存・呼び出しには住所録アプリ「モルカ」が必要です")));
    EXPECT_TRUE(text.contains(supplierProfilePanelRefusalText().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char(' '))));
}

TEST(BuiltProgramFolder, HoldsTheExtraSlipTitles)
{
    const TextReadResult titles = readCp932Lines(builtProgramFolder() + QStringLiteral("/伝票名.txt"));
    ASSERT_TRUE(titles.ok) << titles.error.toStdString();
    EXPECT_FALSE(titles.malformed);
    EXPECT_FALSE(titles.lines.isEmpty());
}

} // namespace
} // namespace ksrapo
