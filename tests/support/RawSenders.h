#pragma once
// Many companions at once on a local channel: each message on a connection of its own, sent
// from a thread of its own without waiting for the answer (so that the receiver's event loop in
// this process, a question's included, takes them as they come); the answers are looked at
// afterwards.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ksrapo::test {

class RawSenders {
public:
    // socketPath: the channel's socket (localChannelName of the caption).
    explicit RawSenders(const QString& socketPath) : m_path(QFile::encodeName(socketPath)) {}
    ~RawSenders()
    {
        join();
        for (const int fd : m_fds)
            ::close(fd);
    }
    RawSenders(const RawSenders&) = delete;
    RawSenders& operator=(const RawSenders&) = delete;

    // Sends count messages (each with its NUL), a millisecond apart, on a thread of its own.
    void start(const QByteArray& message, int count)
    {
        m_thread = std::thread([this, message, count] {
            for (int i = 0; i < count; ++i) {
                if (!sendOne(message))
                    m_failed = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            m_done = true;
        });
    }
    bool done() const { return m_done; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool failed() const { return m_failed; }
    int sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_fds.size());
    }
    // How many were answered "handled", and how many closed without an answer.
    int answered() { return count(true); }
    int closedUnanswered() { return count(false); }

private:
    bool sendOne(const QByteArray& message)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(m_path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
        for (int attempt = 0; attempt < 5000; ++attempt) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return false;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                const QByteArray bytes = message + '\0';
                if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
                    ::close(fd);
                    return false;
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                m_fds.push_back(fd);
                return true;
            }
            ::close(fd);
            // The queue of the listening socket is full for a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    int count(bool handled)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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
    std::mutex m_mutex;
    std::vector<int> m_fds;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_failed{false};
};

} // namespace ksrapo::test
