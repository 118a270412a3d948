#pragma once
// Another process that holds an exclusive flock on a file while the object lives, as a copy
// of the program holds its temporary file while it writes it.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ksrapo::test {

class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        // flock holds the lock itself (-o: the command does not inherit it) until cat ends,
        // which is when its standard input is closed.
        m_process.start(QStringLiteral("flock"), {QStringLiteral("-x"), QStringLiteral("-o"), path, QStringLiteral("cat")});
        if (!m_process.waitForStarted(5000))
            return;
        // Held once a lock of this process's own cannot be had.
        for (int i = 0; i < 500 && !m_holding; ++i) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                m_holding = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                ::close(fd);
            }
            if (!m_holding)
                QThread::msleep(10);
        }
    }
    ~LockHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool holding() const { return m_holding; }

private:
    QProcess m_process;
    bool m_holding = false;
};

} // namespace ksrapo::test
