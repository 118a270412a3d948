/*
 * Checks the line format of stored values. valueLine puts ">" in front of a value, writes each
 * comma as "#$%&" and each line break as "<CRLF>". readValueLine undoes the comma escape first and
 * then drops the first character, so a plain field keeps "<CRLF>" as text. readMultilineValueLine
 * turns "<CRLF>" back into CR LF, or into a separator the caller passes. Title lists use "<BR>"
 * without any comma escape. numberLine writes a sign position: a space for zero and positive
 * values, "-" for negative ones.
 */
#include "common/DataLines.h"

#include <gtest/gtest.h>
#include <limits>

using namespace ksrapo;

namespace {

TEST(DataLines, ValueLinesAreWrittenAndReadBack)
{
    const struct {
        QString value;
        QString line;
        QString readBack;  // by readValueLine (single-line fields)
    } cases[] = {
        {"", ">", ""},
        {"山田商店", ">山田商店", "山田商店"},
        {"1,2", ">1#$%&2", "1,2"},
        {",,", ">#$%&#$%&", ",,"},
        {">x", ">>x", ">x"},
        {"a\r\nb", ">a<CRLF>b", "a<CRLF>b"},  // a plain field does not turn "<CRLF>" back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(valueLine(c.value), c.line);
        // Whatever the value, a written line never holds a comma.
        EXPECT_FALSE(valueLine(c.value).contains(QLatin1Char(',')));
        EXPECT_EQ(readValueLine(c.line), c.readBack);
    }
}

TEST(DataLines, ReadingUndoesTheEscapeBeforeDroppingTheFirstCharacter)
{
    const struct {
        QString line;
        QString value;
    } cases[] = {
        {"", ""},                 // an empty line gives an empty value
        {">", ""},
        {">#$%&", ","},
        {"#$%&x", "x"},           // the escape is undone first: ",x" loses its ","
        {">a#$%b", "a#$%b"},     // an incomplete escape stays
        {"x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(readValueLine(c.line), c.value);
    }
}

TEST(DataLines, MessageLineBreaksTravelAsCrlfMarkers)
{
    const struct {
        QString message;
        QString line;
        QString readBack;
    } cases[] = {
        {"毎度ありがとうございます。\r\n振込手数料はご負担ください,以上",
         ">毎度ありがとうございます。<CRLF>振込手数料はご負担ください#$%&以上",
         "毎度ありがとうございます。\r\n振込手数料はご負担ください,以上"},
        // Editor widgets hold a lone LF; it is stored the same way and read back as CR LF.
        {"a\nb\rc\r\n\r\n", ">a<CRLF>b<CRLF>c<CRLF><CRLF>", "a\r\nb\r\nc\r\n\r\n"},
        {"", ">", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QString line = valueLine(c.message);
        EXPECT_EQ(line, c.line);
        // Bare LF, bare CR and CR LF are all stored as "<CRLF>", so no line break ever reaches the
        // line itself.
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));
        EXPECT_EQ(readMultilineValueLine(line), c.readBack);
    }
    // The second argument chooses the break that "<CRLF>" is read back as.
    EXPECT_EQ(readMultilineValueLine(QStringLiteral(">a<CRLF>b"), u"\n"), QStringLiteral("a\nb"));
}

TEST(DataLines, TitleListUsesBrWithoutEscape)
{
    const QString titles = QStringLiteral("見積書\r\n納品書(控)\nA,B");
    const QString line = titleListLine(titles);
    EXPECT_EQ(line, QStringLiteral("見積書<BR>納品書(控)<BR>A,B"));
    EXPECT_EQ(readTitleListLine(line), QStringLiteral("見積書\r\n納品書(控)\r\nA,B"));
    EXPECT_EQ(readTitleListLine(QStringLiteral("a<BR>b"), u"\n"), QStringLiteral("a\nb"));
    // An empty title line reads back as an empty string.
    EXPECT_EQ(readTitleListLine(QString()), QString());
}

TEST(DataLines, NumberLinesHaveASignPositionAndNoTrailingBlank)
{
    const struct {
        qint64 value;
        QString line;
    } whole[] = {
        {0, " 0"}, {1, " 1"}, {-1, "-1"}, {-2, "-2"}, {1200, " 1200"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
    };
    for (const auto& c : whole)
        EXPECT_EQ(numberLine(c.value), c.line) << c.value;

    const struct {
        QString text;
        QString line;
    } decimals[] = {
        {"1200", " 1200"}, {"-12.5", "-12.5"}, {"0", " 0"}, {"-0", " 0"}, {"-0.00", " 0.00"},
        {"+7", " 7"}, {".5", " 0.5"}, {"-.5", "-0.5"}, {"007", " 7"}, {"12.", " 12"},
        {"", " 0"}, {"abc", " 0"}, {"1 2", " 0"}, {"-", " 0"}, {".", " 0"},
    };
    for (const auto& c : decimals)
        EXPECT_EQ(numberLine(c.text), c.line) << c.text.toStdString();

    // The ExactNumber form follows the same rules: -1/2 gives "-0.5", and a default ExactNumber is
    // written as " 0".
    EXPECT_EQ(numberLine(ExactNumber(1200)), QStringLiteral(" 1200"));
    EXPECT_EQ(numberLine(ExactNumber::fraction(-1, 2)), QStringLiteral("-0.5"));
    EXPECT_EQ(numberLine(ExactNumber()), QStringLiteral(" 0"));
}

} // namespace
