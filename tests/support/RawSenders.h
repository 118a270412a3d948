#pragma once
// Many companions at once on a local channel: each message on a connection of its own, sent
// without waiting for the answer, which is looked at afterwards.
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace ksrapo::test {

class RawSenders {
public:
    // socketPath: the channel's socket (localChannelName of the caption).
    explicit RawSenders(const QString& socketPath) : m_path(QFile::encodeName(socketPath)) {}
    ~RawSenders()
    {
        for (const int fd : m_fds)
            ::close(fd);
    }
    RawSenders(const RawSenders&) = delete;
    RawSenders& operator=(const RawSenders&) = delete;

    // Connects and writes the message with its NUL; events are handled while the listening
    // socket's queue is full and once the message is written, so that the receiver in this
    // process takes each connection as it comes.
    bool send(const QByteArray& message)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(m_path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
        for (int attempt = 0; attempt < 2000; ++attempt) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return false;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                const QByteArray bytes = message + '\0';
                const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
                if (!written) {
                    ::close(fd);
                    return false;
                }
                m_fds.push_back(fd);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return true;
            }
            ::close(fd);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }
    int sent() const { return int(m_fds.size()); }
    // How many were answered "handled", and how many closed without an answer.
    int answered() const { return count(true); }
    int closedUnanswered() const { return count(false); }

private:
    int count(bool handled) const
    {
        int n = 0;
        for (const int fd : m_fds) {
            char byte = 0;
            const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            if (handled ? got == 1 && byte == '\x06' : got == 0)
                ++n;
        }
        return n;
    }
    QByteArray m_path;
    std::vector<int> m_fds;
};

} // namespace ksrapo::test
