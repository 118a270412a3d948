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
#if defined(Q_OS_UNIX)
#include <signal.h>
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

QByteArray readSmall(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.read(1024) : QByteArray();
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

bool DataRootLock::mayTakeOver(const Owner& owner, qint64 nowMsecs)
{
    const qint64 age = nowMsecs - owner.msecs;
    if (age > kAbandonedMs)
        return true;
    return age > kDeadOwnerMs && owner.host == hostName() && processGone(owner.pid);
}

DataRootLock::DataRootLock(const QString& guardedFolder, int waitMs)
    : m_path(pathFor(guardedFolder))
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    bool indicating = false;
    for (;;) {
        if (tryCreate() || m_status == Status::Unavailable)
            break;
        if (takeOverIfAbandoned())
            continue;
        if (QDateTime::currentMSecsSinceEpoch() - start >= waitMs) {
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

bool DataRootLock::tryCreate()
{
    // The lock is a new file made whole by the atomic writer: it takes its name only when no
    // lock is there, so two copies can never both hold it, and no copy ever sees it half written.
    const QByteArray content = ownerContent(Owner{hostName(), processId(), QDateTime::currentMSecsSinceEpoch()});
    const NewFileResult made = writeNewFileAtomically(m_path, content);
    if (!made.ok) {
        const QFileInfo info(m_path);
        if (made.exists || info.exists() || info.isSymLink()) {
            m_status = Status::Busy;
            return false;
        }
        // A full disk or a folder that refuses files: no lock can be made here.
        m_status = Status::Unavailable;
        m_error = made.error;
        return false;
    }
    m_content = content;
    m_status = Status::Held;
    m_held = true;
    return true;
}

bool DataRootLock::takeOverIfAbandoned()
{
    bool ok = false;
    const QByteArray content = readSmall(m_path, &ok);
    if (!ok)
        return !QFileInfo::exists(m_path);  // given back meanwhile: try again at once
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::optional<Owner> owner = parseOwner(content);
    if (!owner) {
        // A lock being written at this moment, or damaged: judged by its age alone.
        const QDateTime modified = QFileInfo(m_path).lastModified();
        if (!modified.isValid() || now - modified.toMSecsSinceEpoch() <= kAbandonedMs)
            return false;
        owner = Owner{QString(), 0, modified.toMSecsSinceEpoch()};
    }
    if (!mayTakeOver(*owner, now))
        return false;
    // Two copies may judge the same lock abandoned. Each moves it aside under a name of its
    // own; only the one that moved the abandoned lock itself removes it. One that moved a
    // fresh lock (taken meanwhile by the copy that won) puts it back without replacing.
    const QString aside = m_path + QLatin1Char('.') + hostName() + QLatin1Char('.') + QString::number(processId()) +
                          QStringLiteral(".stale");
    if (!QFile::rename(m_path, aside))
        return !QFileInfo::exists(m_path);
    bool readAside = false;
    const QByteArray moved = readSmall(aside, &readAside);
    if (readAside && moved != content) {
#if defined(Q_OS_UNIX)
        // A hard link never replaces a lock taken in between.
        if (::link(QFile::encodeName(aside).constData(), QFile::encodeName(m_path).constData()) != 0
            && !QFileInfo::exists(m_path))
            QFile::rename(aside, m_path);
#else
        if (!QFileInfo::exists(m_path))
            QFile::rename(aside, m_path);
#endif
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
