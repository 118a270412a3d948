#include "common/TextFile.h"

#include "common/Cp932Forms.h"
#include "common/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ksrapo {

namespace {

// The Microsoft form of Shift_JIS (NEC and IBM extensions, ～ as U+FF5E, ￥ as U+FFE5),
// provided by ICU inside Qt.
constexpr const char* kCodec = "windows-31j";

bool isLoneSurrogateAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    return c.isLowSurrogate();
}

} // namespace

QString decodeCp932(const QByteArray& bytes, bool* malformed)
{
    QStringDecoder decoder(kCodec, QStringConverter::Flag::Stateless);
    // A NUL sentinel makes a lead byte cut off at the very end show up as an invalid
    // character instead of vanishing; the sentinel itself always decodes to one U+0000.
    QByteArray input = bytes;
    input.append('\0');
    QString text = decoder.decode(input);
    if (!text.isEmpty() && text.back() == QChar(u'\0'))
        text.chop(1);
    if (malformed)
        *malformed = decoder.hasError();
    return text;
}

QByteArray encodeCp932(const QString& text, bool* ok)
{
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(toCp932Forms(text));
    if (ok) {
        bool good = !encoder.hasError();
        // The encoder drops a lone surrogate without reporting it.
        for (qsizetype i = 0; good && i < text.size(); ++i)
            if (isLoneSurrogateAt(text, i))
                good = false;
        *ok = good;
    }
    return bytes;
}

QString firstUnencodableCp932(const QString& text)
{
    bool ok = true;
    const QByteArray whole = encodeCp932(text, &ok);
    if (ok)
        return {};
    // Slow path only for text known to hold such a character: test one code point at a time.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        const QString ch = text.mid(i, len);
        if (isLoneSurrogateAt(text, i))
            return ch;
        QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
        // The result of encode() is lazy: it has to become a QByteArray for the check to run.
        const QByteArray probe = encoder.encode(toCp932Forms(ch));
        if (encoder.hasError())
            return ch;
        i += len;
    }
    return {};
}

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    lines = text.split(QLatin1Char('\n'));
    // A trailing line ending ends the last line; it does not start an empty one.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

namespace {
QString tooLargeMessage(const QString& path)
{
    return QStringLiteral("ファイルが大きすぎるため読めません: ") + path;
}


// The size and line-length limits every reader applies to the bytes it was given.
bool withinTextLimits(const QByteArray& bytes, const QString& path, QString& error)
{
    if (bytes.size() > kMaxTextFileBytes) {
        error = tooLargeMessage(path);
        return false;
    }
    if (longestLineBytes(bytes) > kMaxTextLineBytes) {
        error = QStringLiteral("ファイルに長すぎる行があるため読めません: ") + path;
        return false;
    }
    return true;
}
} // namespace

bool readTextFileBytes(const QString& path, QByteArray& bytes, QString& error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("ファイルがありません: ") + path;
        return false;
    }
    // Only a regular file is opened: opening a FIFO waits for a writer, a device may never
    // end, and a folder holds no text.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("ファイルを読めません: ") + path;
        return false;
    }
    // The size is known before anything is read: a file far larger than any the program
    // writes is refused instead of being taken into memory.
    if (file.isSequential() || file.size() > kMaxTextFileBytes) {
        error = tooLargeMessage(path);
        return false;
    }
    bytes = file.read(kMaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("ファイルを読めません: ") + path;
        return false;
    }
    // A file that grew while it was read is refused by the caller as too large.
    return true;
}

TextReadResult readCp932Lines(const QString& path)
{
    TextReadResult result;
    QByteArray bytes;
    if (!readTextFileBytes(path, bytes, result.error))
        return result;
    return cp932LinesOf(bytes, path);
}

TextReadResult cp932LinesOf(const QByteArray& bytes, const QString& path)
{
    TextReadResult result;
    if (!withinTextLimits(bytes, path, result.error))
        return result;
    result.lines = splitTextLines(decodeCp932(bytes, &result.malformed));
    result.ok = true;
    return result;
}

// ---- Files a user brings ----------------------------------------------------------------------

namespace {
const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);
} // namespace

bool isStrictUtf8(const QByteArray& bytes, bool* multiByte)
{
    bool multi = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;  // a continuation byte without a lead, C0, C1 or F5 and above
        }
        if (n - i < length)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            return false;
        if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            return false;
        multi = true;
        i += length;
    }
    if (multiByte)
        *multiByte = multi;
    return true;
}

TextEncoding userTextEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return TextEncoding::Utf8;
    bool multiByte = false;
    return isStrictUtf8(bytes, &multiByte) && multiByte ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

QString decodeText(const QByteArray& bytes, TextEncoding encoding, bool* malformed)
{
    if (encoding == TextEncoding::Cp932)
        return decodeCp932(bytes, malformed);
    const QByteArray body = bytes.startsWith(kUtf8Mark) ? bytes.mid(kUtf8Mark.size()) : bytes;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    // The decoder is lenient about a few forms (surrogates, overlong ones); the strict test
    // has the last word.
    if (malformed)
        *malformed = decoder.hasError() || !isStrictUtf8(body);
    return text;
}

TextReadResult readUserTextLines(const QString& path)
{
    TextReadResult result;
    QByteArray bytes;
    if (!readTextFileBytes(path, bytes, result.error))
        return result;
    return userTextLinesOf(bytes, path);
}

TextReadResult userTextLinesOf(const QByteArray& bytes, const QString& path)
{
    TextReadResult result;
    if (!withinTextLimits(bytes, path, result.error))
        return result;
    result.encoding = userTextEncoding(bytes);
    result.lines = splitTextLines(decodeText(bytes, result.encoding, &result.malformed));
    result.ok = true;
    return result;
}

qsizetype longestLineBytes(const QByteArray& bytes)
{
    qsizetype longest = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool ended = end >= 0;
        if (!ended)
            end = bytes.size();
        qsizetype length = end - start;
        if (ended && length > 0 && bytes.at(end - 1) == '\r')
            --length;
        longest = qMax(longest, length);
        start = end + 1;
    }
    return longest;
}

// ---- Writing -----------------------------------------------------------------------------------

namespace {

QString cannotWriteMessage(const QString& path, const QString& why)
{
    QString text = QStringLiteral("ファイルを書き込めません: ") + path;
    if (!why.isEmpty())
        text += QStringLiteral(" (") + why + QLatin1Char(')');
    return text;
}

// A write, a flush or a sync that fails once the file exists: almost always a full disk.
QString diskFullMessage(const QString& path, const QString& why)
{
    return cannotWriteMessage(path, why) + QStringLiteral("\nディスクがいっぱいの可能性があります");
}

// The reason of a failed file operation, in the words of the program for the usual ones.
QString systemError(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("ディスクの空き容量がありません");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限に達しています");
#endif
    case EFBIG: return QStringLiteral("ファイルが大きすぎます");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます");
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case ENOENT: return QStringLiteral("フォルダがありません");
    case EIO: return QStringLiteral("入出力エラー");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// A symbolic link in place of a file is never written through: the write would land wherever
// the link points, outside the program's folders.
QString symLinkRefusal(const QString& path)
{
    return cannotWriteMessage(path, QStringLiteral("シンボリックリンクには書き込みません"));
}

// The part of a temporary name that names this PC: the host name in letters, digits, "_" and
// "." (anything else becomes "_"), so that the start-up's removal in a shared folder takes only
// what this PC's own writes left.
QString temporaryHostPart()
{
    static const QString part = [] {
        QString host = QSysInfo::machineHostName().left(64);
        for (QChar& c : host)
            if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'))))
                c = QLatin1Char('_');
        return host.isEmpty() ? QStringLiteral("_") : host;
    }();
    return part;
}

constexpr int kTemporaryRandomLength = 13;  // a 64-bit number in base 36

// ".ksrapo-<host>-<random>.tmp": the name of every temporary file and staging folder.
QString temporaryPathIn(const QString& folder)
{
    return folder + QStringLiteral("/.ksrapo-") + temporaryHostPart() + QLatin1Char('-') +
           QString::number(QRandomGenerator::global()->generate64(), 36)
               .rightJustified(kTemporaryRandomLength, QLatin1Char('0')) +
           QStringLiteral(".tmp");
}

// Whether name is one temporaryPathIn makes on this PC.
bool isOwnTemporaryName(const QString& name)
{
    const QString head = QStringLiteral(".ksrapo-") + temporaryHostPart() + QLatin1Char('-');
    const QString tail = QStringLiteral(".tmp");
    if (name.size() != head.size() + kTemporaryRandomLength + tail.size() || !name.startsWith(head) ||
        !name.endsWith(tail))
        return false;
    for (qsizetype i = head.size(); i < head.size() + kTemporaryRandomLength; ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

// A new file of its own beside target, under a name no other writer uses, opened unbuffered
// so that every write reaches the file system (and fails) at once. It is held with an
// exclusive flock while it is open, which tells the start-up's removal of another copy on this
// PC that the write is still going on however slow it is.
bool createTemporaryBeside(const QString& target, QFile& file)
{
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(temporaryPathIn(folder));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
#if defined(Q_OS_UNIX)
            ::flock(file.handle(), LOCK_EX | LOCK_NB);  // a file system without flock writes all the same
#endif
            return true;
        }
        if (!QFileInfo::exists(file.fileName()))
            return false;  // not a clash of names: the folder refuses new files
    }
    return false;
}

// fsync of one file: its content and size are on disk when it returns true. Only the files
// written are synced, never the whole file system (on a busy PC or a share that would flush
// every other program's writes as well).
bool syncDescriptor(int fd, int* error)
{
#if defined(Q_OS_UNIX)
    const int rc = ::fsync(fd);
#else
    Q_UNUSED(fd);
    const int rc = 0;
#endif
    if (rc != 0 && error)
        *error = errno;
    return rc == 0;
}

// Starts writing a file's content to disk without waiting for it, so that the fsync of a batch's
// files that follows mostly finds them written.
void startWriteBack(int fd)
{
#if defined(Q_OS_LINUX)
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
#endif
}

// fsync of a file written and closed before (a batch's temporary file). On Linux an error of
// the write-back that nobody has seen yet is reported to a descriptor opened later too.
bool syncFileAt(const QString& path, int* error)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    const bool ok = syncDescriptor(fd, error);
    ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true;
#endif
}

// Syncs a folder's entries (the names given in it, the renames into it). A folder that cannot
// be opened, or whose file system does not sync folders, is no error; a sync that the disk
// refuses is.
bool syncFolder(const QString& folder, int* error)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    int why = 0;
    const bool ok = syncDescriptor(fd, &why) || why == EINVAL || why == EROFS || why == EBADF;
    ::close(fd);
    if (!ok && error)
        *error = why;
    return ok;
#else
    Q_UNUSED(folder);
    Q_UNUSED(error);
    return true;
#endif
}

// One file of a write on its way: the content goes into a temporary file beside the target,
// which replaces the target only once it is complete and on disk.
struct StagedFile {
    QString target;
    QString temporary;
    QString error;  // empty while all is well
};

void discard(StagedFile& staged, const QString& error)
{
    if (!staged.temporary.isEmpty())
        QFile::remove(staged.temporary);
    staged.temporary.clear();
    if (staged.error.isEmpty())
        staged.error = error;
}

// Writes bytes into an open, unbuffered file and closes it: every write is checked as it
// happens, the size on disk is compared with the bytes, and with syncNow the file is synced
// to disk before it is closed. Returns why it failed, or an empty string.
QString writeChecked(QFile& file, const QByteArray& bytes, bool syncNow)
{
    QString why;
    int error = 0;
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        why = errno != 0 ? systemError(errno) : file.errorString();  // the system's reason, in our words
    else if (file.size() != bytes.size())
        why = QStringLiteral("%1 / %2 バイト").arg(file.size()).arg(bytes.size());
    else if (syncNow && !syncDescriptor(file.handle(), &error))
        why = systemError(error);
    else if (!syncNow)
        startWriteBack(file.handle());
    file.unsetError();
    file.close();
    if (why.isEmpty() && file.error() != QFileDevice::NoError)
        why = file.errorString();
    return why;
}

// Writes bytes into a new temporary file beside the target.
void stage(StagedFile& staged, const QByteArray& bytes, bool syncNow)
{
    QFile file;
    if (!createTemporaryBeside(staged.target, file)) {
        staged.error = cannotWriteMessage(staged.target, file.errorString());
        return;
    }
    staged.temporary = file.fileName();
    const QString why = writeChecked(file, bytes, syncNow);
    if (!why.isEmpty())
        return discard(staged, diskFullMessage(staged.target, why));
    // An existing file keeps its permissions; a new one gets those of any new file.
    const QFileInfo existing(staged.target);
    if (existing.isFile())
        QFile::setPermissions(staged.temporary, existing.permissions());
}

// Renames the complete temporary file over the target.
void publish(StagedFile& staged)
{
    if (!staged.error.isEmpty())
        return;
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(staged.temporary.toStdU16String()),
                            std::filesystem::path(staged.target.toStdU16String()), ec);
    if (ec)
        discard(staged, cannotWriteMessage(staged.target, systemError(ec.value())));
    staged.temporary.clear();
}

// The sync of a batch, after every file was written: each file written, then the folders its
// names are given in come after the renames. A file whose sync failed is discarded.
void syncStagedBatch(QList<StagedFile>& staged)
{
    for (StagedFile& s : staged) {
        if (s.temporary.isEmpty())
            continue;
        int error = 0;
        if (!syncFileAt(s.temporary, &error))
            discard(s, diskFullMessage(s.target, systemError(error)));
    }
}

} // namespace

QStringList writeFilesAtomically(const QList<FileToWrite>& files)
{
    QList<StagedFile> staged;
    staged.reserve(files.size());
    QStringList folders;
    for (const FileToWrite& f : files) {
        staged.append(StagedFile{f.path, QString(), QString()});
        if (QFileInfo(f.path).isSymLink()) {
            staged.last().error = symLinkRefusal(f.path);
            continue;
        }
        const QString folder = QFileInfo(staged.constLast().target).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }

    // One file is synced as it is written; a batch's files are all written first and synced
    // after, when most of their content has already gone to disk.
    const bool batch = files.size() > 1;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (staged.at(i).error.isEmpty())
            stage(staged[i], files.at(i).bytes, !batch);
    if (batch)
        syncStagedBatch(staged);
    for (StagedFile& s : staged)
        publish(s);
    // The renames reach the disk with their folders.
    for (const QString& folder : folders)
        syncFolder(folder, nullptr);

    QStringList errors;
    errors.reserve(staged.size());
    for (const StagedFile& s : staged)
        errors.append(s.error);
    return errors;
}

QString writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return writeFilesAtomically({FileToWrite{path, bytes}}).constFirst();
}

namespace {

// Errors by which a file system says that it does not know an operation at all (a share
// without hard links, without the no-replace flag of rename, without exclusive creation), as
// opposed to refusing it for this file.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// The same for a hard link, which a share also refuses with EPERM (the file is this writer's
// own, so no permission is missing) or as a link between devices.
bool linkUnsupported(int error)
{
    return unsupported(error) || error == EPERM || error == EXDEV || error == EMLINK;
}

#if defined(Q_OS_UNIX)
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

// Gives the complete file `from` the name `to` unless that name is taken. Returns 0, or the
// system's error (EEXIST when the name is taken; kNoExclusiveCreate when the folder offers no
// way to take a name only when it is free).
constexpr int kNoExclusiveCreate = -1;

int publishWithoutReplacing(const QString& from, const QString& to)
{
#if defined(Q_OS_UNIX)
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Some file systems and network shares do not know the flag.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
#endif
    // A hard link never replaces either.
    struct stat staged {};
    if (::lstat(source.constData(), &staged) != 0)
        return errno;
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    const int linkError = errno;
    // A network share may answer a link it made with an error (a reply lost and the request
    // sent again): the name then holds this very file.
    struct stat named {};
    if (::lstat(target.constData(), &named) == 0 && sameFile(named, staged)) {
        ::unlink(source.constData());
        return 0;
    }
    if (linkError == EEXIST || !linkUnsupported(linkError))
        return linkError;
    // A share without hard links (SMB without unix extensions, some FUSE file systems) still
    // honours an exclusive create: the name is taken as an empty file, which only then the
    // complete file replaces. Until that rename the name holds an empty file, never a part of
    // the content.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int openError = errno;
        return unsupported(openError) ? kNoExclusiveCreate : openError;
    }
    struct stat reserved {};
    const bool known = ::fstat(fd, &reserved) == 0;
    ::close(fd);
    if (::rename(source.constData(), target.constData()) == 0)
        return 0;
    const int renameError = errno;
    // The name is given back only while it still holds the empty file made here.
    if (known && ::lstat(target.constData(), &named) == 0 && sameFile(named, reserved) && named.st_size == 0)
        ::unlink(target.constData());
    return renameError;
#else
    if (QFileInfo::exists(to))
        return EEXIST;
    return QFile::rename(from, to) ? 0 : (QFileInfo::exists(to) ? EEXIST : EIO);
#endif
}

// The message for a failed publish under path.
QString publishErrorMessage(const QString& path, int error)
{
    if (error == kNoExclusiveCreate)
        return cannotWriteMessage(path, QStringLiteral("このフォルダ（共有フォルダ）ではファイルを重ならないように作れません: ") +
                                            QFileInfo(path).absolutePath());
    return cannotWriteMessage(path, systemError(error));
}

} // namespace

QList<NewFileWritten> writeNewFilesAtomically(const QList<NewFileToWrite>& files)
{
    QList<NewFileWritten> results(files.size());
    QList<StagedFile> staged;
    staged.reserve(files.size());
    QStringList folders;
    const bool batch = files.size() > 1;
    for (const NewFileToWrite& f : files) {
        staged.append(StagedFile{f.pathFor ? f.pathFor(1) : QString(), QString(), QString()});
        StagedFile& s = staged.last();
        if (s.target.isEmpty())
            continue;
        const QString folder = QFileInfo(s.target).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
        stage(s, f.bytes, !batch);
    }
    if (batch)
        syncStagedBatch(staged);
    for (qsizetype i = 0; i < files.size(); ++i) {
        StagedFile& s = staged[i];
        NewFileWritten& r = results[i];
        if (s.temporary.isEmpty()) {
            r.error = s.error;
            continue;
        }
        // The first free name takes the complete file; a name taken meanwhile by another
        // writer is skipped like one that was taken before.
        for (int attempt = 1;; ++attempt) {
            const QString path = attempt == 1 ? s.target : files.at(i).pathFor(attempt);
            if (path.isEmpty())
                break;
            const QFileInfo info(path);
            if (info.exists() || info.isSymLink())
                continue;
            const int error = publishWithoutReplacing(s.temporary, path);
            if (error == 0) {
                r.path = path;
                break;
            }
            if (error != EEXIST) {
                r.error = publishErrorMessage(path, error);
                break;
            }
        }
        if (r.path.isEmpty())
            QFile::remove(s.temporary);
    }
    for (const QString& folder : folders)
        syncFolder(folder, nullptr);
    return results;
}

NewFileResult renameWithoutReplacing(const QString& from, const QString& to)
{
    const int error = publishWithoutReplacing(from, to);
    if (error == 0)
        return NewFileResult{true, false, QString()};
    if (error == EEXIST)
        return NewFileResult{false, true, QString()};
    return NewFileResult{false, false, publishErrorMessage(to, error)};
}

QDateTime folderClockNow(const QString& folder)
{
    QFile probe;
    if (!createTemporaryBeside(QDir(folder).filePath(QStringLiteral("probe")), probe))
        return {};
    // A byte written and the file closed: the file system stamps the write with its own time.
    const bool written = probe.write("0", 1) == 1;
    probe.close();
    const QDateTime stamped = written ? QFileInfo(probe.fileName()).lastModified() : QDateTime();
    probe.remove();
    return stamped;
}

NewFileResult writeNewFileAtomically(const QString& path, const QByteArray& bytes)
{
    const NewFileWritten written =
        writeNewFilesAtomically({NewFileToWrite{[path](int attempt) { return attempt == 1 ? path : QString(); }, bytes}})
            .constFirst();
    return NewFileResult{written.ok(), !written.ok() && written.error.isEmpty(), written.error};
}

namespace {

// Writes a file that must not exist yet, every byte checked; a file left incomplete is
// removed. Returns the message for target, or an empty text. Many files are written this way
// in one go (a new folder of them), so on POSIX it stays with the plain calls.
QString writeNewFile(const QString& path, const QString& target, const QByteArray& bytes)
{
#if defined(Q_OS_UNIX)
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return cannotWriteMessage(target, systemError(errno));
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (error == 0)
        startWriteBack(fd);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return {};
    ::unlink(name.constData());
    return diskFullMessage(target, systemError(error));
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return cannotWriteMessage(target, file.errorString());
    const QString why = writeChecked(file, bytes, false);
    if (!why.isEmpty())
        QFile::remove(file.fileName());
    return why.isEmpty() ? QString() : diskFullMessage(target, why);
#endif
}

} // namespace

NewFolderResult createFolderWithFiles(const QString& folder, const QList<FileToWrite>& files)
{
    NewFolderResult result;
    const QFileInfo info(folder);
    if (info.exists() || info.isSymLink()) {
        result.error = cannotWriteMessage(folder, QStringLiteral("すでにあります"));
        return result;
    }
    // The files are made in a hidden folder beside the new one, which takes its name only
    // once they are all on disk.
    const QString parent = info.absolutePath();
    QString staging;
    for (int attempt = 0; attempt < 16 && staging.isEmpty(); ++attempt) {
        const QString candidate = temporaryPathIn(parent);
        if (QDir().mkdir(candidate))
            staging = candidate;
        else if (!QFileInfo::exists(candidate))
            break;
    }
    if (staging.isEmpty()) {
        result.error = cannotWriteMessage(folder, QString());
        return result;
    }
    result.fileErrors.reserve(files.size());
    for (const FileToWrite& f : files)
        result.fileErrors.append(writeNewFile(staging + QLatin1Char('/') + f.path, folder + QLatin1Char('/') + f.path,
                                              f.bytes));
    // Every file written, then the hidden folder's names, are on disk before it takes its name.
    int error = 0;
    for (qsizetype i = 0; i < files.size() && error == 0; ++i)
        if (result.fileErrors.at(i).isEmpty())
            syncFileAt(staging + QLatin1Char('/') + files.at(i).path, &error);
    std::error_code ec;
    if (error != 0 || !syncFolder(staging, &error)) {
        result.error = diskFullMessage(folder, systemError(error));
    } else {
        std::filesystem::rename(std::filesystem::path(staging.toStdU16String()),
                                std::filesystem::path(info.absoluteFilePath().toStdU16String()), ec);
        if (ec)
            result.error = cannotWriteMessage(folder, systemError(ec.value()));
    }
    if (!result.error.isEmpty()) {
        QDir(staging).removeRecursively();
        return result;
    }
    syncFolder(parent, nullptr);
    return result;
}

namespace {

// Removes one temporary file of this PC's writes: a regular file (never a folder, a link or
// anything else), last changed before the limit, and not held by a write of another copy on
// this PC (the writer keeps an exclusive flock on it while it is open).
bool removeOwnTemporary(const QString& path, qint64 changedBefore)
{
#if defined(Q_OS_UNIX)
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_mtime) > changedBefore)
        return false;
    // O_NOFOLLOW and O_NONBLOCK: a name swapped for a link or a FIFO since the look is left alone.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    bool gone = false;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == st.st_ino &&
        opened.st_dev == st.st_dev) {
        // A file system without flock cannot say; the name, the PC and the age have spoken.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        gone = !held && ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return gone;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.lastModified().toSecsSinceEpoch() > changedBefore)
        return false;
    return QFile::remove(path);
#endif
}

} // namespace

int removeStaleTemporaries(const QString& folder, int minAgeSeconds)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const qint64 changedBefore = QDateTime::currentSecsSinceEpoch() - minAgeSeconds;
    // One listing of the names, unsorted; only those of this PC's own form are looked at closer.
    QStringList own;
#if defined(Q_OS_UNIX)
    // The system's own calls: the slip folder may hold a hundred thousand names, of which only
    // the few that start like a temporary file are turned into text.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    static constexpr char kHead[] = ".ksrapo-";
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kHead, sizeof kHead - 1) != 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (isOwnTemporaryName(name))
            own.append(joinPath(folder, name));
    }
    ::closedir(dir);
#else
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (isOwnTemporaryName(it.fileName()))
            own.append(it.filePath());
    }
#endif
    for (const QString& path : own)
        if (removeOwnTemporary(path, changedBefore))
            ++removed;
    return removed;
}

QString ownTemporaryFileName()
{
    return QFileInfo(temporaryPathIn(QStringLiteral("."))).fileName();
}

TextWriteResult writeCp932Lines(const QString& path, const QStringList& lines, const QStringList& fields)
{
    QByteArray bytes;
    TextWriteResult result = cp932FileBytes(lines, fields, bytes);
    if (!result.ok)
        return result;
    result.error = writeFileAtomically(path, bytes);
    result.ok = result.error.isEmpty();
    return result;
}

TextWriteResult cp932FileBytes(const QStringList& lines, const QStringList& fields, QByteArray& bytes)
{
    TextWriteResult result;
    bytes.clear();
    for (int i = 0; i < lines.size(); ++i) {
        bool ok = true;
        const QByteArray encoded = encodeCp932(lines.at(i), &ok);
        if (!ok) {
            result.line = i;
            result.character = firstUnencodableCp932(lines.at(i));
            if (i < fields.size())
                result.field = fields.at(i);
            result.error = QStringLiteral("保存できない文字「") + result.character +
                           QStringLiteral("」があります");
            return result;
        }
        // A line break inside a line (a message in a text export) is written as CR LF too,
        // so that every line of the file ends alike. Data files escape their line breaks
        // (valueLine), so this never splits one of their lines.
        QByteArray normalized = encoded;
        if (normalized.contains('\n') || normalized.contains('\r')) {
            normalized.replace("\r\n", "\n");
            normalized.replace('\r', '\n');
            normalized.replace("\n", "\r\n");
        }
        if (longestLineBytes(normalized) > kMaxTextLineBytes) {
            result.line = i;
            if (i < fields.size())
                result.field = fields.at(i);
            result.error = QStringLiteral("1行が長すぎるため保存できません（%1 バイトまで）").arg(kMaxTextLineBytes);
            return result;
        }
        bytes += normalized;
        bytes += "\r\n";
    }
    result.ok = true;
    return result;
}

// "「😀」(U+1F600)": the character and its code, since some characters cannot be seen.
QString describeCharacter(const QString& ch)
{
    QString codes;
    for (const uint cp : ch.toUcs4())
        codes += (codes.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("U+") +
                 QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("「") + ch + QStringLiteral("」(") + codes + QLatin1Char(')');
}

} // namespace ksrapo
