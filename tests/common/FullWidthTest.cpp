/*
 * Tests for half-width/full-width conversion and for building safe file names. The forward
 * conversion widens ASCII and half-width kana and joins voiced marks onto the kana before them.
 * The round-trip test runs every printable ASCII character and every half-width kana through
 * toFullWidth and back through toHalfWidth. The remaining tests cover the customer part, the
 * six-character date part and the check a finished name component must pass.
 */
#include "common/FullWidth.h"
#include "common/TextFile.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

using test::expectAll;

// All 95 printable ASCII characters, U+0020 through U+007E.
QString printableAscii()
{
    QString s;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        s += QChar(c);
    return s;
}

// The half-width katakana block, U+FF61 through U+FF9F, including the two voicing marks.
QString halfWidthKana()
{
    QString s;
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
        s += QChar(c);
    return s;
}

TEST(FullWidth, WidensAsciiKanaAndComposesMarks)
{
    // Backslash widens to the yen sign ￥ and tilde to ￣, and the quotes become curly quotes. Text
    // that is already full-width passes through unchanged.
    expectAll(toFullWidth, {
        {"A/B 100g", "Ａ／Ｂ　１００ｇ"},
        {"az09!?<>|:;*,.", "ａｚ０９！？＜＞｜：；＊，．"},
        {"\\~\"'", "￥￣”’"},
        {"ｶﾞｷﾞﾂﾞﾄﾞﾊﾞﾊﾟﾎﾟｳﾞ", "ガギヅドバパポヴ"},
        {"｢ｺｰﾋｰ｣､｡･ｯｬｮｦﾝ", "「コーヒー」、。・ッャョヲン"},
        // A mark that composes with nothing stands as a full-width mark of its own.
        {"ﾜﾞｱﾞﾏﾟﾞﾟ", "ワ゛ア゛マ゜゛゜"},
        {"ﾊﾞﾟ", "バ゜"},
        {"漢字ａカナ①", "漢字ａカナ①"},
        {"", ""},
    });
}

TEST(FullWidth, EveryWidenedCharacterFitsCodePage932AndNarrowsBack)
{
    const QString ascii = printableAscii();
    const QString kana = halfWidthKana();
    for (const QString& text : {ascii, kana}) {
        const QString wide = toFullWidth(text);
        EXPECT_EQ(firstUnencodableCp932(wide), QString());
        for (const QChar c : wide)
            EXPECT_FALSE(c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F))
                << "not widened: U+" << std::hex << int(c.unicode());
        // Narrowing must split each composed kana back into its base and mark, so ガ gives ｶﾞ
        // again.
        EXPECT_EQ(toHalfWidth(wide), text);
    }
    expectAll(toHalfWidth, {
        {"ガパヴＡ　１", "ｶﾞﾊﾟｳﾞA 1"},
        {"ひらがな漢字", "ひらがな漢字"},
        {"＼￥", "\\\\"},
    });
}

TEST(FullWidth, MakeNameFileSafeWidensOnlyWhenNeeded)
{
    // The whole name is widened only when it holds a forbidden character; the comma counts as one,
    // as the ｶﾞﾑ pair shows.
    expectAll(makeNameFileSafe, {
        {"A/B 100g", "Ａ／Ｂ　１００ｇ"},
        {"C:\\work", "Ｃ：￥ｗｏｒｋ"},
        {"say \"hi\"", "ｓａｙ　”ｈｉ”"},
        {"ｶﾞﾑ 1,2", "ガム　１，２"},
        // Without a forbidden character nothing changes, half-width characters included.
        {"ｶﾞﾑ 100g", "ｶﾞﾑ 100g"},
        {"りんご", "りんご"},
        {"..", ".."},
        {"", ""},
    });
    // Whatever goes in, what comes out holds none of the eleven characters.
    for (const QChar c : printableAscii()) {
        // Each ASCII character is tested between two letters, so it sits inside a name, not at an
        // edge.
        const QString safe = makeNameFileSafe(QStringLiteral("x") + c + QStringLiteral("y"));
        EXPECT_FALSE(containsFileNameForbidden(safe)) << safe.toStdString();
        EXPECT_EQ(firstUnencodableCp932(safe), QString());
    }
}

TEST(FullWidth, SafeCustomerName)
{
    // An empty name becomes "-". Both half-width and full-width commas become 、, and half-width
    // kana are widened only when a forbidden character appears.
    expectAll(safeCustomerName, {
        {"", "-"},
        {"山田商店", "山田商店"},
        {"A/B商店", "Ａ／Ｂ商店"},
        {"山田,商店", "山田、商店"},
        {"山田，商店", "山田、商店"},
        {"ﾔﾏﾀﾞ ｼｮｳﾃﾝ", "ﾔﾏﾀﾞ ｼｮｳﾃﾝ"},
        {"ﾔﾏﾀﾞ/ｼｮｳﾃﾝ", "ヤマダ／ショウテン"},
        {"a\\b", "ａ￥ｂ"},
        {"山田　商店", "山田　商店"},   // the full-width blank is a character like any other here
        {"　", "　"},
    });
}

TEST(FullWidth, SlipFileNames)
{
    const struct {
        QString date, number, customer, name;
    } cases[] = {
        {"2024/01/15", "00000012", "山田商店", "240115_00000012_山田商店"},
        {"2024/01/15", "00000012", "A/B商店", "240115_00000012_Ａ／Ｂ商店"},
        {"2024/01/15", "00000012", "山田，商店", "240115_00000012_山田、商店"},
        {"", "00000000", "", "------_00000000_-"},
        // A date text that is no date keeps its characters, less the forbidden ones, and
        // the number still starts at character 8.
        {"2024/13/45", "00000001", "x", "202413_00000001_x"},
        {"abc", "00000001", "x", "abc---_00000001_x"},
        {"令和6年1月", "00000001", "x", "令和6年1月_00000001_x"},
    };
    for (const auto& c : cases) {
        const QString name = slipFileName(c.date, c.number, c.customer);
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(isSafeFileNameComponent(name));
        // Zero-based characters 7 to 14 hold the number only because the date part is always
        // exactly six characters long.
        EXPECT_EQ(name.mid(7, 8), c.number);
    }
}

TEST(FullWidth, SlipFileDatePartIsAlwaysSixCharacters)
{
    // Slashes are dropped, and the rest is cut or padded with "-" to six: "24//" gives 24----, and
    // "///" gives ------.
    expectAll(slipFileDatePart, {
        {"2024/01/15", "240115"}, {"2024/1/5", "240105"}, {"", "------"}, {"abc", "abc---"},
        {"2024/13/45", "202413"}, {"24//", "24----"}, {"令和6年", "令和6年--"}, {"///", "------"},
    });
}

TEST(FullWidth, SafeFileNameComponents)
{
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        {"山田商店", true}, {"123りんご※", true}, {"a.b", true}, {".hidden", true},
        {"Ａ／Ｂ", true}, {"..x", true},
        {"", false}, {".", false}, {"..", false}, {"...", false}, {" .. ", false}, {"   ", false},
        {"　", false}, {"　..　", false}, {"山田　商店", true}, {"　.a", true},
        {"../x", false}, {"a/b", false}, {"a\\b", false}, {"..\\..\\x", false},
        {QString("a") + QChar(u'\0') + "b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeFileNameComponent(c.name), c.safe) << c.name.toStdString();
}

} // namespace
