#pragma once
// Code page 932 text files: the encoding of every file the program itself reads and writes.
//
// Reading accepts CR LF and LF line endings. Writing ends every line with CR LF and goes
// through a temporary file that replaces the old one only when it is complete and on disk,
// so the old file stays whole until then. Seven characters that input methods type and code
// page 932 knows only in another form (〜 − ‖ — ¢ £ ¬) are written in that form (～ － ∥ ― ￠ ￡
// ￢, Cp932Forms.h). Any other character that code page 932 cannot hold is never replaced by a
// substitute: the write is refused and the caller learns which line (and which field) holds it.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ksrapo {

// The encoding a file was read in.
enum class TextEncoding { Cp932, Utf8 };

struct TextReadResult {
    bool ok = false;
    QStringList lines;
    QString error;
    // True when some bytes were not valid code page 932; they were read as U+001A (SUB),
    // the file is still returned so that the caller can show what it holds.
    bool malformed = false;
    // The encoding the lines were decoded from (always code page 932 for the program's own
    // files; either for a file a user brings).
    TextEncoding encoding = TextEncoding::Cp932;
};

// No file the program writes comes near these sizes; a file or a line beyond them is damaged
// or no file of the program, and reading it whole would only exhaust the memory.
inline constexpr qint64 kMaxTextFileBytes = 1024 * 1024;  // the whole file
inline constexpr qsizetype kMaxTextLineBytes = 64 * 1024;  // one line, without its ending

// Reads a code page 932 file line by line; CR LF or LF ends a line; a final line without an
// ending counts; a trailing line ending does not add an empty line. An empty file gives no
// lines. A missing or unreadable file, one larger than kMaxTextFileBytes (checked before it
// is read) or one with a line longer than kMaxTextLineBytes gives ok=false and a message in
// error.
TextReadResult readCp932Lines(const QString& path);
// The bytes of a text file, read whole when it is a regular file of at most kMaxTextFileBytes
// (a folder, a FIFO or a device is never opened); otherwise false with the message in error.
bool readTextFileBytes(const QString& path, QByteArray& bytes, QString& error);
// The same reading of the bytes of a file already in memory (path only names it in a message).
TextReadResult cp932LinesOf(const QByteArray& bytes, const QString& path = {});

// ---- Files a user brings ----------------------------------------------------------------------
// A CSV or text file that a user brings to the program (a line file dropped on the slip page,
// a product CSV, the import tool's CSV) comes from a Windows program in code page 932 or from
// a spreadsheet or editor on Linux in UTF-8. Its readers take both: a byte-order mark, or bytes
// that are strict UTF-8 and hold at least one multi-byte sequence, mean UTF-8; anything else
// (plain ASCII included, which reads the same either way) is code page 932. Everything the
// program writes stays code page 932.

// The encoding of a file a user brings, by the rule above.
TextEncoding userTextEncoding(const QByteArray& bytes);
// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut off at the end); *multiByte, when given, says whether at least
// one sequence of two or more bytes occurs.
bool isStrictUtf8(const QByteArray& bytes, bool* multiByte = nullptr);
// Decodes bytes in the given encoding; a UTF-8 byte-order mark at the start is dropped.
// Invalid bytes become U+FFFD (UTF-8) or U+001A (code page 932) and set *malformed.
QString decodeText(const QByteArray& bytes, TextEncoding encoding, bool* malformed = nullptr);
// Reads a file a user brings by the rules of readCp932Lines (sizes, line ends, messages), in
// the encoding userTextEncoding finds. Anything but a regular file (a folder, a FIFO, a
// device) is refused before it is opened, so that such a drop cannot hang the program.
TextReadResult readUserTextLines(const QString& path);
// The same reading of bytes already in memory.
TextReadResult userTextLinesOf(const QByteArray& bytes, const QString& path = {});

// The length in bytes of the longest line (without its CR LF or LF).
qsizetype longestLineBytes(const QByteArray& bytes);

// Decodes code page 932 bytes. Invalid bytes (also a lead byte cut off at the end) become
// U+001A; *malformed, when given, says whether that happened.
QString decodeCp932(const QByteArray& bytes, bool* malformed = nullptr);

// Encodes text to code page 932, the seven characters of Cp932Forms.h in their code page 932
// forms. *ok, when given, is false when some character cannot be held (the result then holds
// substitutes and must not be written to a file).
QByteArray encodeCp932(const QString& text, bool* ok = nullptr);

// The first character (a whole code point, as a QString) that code page 932 cannot hold, the
// seven of Cp932Forms.h held in their forms, or an empty string. A lone surrogate counts as a character it cannot hold.
QString firstUnencodableCp932(const QString& text);

// Splits decoded text into lines by the rule of readCp932Lines.
QStringList splitTextLines(const QString& text);

struct TextWriteResult {
    bool ok = false;
    QString error;
    int line = -1;      // index of the line holding an unencodable character
    QString field;      // fields[line] when fields were given
    QString character;  // the character code page 932 cannot hold
};

// Writes every line followed by CR LF, in code page 932, through writeFileAtomically, so
// that a crash or a full disk never leaves half a file. A line holding a character code page
// 932 cannot hold is not written with a substitute: nothing is written, ok=false, and
// line/field/character say where (field = fields[line] when given). A line longer than
// kMaxTextLineBytes (which no reader would take back) is refused the same way, with an empty
// character. An I/O failure sets error and leaves any old file as it was.
// A line break inside a line (CR LF, LF or CR) is written as CR LF.
// The folder must exist; it is not created here.
TextWriteResult writeCp932Lines(const QString& path, const QStringList& lines,
                                const QStringList& fields = {});
// The bytes writeCp932Lines writes for the lines, without writing them: ok=false (and bytes
// incomplete) with line/field/character for a line it refuses.
TextWriteResult cp932FileBytes(const QStringList& lines, const QStringList& fields, QByteArray& bytes);

// Writes bytes all or nothing: into a temporary file in the same folder, every write checked
// as it happens, the size on disk checked, the file synced to disk, and only then renamed
// over the old file (an existing file keeps its permissions). A path that is a symbolic link
// is refused with a message and neither the link nor its target is touched: a write through
// it would land outside the program's folders. Returns an empty string on success, else a
// message; a write that failed once the file was made (a full disk, most likely) says
// "ディスクがいっぱいの可能性があります".
// On any failure the old file stays byte for byte and no temporary file is left.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

// Writes bytes into a file that must not exist yet, all or nothing: the bytes go into a
// temporary file beside it, synced to disk, which then takes the name only when no file of
// that name exists. Two writers racing for one name cannot overwrite each other: one of them
// gets exists=true and nothing is written for it (a symbolic link of that name counts as a
// file there, and is neither replaced nor followed). On any failure no temporary file is left.
// The name is taken by the first means the folder's file system offers: a rename that never
// replaces, else a hard link, else (a network share without hard links) an exclusive create
// of the name as an empty file that the complete file then replaces, so that the name never
// holds part of the content. A folder that offers none of these refuses the file with a
// message naming the folder; nothing is ever written there by a replacing rename.
struct NewFileResult {
    bool ok = false;
    bool exists = false;  // a file of that name was already there
    QString error;        // the message when not ok and not exists
};
NewFileResult writeNewFileAtomically(const QString& path, const QByteArray& bytes);

// Gives the complete file `from` the name `to` in the same folder by those same means: only
// when no file of that name exists (exists=true and both files as they were otherwise).
NewFileResult renameWithoutReplacing(const QString& from, const QString& to);

// The clock of the file system a folder lies on: the modification time of a small file
// written there just now and removed again. A network share stamps files with its own time,
// which may differ from this PC's clock; ages of files there are measured against this.
// Invalid when no file can be written in the folder.
QDateTime folderClockNow(const QString& folder);

// Many new files at once, each as writeNewFileAtomically writes it but all written before any
// is synced (a single file is synced as it is written), and each under the first free name of its
// own: pathFor(1), pathFor(2) … (all in one folder; an empty path ends the search).
struct NewFileToWrite {
    std::function<QString(int attempt)> pathFor;
    QByteArray bytes;
};
struct NewFileWritten {
    QString path;   // the file written; empty when none
    QString error;  // why it was not written; empty when it was, or when every name was taken
    bool ok() const { return !path.isEmpty(); }
};
QList<NewFileWritten> writeNewFilesAtomically(const QList<NewFileToWrite>& files);

struct FileToWrite {
    QString path;
    QByteArray bytes;
};

// Writes many files, each all or nothing as writeFileAtomically does, but without a wait for
// the disk after each file: every file is written into its temporary file (its write to disk
// started), then each temporary file is synced (fsync, which then mostly finds it written),
// then each is renamed over its target and the folders are synced. Only the files written and
// their folders are synced, never the whole file system. After a crash at any moment each target is
// either its old self or whole. Returns one message per file, in order (empty when written);
// a file that fails (a symbolic link among them) is skipped alone.
QStringList writeFilesAtomically(const QList<FileToWrite>& files);

struct NewFolderResult {
    QString error;           // the folder was not made (it exists, or the disk refused)
    QStringList fileErrors;  // one per file, in order (empty when written)
};

// Makes a folder that does not exist yet, holding the given files (paths are names inside
// the folder), as one piece: the files are written, each checked like writeFileAtomically,
// into a hidden folder beside it; each file and the hidden folder are synced; then the hidden folder is
// renamed to the new one. After a crash at any moment the folder is either missing or holds
// every file whole. A file that fails is skipped alone; a folder that cannot be made leaves
// nothing behind.
NewFolderResult createFolderWithFiles(const QString& folder, const QList<FileToWrite>& files);

// Removes what the writers above leave behind when the program is killed in the middle of a
// write: their temporary files in folder, and nothing else. A file goes only when its name has
// the writers' own form made on this PC (ownTemporaryFileName: ".ksrapo-", this PC's host name,
// "-", the random part, ".tmp"; another PC may still be writing its own on a shared folder), it
// is a regular file (never a folder, a link or a device), it was last changed more than
// minAgeSeconds ago (enough for any stalled write on a slow share), and no writer of another
// copy holds it open (the writer keeps a lock on the file while it writes). The staging folder
// of createFolderWithFiles is a folder and so stays. One listing of the folder. Returns how
// many were removed.
int removeStaleTemporaries(const QString& folder, int minAgeSeconds = 3600);

// A new name of the writers' own form on this PC (the name of no file yet).
QString ownTemporaryFileName();

// A character for a message that names it: "「😀」(U+1F600)", since some characters cannot be
// seen on screen.
QString describeCharacter(const QString& ch);

} // namespace ksrapo
