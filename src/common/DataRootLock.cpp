#include "common/DataRootLock.h"

#include "common/Folders.h"
#include "common/TextFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ksrapo {

namespace {

std::function<void(bool)>& waitIndicator()
{
    static std::function<void(bool)> indicator;
    return indicator;
}

QString hostName()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

qint64 processId()
{
    return QCoreApplication::applicationPid();
}

bool processGone(qint64 pid)
{
#if defined(Q_OS_UNIX)
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// The content of a lock file; anything but a regular file (a folder, a FIFO that would wait
// for a writer) counts as unreadable.
QByteArray readSmall(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && f.open(QIODevice::ReadOnly);
    return *ok ? f.read(1024) : QByteArray();
}

std::function<void()>& takeOverHook()
{
    static std::function<void()> hook;
    return hook;
}

constexpr int kPollMs = 15;

} // namespace

QString DataRootLock::fileName()
{
    return QStringLiteral("ksrapo-data.lock");
}

QString DataRootLock::pathFor(const QString& guardedFolder)
{
    return joinPath(QFileInfo(QDir::cleanPath(guardedFolder)).absolutePath(), fileName());
}

QString DataRootLock::busyText()
{
    return QStringLiteral("他のパソコンが保存中です。しばらくしてからもう一度お試しください");
}

void DataRootLock::setWaitIndicator(std::function<void(bool)> indicator)
{
    waitIndicator() = std::move(indicator);
}

std::optional<DataRootLock::Owner> DataRootLock::parseOwner(const QByteArray& content)
{
    Owner owner;
    bool havePid = false, haveTime = false;
    for (const QByteArray& line : content.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "host")
            owner.host = QString::fromUtf8(value);
        else if (key == "pid")
            owner.pid = value.toLongLong(&havePid);
        else if (key == "time")
            owner.msecs = value.toLongLong(&haveTime);
    }
    if (!havePid || !haveTime)
        return std::nullopt;
    return owner;
}

QByteArray DataRootLock::ownerContent(const Owner& owner)
{
    // The readable time is for a person who finds the file; the program reads "time".
    return "host=" + owner.host.toUtf8() + "\npid=" + QByteArray::number(owner.pid) +
           "\ntime=" + QByteArray::number(owner.msecs) + "\ntaken=" +
           QDateTime::fromMSecsSinceEpoch(owner.msecs).toString(Qt::ISODateWithMs).toUtf8() + '\n';
}

std::optional<qint64> DataRootLock::ageOf(const std::optional<Owner>& owner, std::optional<qint64> shareAgeMs,
                                          qint64 nowMsecs)
{
    // A time written by this PC is in this PC's clock; one from the future is no time at all.
    if (owner && owner->host == hostName() && owner->msecs > 0 && owner->msecs <= nowMsecs + kFutureToleranceMs)
        return qMax<qint64>(0, nowMsecs - owner->msecs);
    return shareAgeMs;
}

bool DataRootLock::mayTakeOver(const std::optional<Owner>& owner, std::optional<qint64> ageMs)
{
    if (!ageMs)
        return false;
    if (*ageMs > kAbandonedMs)
        return true;
    return owner && *ageMs > kDeadOwnerMs && owner->host == hostName() && processGone(owner->pid);
}

void DataRootLock::setTakeOverHook(std::function<void()> hook)
{
    takeOverHook() = std::move(hook);
}

// A lock file as one look found it.
struct DataRootLock::Seen {
    bool exists = false;
    bool readable = false;
    QByteArray content;
    qint64 size = -1;
    qint64 modifiedMsecs = 0;  // the share's clock; 0 when unknown

    static Seen of(const QString& path)
    {
        Seen seen;
        const QFileInfo info(path);
        seen.exists = info.exists() || info.isSymLink();
        if (!seen.exists)
            return seen;
        seen.size = info.size();
        const QDateTime modified = info.lastModified();
        seen.modifiedMsecs = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
        seen.content = readSmall(path, &seen.readable);
        return seen;
    }
    // The same file, as far as a look can tell: a file moved keeps its content, size and time.
    bool sameAs(const Seen& other) const
    {
        return exists && other.exists && readable == other.readable && content == other.content &&
               size == other.size && modifiedMsecs == other.modifiedMsecs;
    }
};

DataRootLock::DataRootLock(const QString& guardedFolder, int waitMs)
    : m_path(pathFor(guardedFolder))
{
    QElapsedTimer waited;
    waited.start();
    bool indicating = false;
    for (;;) {
        if (tryCreate() || m_status == Status::Unavailable)
            break;
        // A lock taken over (or given back) is tried again at once, even at the end of the
        // wait, but never for long past it.
        const bool tryAgain = takeOverIfAbandoned();
        const qint64 elapsed = waited.elapsed();
        if (tryAgain && elapsed < waitMs + kDefaultWaitMs)
            continue;
        if (elapsed >= waitMs) {
            m_status = Status::Busy;
            break;
        }
        if (!indicating && waitIndicator()) {
            indicating = true;
            waitIndicator()(true);
        }
        QThread::msleep(kPollMs);
    }
    if (indicating)
        waitIndicator()(false);
}

DataRootLock::~DataRootLock()
{
    release();
}

QString DataRootLock::message() const
{
    if (m_status == Status::Unavailable)
        return QStringLiteral("ロックファイル %1 を作れないため、保存できません（共有フォルダ: %2）。\n%3")
            .arg(fileName(), QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()), m_error);
    if (m_status != Status::Busy)
        return {};
    const QString holder = m_holderHost.isEmpty() ? QStringLiteral("不明") : m_holderHost;
    const QString since = m_holderSinceMsecs > 0
                              ? QDateTime::fromMSecsSinceEpoch(m_holderSinceMsecs).toString(QStringLiteral("M/d H:mm:ss"))
                              : QStringLiteral("不明");
    return busyText() + QStringLiteral("\n保存中のパソコン: %1（%2 から）\n"
                                       "止まったパソコンのロックは2分後に引き継がれます。"
                                       "どのパソコンも保存していないときは、%3 を削除してもかまいません。")
                            .arg(holder, since, QDir::toNativeSeparators(m_path));
}

bool DataRootLock::tryCreate()
{
    // The lock is a new file made whole by the atomic writer: it takes its name only when no
    // lock is there, so two copies can never both hold it.
    const QByteArray content = ownerContent(Owner{hostName(), processId(), QDateTime::currentMSecsSinceEpoch()});
    const NewFileResult made = writeNewFileAtomically(m_path, content);
    if (!made.ok) {
        const QFileInfo info(m_path);
        if (made.exists || (made.error.isEmpty() && (info.exists() || info.isSymLink()))) {
            m_status = Status::Busy;
            return false;
        }
        // A full disk, a folder that refuses files or a share that cannot create a file only
        // when its name is free: no lock can be made here, and nothing may be written.
        m_status = Status::Unavailable;
        m_error = made.error;
        return false;
    }
    m_content = content;
    m_status = Status::Held;
    m_held = true;
    return true;
}

std::optional<qint64> DataRootLock::shareAgeOf(const Seen& seen)
{
    if (!m_shareClockMsecs) {
        const QDateTime now = folderClockNow(QFileInfo(m_path).absolutePath());
        m_shareClockMsecs = now.isValid() ? now.toMSecsSinceEpoch() : 0;
        m_sinceShareClock.start();
    }
    if (*m_shareClockMsecs == 0 || seen.modifiedMsecs == 0)
        return std::nullopt;
    const qint64 shareNow = *m_shareClockMsecs + m_sinceShareClock.elapsed();
    const qint64 age = shareNow - seen.modifiedMsecs;
    if (age >= -kFutureToleranceMs)
        return qMax<qint64>(0, age);
#if defined(Q_OS_UNIX)
    // Stamped in the share's future (a clock set back, a time set by hand): its age cannot be
    // known, so it starts now, in the share's clock. A lock taken meanwhile is only made
    // younger by this, never older.
    const struct timespec stamp = {time_t(shareNow / 1000), long(shareNow % 1000) * 1000000L};
    const struct timespec times[2] = {stamp, stamp};
    ::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0);
#endif
    return std::nullopt;
}

bool DataRootLock::takeOverIfAbandoned()
{
    const Seen seen = Seen::of(m_path);
    if (!seen.exists)
        return true;  // given back meanwhile: try again at once
    const std::optional<Owner> owner = seen.readable ? parseOwner(seen.content) : std::nullopt;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::optional<qint64> age = ageOf(owner, shareAgeOf(seen), now);
    m_holderHost = owner ? owner->host : QString();
    m_holderSinceMsecs = age ? now - *age : 0;
    // A lock being written at this moment, damaged or unreadable has no owner: it counts as
    // held until it is older than kAbandonedMs.
    if (!mayTakeOver(owner, age))
        return false;
    if (takeOverHook())
        takeOverHook()();
    // Two copies may judge the same lock abandoned. Each moves it aside under a name of its
    // own; only the one that moved the abandoned lock itself removes it. One that moved a
    // fresh lock (taken meanwhile by the copy that won) puts it back without replacing.
    const QString aside = m_path + QLatin1Char('.') + hostName() + QLatin1Char('.') + QString::number(processId()) +
                          QStringLiteral(".stale");
    const QByteArray from = QFile::encodeName(m_path);
    if (std::rename(from.constData(), QFile::encodeName(aside).constData()) != 0)
        return !QFileInfo::exists(m_path);
    if (!Seen::of(aside).sameAs(seen)) {
        if (renameWithoutReplacing(aside, m_path).ok)
            return true;
        // Another lock was taken in the moment the moved one was away; the moved one's
        // holder then finds the name taken by another and gives nothing back.
    }
    QFile::remove(aside);
    return true;
}

void DataRootLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    // Only this copy's own lock is removed: one taken over after a long stall is another's.
    bool ok = false;
    if (readSmall(m_path, &ok) == m_content && ok)
        QFile::remove(m_path);
}

} // namespace ksrapo
