// ksrapo-cli save into a folder that already holds a slip of the same name: exit 1 with the
// overwrite message and nothing written, unless --replace is given.
#include "CliRun.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::CliRun;
using ksrapo::test::runCliWith;

namespace {

// Builds the JSON of a one-line slip. The day 2024/01/15, number 12 and customer 山田商店 stay fixed
// while the item varies, so both saves target the same file name 240115_00000012_山田商店.
QByteArray slipWith(const char* item)
{
    return QStringLiteral(R"({"TextDay": "2024/01/15", "TextUserNo": "12", "Text1": ["", "", "", "山田商店"],
        "lines": [{"TextHinmei": "%1", "TextSuu": "1", "TextTanka": "100"}]})")
        .arg(QString::fromUtf8(item))
        .toUtf8();
}

TEST(SaveCommand, AnExistingNameIsReplacedOnlyWithReplace)
{
    test::Sandbox box;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("240115_00000012_山田商店"));
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipWith("テスト品A")).rc, cli::ExitOk);
    const QByteArray first = test::readAll(file);

    // A second save of another item under the same name is refused. No file is reported, there is
    // exactly one message, and the file keeps the bytes of the first save.
    const CliRun refused = runCliWith({"save", dir.path()}, slipWith("テスト品B"));
    EXPECT_EQ(refused.rc, cli::ExitMessage);
    EXPECT_TRUE(refused.out.value("file").isNull());
    const QJsonArray messages = refused.out.value("messages").toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value("text").toString(), QStringLiteral("同じ名前の伝票がすでにあります。上書きしますか？"));
    EXPECT_EQ(test::readAll(file), first);

    const CliRun replaced = runCliWith({"save", dir.path(), "--replace"}, slipWith("テスト品B"));
    EXPECT_EQ(replaced.rc, cli::ExitOk) << replaced.raw.toStdString();
    EXPECT_EQ(replaced.out.value("file").toString(), QStringLiteral("240115_00000012_山田商店"));
    // The item is stored as a value line, so it is read back with a ">" in front. Afterwards the
    // folder holds only the one slip file, with no extra or hidden file left behind.
    EXPECT_TRUE(decodeCp932(test::readAll(file)).contains(QStringLiteral(">テスト品B")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("240115_00000012_山田商店")});
}

} // namespace
