// The seven look-alikes are written in their code page 932 forms, and the check that refuses
// what code page 932 cannot hold agrees with the writer: it lets them pass and still names
// any other character the code page lacks.
#include "common/Cp932Forms.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

struct Pair {
    char16_t typed, stored;
};
constexpr Pair kPairs[] = {{u'\u301C', u'\uFF5E'}, {u'\u2212', u'\uFF0D'}, {u'\u2016', u'\u2225'}, {u'\u2014', u'\u2015'},
                           {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'}};

TEST(Cp932Forms, EachOfTheSevenIsWrittenAsItsFormAndReadBackAsIt)
{
    QTemporaryDir dir;
    for (const Pair& p : kPairs) {
        const QString typed = QStringLiteral("A") + QChar(p.typed) + QStringLiteral("B");
        const QString stored = QStringLiteral("A") + QChar(p.stored) + QStringLiteral("B");
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(toCp932Forms(typed), stored);
        EXPECT_EQ(firstUnencodableCp932(typed), QString());
        bool ok = false;
        EXPECT_EQ(encodeCp932(typed, &ok), encodeCp932(stored));
        EXPECT_TRUE(ok);
        const QString path = dir.filePath(QStringLiteral("f"));
        EXPECT_TRUE(writeCp932Lines(path, {typed}).ok);
        EXPECT_EQ(readCp932Lines(path).lines, QStringList{stored});
    }
}

TEST(Cp932Forms, NothingElseChangesAndOtherMissingCharactersAreStillNamed)
{
    // Their own forms, the ASCII signs they resemble and text around them stay as they are.
    const QString kept = QStringLiteral("～－∥―￠￡￢-~| 山田 ｶﾀｶﾅ ①");
    EXPECT_EQ(toCp932Forms(kept), kept);
    bool ok = false;
    EXPECT_EQ(decodeCp932(encodeCp932(kept, &ok)), kept);
    EXPECT_TRUE(ok);
    // A character without a form is still the one named, after a mapped one.
    EXPECT_EQ(firstUnencodableCp932(QStringLiteral("〜😀")), QStringLiteral("😀"));
    const TextWriteResult refused = writeCp932Lines(QTemporaryDir().filePath(QStringLiteral("g")),
                                                    {QStringLiteral("〜"), QStringLiteral("−€")});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.line, 1);
    EXPECT_EQ(refused.character, QStringLiteral("€"));
}

} // namespace
