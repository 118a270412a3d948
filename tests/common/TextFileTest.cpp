/*
 * Checks the text file helpers. readCp932Lines and readUserTextLines read a file into lines under
 * size and line-length limits, and refuse anything that is not a regular file. decodeCp932,
 * encodeCp932 and firstUnencodableCp932 handle code page 932. writeCp932Lines,
 * writeFileAtomically, writeFilesAtomically and createFolderWithFiles write so that a failed write
 * keeps the old content and leaves no temporary file. The tests prepare and inspect files with
 * writeAll and readAll, and force disk-full failures with FileSizeLimit.
 */
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

using namespace ksrapo;
using ksrapo::test::FileSizeLimit;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

namespace {

// Each case writes its bytes to one file and expects exactly these lines back.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

TEST(TextFile, ReadsLineEndingsByTheRule)
{
    // Only CR LF or LF ends a line. A lone CR stays inside its line, and a last line without an
    // ending still counts. An ending at the very end adds no extra empty line, so "\r\n" alone is
    // one empty line and an empty file gives none.
    const ReadCase cases[] = {
        {"crlf", QByteArray("a\r\nb\r\n"), {"a", "b"}},
        {"lf", QByteArray("a\nb\n"), {"a", "b"}},
        {"mixed", QByteArray("a\r\nb\nc\r\n"), {"a", "b", "c"}},
        {"final line without ending", QByteArray("a\r\nb"), {"a", "b"}},
        {"empty lines kept", QByteArray("\r\n\r\nx\r\n\r\n"), {"", "", "x", ""}},
        {"lone CR stays in the line", QByteArray("a\rb\r\n"), {"a\rb"}},
        {"empty file", QByteArray(), {}},
        {"only a line ending", QByteArray("\r\n"), {""}},
        {"sjis text", QByteArray("\x94\x5b\x95\x69\x8f\x91\r\n\x81\x8f" "100\r\n"),
         {QStringLiteral("納品書"), QStringLiteral("￥100")}},
    };
    QTemporaryDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One path is reused; writeAll replaces whatever the previous case left there.
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        ASSERT_TRUE(writeAll(path, c.bytes));
        const TextReadResult r = readCp932Lines(path);
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.malformed);
        EXPECT_EQ(r.lines, c.lines);
    }
}

// Both a missing path and a folder must fail with a message, not succeed with an empty list.
TEST(TextFile, ReadingAMissingFileOrAFolderFails)
{
    QTemporaryDir dir;
    TextReadResult r = readCp932Lines(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    r = readCp932Lines(dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

// A FIFO, a link to it and two character devices must each fail with the same message naming the
// given path, without blocking on the open or reading forever.
TEST(TextFile, AFifoOrADeviceIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("ynoC.sys"));
    ASSERT_TRUE(ksrapo::test::makeFifo(fifo));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString& path : {fifo, link, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        TextReadResult r;
        // The read runs inside finishesWithin, which must report that it returned.
        EXPECT_TRUE(ksrapo::test::finishesWithin([&] { r = readCp932Lines(path); }, {fifo}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("ファイルを読めません: ") + path);
    }
}

TEST(TextFile, InvalidBytesAreFlaggedNotLost)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        // A lead byte with nothing after it must not vanish silently.
        {"cut lead byte at end", QByteArray("A\x82", 2), QStringLiteral("A\u001A")},
        {"invalid single bytes", QByteArray("A\xFF" "B"), QStringLiteral("A\u001AB")},
    };
    // A cut lead byte or an invalid byte becomes U+001A in the text and sets the flag, so damaged
    // input is not silently accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool malformed = false;
        EXPECT_EQ(decodeCp932(c.bytes, &malformed), c.text);
        EXPECT_TRUE(malformed);
    }
}

// Every line is written with CR LF, and reading the file back must give the same list.
TEST(TextFile, RoundTripsTheMicrosoftCharacters)
{
    // Circled digits, ㈱, the wave dash as U+FF5E, the full-width yen, the backslash and tilde
    // as themselves, a user-defined character.
    const QStringList lines = {QStringLiteral("①②⑳ ㈱ Ⅰ"), QStringLiteral("10～20 ￥1,000"),
                               QStringLiteral("C:\\data ~x"), QStringLiteral("\uE000"),
                               QString(), QStringLiteral("半角ｶﾅ 全角カナ")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rt.txt"));
    const TextWriteResult w = writeCp932Lines(path, lines);
    ASSERT_TRUE(w.ok) << w.error.toStdString();
    const QByteArray bytes = readAll(path);
    // The encoded bytes are checked directly, not only the round trip, so a mapping that reads
    // back consistently but writes other bytes still fails.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x87\x40\x87\x41\x87\x53 \x87\x8a")));
    EXPECT_TRUE(bytes.contains(QByteArray("10\x81\x60" "20 \x81\x8f" "1,000\r\n")));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // As many CR LF as lines, and as many LF as CR LF: the empty line is written as a bare CR LF,
    // and no LF appears without its CR.
    EXPECT_EQ(bytes.count("\r\n"), lines.size());
    EXPECT_EQ(bytes.count('\n'), lines.size());
    const TextReadResult r = readCp932Lines(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines, lines);
}

// The result is the first character that cannot be written, or an empty string when every
// character can; a lone high surrogate counts as unwritable, while U+301C is mapped rather than
// refused.
TEST(TextFile, FindsTheFirstCharacterItCannotHold)
{
    const struct {
        QString text;
        QString character;
    } cases[] = {
        {QStringLiteral("ＡＢＣ①㈱～￥"), QString()},
        {QStringLiteral("café"), QStringLiteral("é")},
        {QStringLiteral("りんご🍎と🍌"), QStringLiteral("🍎")},
        {QStringLiteral("¥100"), QStringLiteral("¥")},          // U+00A5 is not the yen of 932
        {QStringLiteral("10〜20"), QString()},  // U+301C, the other wave dash: written as ～ (U+FF5E)
        {QString(QChar(0xD83C)) + QStringLiteral("x"), QString(QChar(0xD83C))},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(firstUnencodableCp932(c.text), c.character);
    }
}

// A refused write reports the 0-based line, that line's name from the optional field list, and the
// character, and leaves the file's old bytes in place.
TEST(TextFile, RefusedWriteLeavesTheOldFileAndNamesThePlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.txt"));
    const QByteArray old("old\r\ncontent\r\n");
    ASSERT_TRUE(writeAll(path, old));

    const struct {
        QStringList lines;
        QStringList fields;
        int line;
        QString field;
        QString character;
    } cases[] = {
        {{"ok", "caf\u00e9", "\U0001F34E"}, {"TextUserNo", "TextHinmei(0)", "TextMss"}, 1,
         "TextHinmei(0)", "\u00e9"},
        {{"ok", "x", "\U0001F34E"}, {"a"}, 2, QString(), "\U0001F34E"},
    };
    for (const auto& c : cases) {
        const TextWriteResult w = writeCp932Lines(path, c.lines, c.fields);
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.line, c.line);
        EXPECT_EQ(w.field, c.field);
        EXPECT_EQ(w.character, c.character);
        EXPECT_EQ(readAll(path), old);
    }
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("slip.txt")});
}

// An I/O failure is tied to no line, so line is -1, and the error names the path.
TEST(TextFile, IoFailureIsReportedNotSwallowed)
{
    QTemporaryDir dir;
    // The folder does not exist: nothing is created, the error names the file.
    const QString missing = dir.filePath(QStringLiteral("nofolder/a.txt"));
    TextWriteResult w = writeCp932Lines(missing, {QStringLiteral("x")});
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.error.contains(missing));
    EXPECT_EQ(w.line, -1);
    EXPECT_FALSE(QFile::exists(missing));

    // The target is a folder: it stays a folder with its content.
    const QString folder = dir.filePath(QStringLiteral("busy"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    w = writeCp932Lines(folder, {QStringLiteral("x")});
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.error.isEmpty());
    // Writing over a folder fails without removing the folder or anything in it.
    EXPECT_TRUE(QDir(folder + QStringLiteral("/inner")).exists());
}

TEST(TextFile, OverwritesWholly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeAll(path, QByteArray("a much longer old content\r\nline2\r\nline3\r\n")));
    // A shorter content replaces a longer one with no bytes left over, and an empty list writes an
    // empty file.
    ASSERT_TRUE(writeCp932Lines(path, {QStringLiteral("new")}).ok);
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
    // Line breaks inside a line come out as CR LF like every other line end.
    ASSERT_TRUE(writeCp932Lines(path, {QStringLiteral("a\nb\r\nc\rd")}).ok);
    // The single entry holding LF, CR LF and a lone CR comes out as four CR LF-ended lines.
    EXPECT_EQ(readAll(path), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    ASSERT_TRUE(writeCp932Lines(path, {}).ok);
    EXPECT_EQ(readAll(path), QByteArray());
}

// Every file of a folder, the hidden temporary files of a failed write included.
QStringList filesIn(const QString& folder)
{
    // Sorted by name, so tests can compare whole lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Part of the error text when a write runs out of space.
const QString kDiskFull = QStringLiteral("ディスクがいっぱいの可能性があります");

TEST(TextFile, AWriteThatRunsOutOfSpaceKeepsTheOldFileAndSaysTheDiskMayBeFull)
{
    QTemporaryDir dir;
    const QString slip = dir.filePath(QStringLiteral("slip"));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    const QString small = dir.filePath(QStringLiteral("small"));
    const QByteArray old("old slip\r\n");
    ASSERT_TRUE(writeAll(slip, old));
    const QByteArray big(10000, 'x');  // the first 4096 bytes fit, the rest does not
    QString overOld, asNew;
    QStringList batch;
    {
        // While in scope, the limit stops files of this process from growing past 4096 bytes;
        // active() must confirm it, or the test would prove nothing.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        // Three failures: replacing an existing file, creating a new one, and a batch in which
        // only the first file is too big.
        overOld = writeFileAtomically(slip, big);
        asNew = writeFileAtomically(fresh, big);
        batch = writeFilesAtomically({{slip, big}, {small, QByteArray("fits\r\n")}});
    }
    for (const QString& error : {overOld, asNew, batch.value(0)}) {
        EXPECT_TRUE(error.contains(kDiskFull)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("ファイルを書き込めません: "))) << error.toStdString();
    }
    EXPECT_EQ(batch.value(1), QString());  // a batch skips the failing file alone
    // Only slip with its old content and small remain; fresh never appears, not even half written.
    EXPECT_EQ(readAll(slip), old);
    EXPECT_EQ(readAll(small), QByteArray("fits\r\n"));
    // No half file, no temporary file.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("slip"), QStringLiteral("small")}));
}

// Fifty new files, one of them first created owner-only, plus a symbolic link. The error list has
// one entry per file, in order, and an empty entry means written.
TEST(TextFile, ABatchWritesEveryFileWholeKeepingPermissionsAndRefusesALink)
{
    QTemporaryDir dir;
    QList<FileToWrite> files;
    for (int n = 0; n < 50; ++n)
        files.append({dir.filePath(QString::number(n)), QByteArray::number(n) + "\r\n"});
    // An existing file that only its owner may read, and a link to another file.
    ASSERT_TRUE(writeAll(files[0].path, "old"));
    ASSERT_TRUE(QFile::setPermissions(files[0].path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("target")), "old"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("link"))));
    files.append({dir.filePath(QStringLiteral("link")), QByteArray("through the link\r\n")});

    const QStringList errors = writeFilesAtomically(files);
    ASSERT_EQ(errors.size(), files.size());
    EXPECT_EQ(errors.mid(0, 50), QStringList(50, QString()));
    // The link is refused alone: what it points to is never written through it.
    EXPECT_TRUE(errors.last().contains(QStringLiteral("シンボリックリンク"))) << errors.last().toStdString();
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(readAll(files[n].path), QByteArray::number(n) + "\r\n");
    const QFile::Permissions seen = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Only the owner, group and other read bits and the owner write bit are compared; the
    // rewritten file must keep owner-only access.
    EXPECT_EQ(QFileInfo(files[0].path).permissions() & seen, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link"))).isSymLink());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("target"))), QByteArray("old"));
    // 50 numbered files, target and the link make 52: no temporary file is left.
    EXPECT_EQ(filesIn(dir.path()).size(), 52);
}

// The folder appears with every file that could be written. A failed file is absent, with its
// error in fileErrors at the same index, while error stays empty.
TEST(TextFile, ANewFolderAppearsWithItsFilesAsOnePiece)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("register"));
    const QByteArray big(10000, 'x');
    NewFolderResult made;
    {
        FileSizeLimit limit(4096);  // the big file cannot be written, the others can
        ASSERT_TRUE(limit.active());
        made = createFolderWithFiles(folder, {{QStringLiteral("000"), QByteArray("\r\n")},
                                              {QStringLiteral("001"), big},
                                              {QStringLiteral("002"), QByteArray("two\r\n")}});
    }
    EXPECT_EQ(made.error, QString());
    ASSERT_EQ(made.fileErrors.size(), 3);
    EXPECT_EQ(made.fileErrors.at(0), QString());
    EXPECT_TRUE(made.fileErrors.at(1).contains(kDiskFull)) << made.fileErrors.at(1).toStdString();
    EXPECT_EQ(made.fileErrors.at(2), QString());
    // 001 is missing rather than half written.
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("000"), QStringLiteral("002")}));
    EXPECT_EQ(readAll(folder + QStringLiteral("/002")), QByteArray("two\r\n"));
    // Only the new folder is left beside it: no hidden work folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("register")});

    // A folder that exists is left alone.
    const NewFolderResult again = createFolderWithFiles(folder, {{QStringLiteral("000"), QByteArray("new")}});
    // The second call fails because the folder exists, and 000 keeps its "\r\n".
    EXPECT_FALSE(again.error.isEmpty());
    EXPECT_EQ(readAll(folder + QStringLiteral("/000")), QByteArray("\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// The reader refuses a file over kMaxTextFileBytes or a line over kMaxTextLineBytes bytes, the
// ending not counted, and returns no lines when it refuses. A trailing CR ends no line, so it adds
// to the line's length.
TEST(TextFile, ReadingStopsAtFilesAndLinesNoWriterMakes)
{
    // Lines of 1022 bytes and CR LF: exactly 1 MiB in 1024 lines.
    const QByteArray line = QByteArray(1022, 'a') + "\r\n";
    const QByteArray mebibyte = line.repeated(1024);
    ASSERT_EQ(mebibyte.size(), kMaxTextFileBytes);
    const QByteArray longest(kMaxTextLineBytes, 'b');
    const struct Case {
        const char* what;
        QByteArray bytes;
        bool ok;
        const char* error;
    } cases[] = {
        {"a file of the largest size", mebibyte, true, ""},
        {"one byte more", mebibyte + "a", false, "ファイルが大きすぎるため読めません"},
        {"the longest line with CR LF", "x\r\n" + longest + "\r\ny\r\n", true, ""},
        {"the longest line with LF, last", "x\n" + longest, true, ""},
        {"one byte longer", "x\r\n" + longest + "b\r\n", false, "ファイルに長すぎる行があるため読めません"},
        {"one byte longer, last, no ending", "x\r\n" + longest + "b", false, "長すぎる行"},
        {"a CR that ends no line counts", longest + "\r", false, "長すぎる行"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeAll(path, c.bytes));
        const TextReadResult r = readCp932Lines(path);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(r.lines.isEmpty());
        }
    }
    // A device without an end is no file to read whole.
#ifdef Q_OS_UNIX
    EXPECT_FALSE(readCp932Lines(QStringLiteral("/dev/zero")).ok);
#endif

    // The writer makes no line that the reader would refuse.
    EXPECT_TRUE(writeCp932Lines(path, {QString(kMaxTextLineBytes, u'c')}).ok);
    // A line of kMaxTextLineBytes ASCII characters is exactly at the limit and reads back.
    EXPECT_TRUE(readCp932Lines(path).ok);
    const TextWriteResult w = writeCp932Lines(path, {QStringLiteral("x"), QString(kMaxTextLineBytes / 2 + 1, u'漢')},
                                              {QStringLiteral("a"), QStringLiteral("TextMss")});
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.line, 1);
    EXPECT_EQ(w.field, QStringLiteral("TextMss"));
    EXPECT_EQ(w.character, QString());
    // The old file is the N c's plus CR LF.
    EXPECT_EQ(readAll(path).size(), kMaxTextLineBytes + 2);  // the old file stays
}

} // namespace

namespace {

// The UTF-8 bytes of a text (the source is UTF-8).
QByteArray utf8(const char* text)
{
    // Copies the bytes up to the terminating NUL.
    return QByteArray(text);
}

// A user file case: its bytes, the encoding that must be detected, the lines, and whether decoding
// flagged bad bytes.
struct UserTextCase {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
    QStringList lines;
    // Set only by the cases whose bytes cannot all be decoded.
    bool malformed = false;
};

} // namespace

// UTF-8 is chosen when the bytes start with the mark or form strict UTF-8 with some byte above
// 0x7F; anything else, ASCII alone included, is code page 932. The mark never appears in the
// lines.
TEST(TextFile, AFileAUserBringsIsReadAsUtf8OrCodePage932)
{
    const QByteArray mark("\xEF\xBB\xBF");
    const QStringList fruit{QStringLiteral("りんご,10,100"), QStringLiteral("みかん※,5,80")};
    const QStringList ascii{QStringLiteral("abc,2,300"), QStringLiteral("x,1,5")};
    // A file that is not strict UTF-8 is decoded whole as code page 932, whose bad bytes become
    // U+001A and set malformed. With a mark, bad bytes become U+FFFD instead.
    const UserTextCase cases[] = {
        {"utf-8 crlf", utf8("りんご,10,100\r\nみかん※,5,80\r\n"), TextEncoding::Utf8, fruit},
        {"utf-8 lf", utf8("りんご,10,100\nみかん※,5,80\n"), TextEncoding::Utf8, fruit},
        {"utf-8 with mark crlf", mark + utf8("りんご,10,100\r\nみかん※,5,80\r\n"), TextEncoding::Utf8, fruit},
        {"utf-8 with mark lf, no final ending", mark + utf8("りんご,10,100\nみかん※,5,80"), TextEncoding::Utf8, fruit},
        {"cp932 crlf", encodeCp932(QStringLiteral("りんご,10,100\r\nみかん※,5,80\r\n")), TextEncoding::Cp932, fruit},
        {"cp932 lf", encodeCp932(QStringLiteral("りんご,10,100\nみかん※,5,80\n")), TextEncoding::Cp932, fruit},
        {"ascii only: code page 932", QByteArray("abc,2,300\r\nx,1,5\r\n"), TextEncoding::Cp932, ascii},
        {"ascii with a mark: utf-8", mark + QByteArray("abc,2,300\nx,1,5\n"), TextEncoding::Utf8, ascii},
        {"only a mark", mark, TextEncoding::Utf8, {}},
        // Half-width katakana and ￥ in code page 932 are single bytes above 0x7F that never
        // form UTF-8.
        {"cp932 half-width kana", QByteArray("\xB1\xDD\xBA,1,\x81\x8F" "5\r\n"), TextEncoding::Cp932,
         {QStringLiteral("ｱﾝｺ,1,￥5")}},
        // One character that is not strict UTF-8 makes the whole file code page 932.
        {"overlong utf-8 is no utf-8", QByteArray("\xC0\xAF,1\r\n") + utf8("あ\r\n"), TextEncoding::Cp932,
         {QStringLiteral("ﾀｯ,1"), QStringLiteral("縺") + QString(QChar(0x1A))}, true},
        {"surrogate in utf-8 form is no utf-8", QByteArray("\xED\xA0\x80\r\n"), TextEncoding::Cp932,
         {QString(QChar(0x605D)) + QString(QChar(0x1A))}, true},
        {"cut-off sequence is no utf-8", utf8("あい").left(5), TextEncoding::Cp932,
         {QStringLiteral("縺ゅ") + QString(QChar(0x1A))}, true},
        {"a mark before bad bytes: utf-8, flagged", mark + QByteArray("a\xFF\r\n"), TextEncoding::Utf8,
         {QStringLiteral("a") + QChar(0xFFFD)}, true},
        {"emoji (four bytes)", utf8("🍎,1,1\n"), TextEncoding::Utf8, {QStringLiteral("🍎,1,1")}},
    };
    QTemporaryDir dir;
    for (const UserTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The encoding chosen from the bytes alone must match the one the reader reports.
        EXPECT_EQ(userTextEncoding(c.bytes), c.encoding);
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        ASSERT_TRUE(writeAll(path, c.bytes));
        const TextReadResult r = readUserTextLines(path);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.encoding, c.encoding);
        EXPECT_EQ(r.malformed, c.malformed);
        EXPECT_EQ(r.lines, c.lines);
        // The program's own reader stays code page 932 whatever the bytes.
        EXPECT_EQ(readCp932Lines(path).encoding, TextEncoding::Cp932);
    }
}

// readUserTextLines refuses a missing path, a folder, a FIFO and oversized content, like
// readCp932Lines.
TEST(TextFile, AFileAUserBringsIsRefusedWhenItIsNoRegularFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(readUserTextLines(dir.filePath(QStringLiteral("none.csv"))).ok);
    EXPECT_FALSE(readUserTextLines(dir.path()).ok);
#if defined(Q_OS_UNIX)
    // A FIFO would block the open until a writer came: it is refused before.
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const TextReadResult r = readUserTextLines(fifo);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
#endif
    // The size limits hold as for the program's own files.
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    // One line of kMaxTextLineBytes + 1 bytes with no ending: one byte over the line limit.
    ASSERT_TRUE(writeAll(big, QByteArray(kMaxTextLineBytes + 1, 'a')));
    EXPECT_FALSE(readUserTextLines(big).ok);
}
