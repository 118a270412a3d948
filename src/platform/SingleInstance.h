#pragma once
// One running copy per user and data folder. The first copy holds a lock file in the data
// folder and listens on its window's local channel; a second copy finds the channel
// answering (or the lock taken), asks the running copy to show its window, and ends before it
// touches anything else.
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace ksrapo {

class SingleInstance {
public:
    // dataFolder holds the lock file; caption names the local channel.
    SingleInstance(const QString& dataFolder, const QString& caption);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other copy is running: this copy then holds the lock and listens until
    // it is destroyed. False when another copy answers on the channel or holds the lock.
    // A lock or a socket left behind by a copy that died is taken over. When the data
    // folder cannot be written the lock is skipped and the channel alone decides.
    bool acquire();

    // Whether a copy with this caption is listening now (used by the second copy and tests).
    static bool isRunning(const QString& caption, int timeoutMs = 1000);

    // The text a second copy sends the running one before it ends: show, restore and raise
    // the main window. It holds no "_", so no companion text can be mistaken for it.
    static QString showWindowRequest();
    // Asks the copy listening on caption to bring its window forward and waits until it has
    // (up to timeoutMs). False when no copy answered.
    static bool askRunningCopyToShow(const QString& caption, int timeoutMs = 5000);

    // The file name of the lock in the data folder.
    static QString lockFileName();

    // The listening channel of this copy (null before a successful acquire or when listening
    // failed). Connections are closed at once unless a handler takes them over.
    QLocalServer* server() const { return m_server.get(); }
    void setConnectionHandler(std::function<void(QLocalSocket*)> handler);

private:
    void listen();
    bool takeOverStaleLock(QLockFile& lock);

    QString m_dataFolder;
    QString m_caption;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(QLocalSocket*)> m_handler;
};

} // namespace ksrapo
