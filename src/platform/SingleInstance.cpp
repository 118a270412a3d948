#include "SingleInstance.h"

#include "ChannelName.h"
#include "CompanionChannel.h"
#include "common/Folders.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace ksrapo {

SingleInstance::SingleInstance(const QString& dataFolder, const QString& caption)
    : m_dataFolder(dataFolder), m_caption(caption)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::showWindowRequest()
{
    return QStringLiteral("ksrapo-show-window");
}

bool SingleInstance::askRunningCopyToShow(const QString& caption, int timeoutMs)
{
    return CompanionChannel::send(caption, showWindowRequest(), timeoutMs) == CompanionSend::Handled;
}

QString SingleInstance::lockFileName()
{
    return QStringLiteral("ksrapo.lock");
}

bool SingleInstance::isRunning(const QString& caption, int timeoutMs)
{
    return channelAnswers(caption, timeoutMs);
}

bool SingleInstance::takeOverStaleLock(QLockFile& lock)
{
    // A lock that no running copy holds: its copy died (a power cut between creating and
    // writing it leaves it empty), or the process it names is now another program. A running
    // copy keeps its lock file locked by the system, so that removing it fails, and answers
    // on the channel within moments of taking it; a copy starting at this very moment gets
    // those moments.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && channelAnswers(m_caption, 300))
            return false;
        if (lock.removeStaleLockFile() && lock.tryLock(0))
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool SingleInstance::acquire()
{
    if (m_lock || m_server)
        return true;  // already the running copy
    if (isRunning(m_caption))
        return false;

    // The lock closes the gap between two copies started at the same moment: both may miss
    // each other's channel, only one gets the lock.
    if (QDir().mkpath(m_dataFolder)) {
        auto lock = std::make_unique<QLockFile>(joinPath(m_dataFolder, lockFileName()));
        // A running copy's lock never grows stale by age; a dead copy's lock is recognised
        // by its process id and removed by tryLock.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0) || (lock->error() == QLockFile::LockFailedError && takeOverStaleLock(*lock))) {
            m_lock = std::move(lock);
        } else if (lock->error() == QLockFile::LockFailedError) {
            return false;
        }
        // Permission or other errors: a data folder we cannot write; run without the lock.
    }
    listen();
    return true;
}

void SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    if (!listenOnChannel(*m_server, m_caption)) {
        m_server.reset();
        return;
    }
    keepListening(*m_server, m_caption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (m_handler) {
                m_handler(socket);
            } else {
                socket->abort();
                socket->deleteLater();
            }
        }
    });
}

void SingleInstance::setConnectionHandler(std::function<void(QLocalSocket*)> handler)
{
    m_handler = std::move(handler);
}

} // namespace ksrapo
