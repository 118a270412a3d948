/*
 * Implements the shared test helpers. Sandbox saves the four KSRAPO_ variables, points them at
 * folders it makes under its own temporary folder, and puts each back or unsets it when destroyed.
 * SmallFileSystem and FileSizeLimit each change a system setting (a tmpfs mount, the file-size
 * limit) and undo it in their destructors. The rest are small file helpers, plus finishesWithin,
 * which runs work with a time limit.
 */
#include "TestSupport.h"

#include "common/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <cstring>
#include <cerrno>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ksrapo::test {

// The order here matches values[], m_saved and m_had by index.
static const char* const kVars[4] = {"KSRAPO_PROGRAM_FOLDER", "KSRAPO_APPDATA", "KSRAPO_DRIVE_ROOT",
                                     "KSRAPO_DESKTOP"};

Sandbox::Sandbox(const QString& programFolderName)
{
    const QString base = m_dir.path();
    m_program = base + QStringLiteral("/prog/") + programFolderName;
    m_appData = base + QStringLiteral("/appdata");
    // Only the drive root keeps a trailing slash.
    m_drive = base + QStringLiteral("/drive/");
    m_desktop = base + QStringLiteral("/desktop");
    for (const QString& p : {m_program, m_appData, m_drive, m_desktop})
        QDir().mkpath(p);
    const QString values[4] = {m_program, m_appData, m_drive, m_desktop};
    for (int i = 0; i < 4; ++i) {
        // m_had is kept apart from m_saved because qgetenv gives an empty array both for an unset
        // variable and for an empty one; the destructor unsets only the variables that were not
        // set before.
        m_had[i] = qEnvironmentVariableIsSet(kVars[i]);
        m_saved[i] = qgetenv(kVars[i]);
        qputenv(kVars[i], values[i].toUtf8());
    }
}

Sandbox::~Sandbox()
{
    for (int i = 0; i < 4; ++i) {
        if (m_had[i])
            qputenv(kVars[i], m_saved[i]);
        else
            qunsetenv(kVars[i]);
    }
}

QString Sandbox::dataFolder() const
{
    // For example, a program folder ending in prog/ksrapo28 gives appdata/ksrapo28.
    return m_appData + QLatin1Char('/') + QFileInfo(m_program).fileName();
}

QByteArray cp932File(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encodeCp932(line) + "\r\n";
    return bytes;
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool finishesWithin(const std::function<void()>& work, const QStringList& fifos, int ms)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // Polls every 10 ms, so with ms of 5000 it sleeps at most 500 times.
    for (int waited = 0; waited < ms && !done; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The answer is fixed here, so work that ends only after being released still counts as late.
    const bool inTime = done;
    // Release a reader that waits for a writer, as often as it takes (it may open again).
    while (!done) {
        for (const QString& fifo : fifos) {
            // A non-blocking open for writing fails at once when no reader waits, so it never
            // hangs; when a reader waits, it succeeds and the close gives that reader an end of
            // file.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached only once done is true, so the worker never outlives the locals it captures by
    // reference.
    worker.join();
    return inTime;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool ageBy(const QString& path, qint64 secondsAgo)
{
    // Both access and modification times get the same value; secondsAgo of 3600 means one hour
    // before now.
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - secondsAgo);
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString testData(const QString& name)
{
    return QStringLiteral(KSRAPO_TEST_DATA "/") + name;
}

SmallFileSystem::SmallFileSystem(int kibibytes)
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small file system needs root");
        return;
    }
    // kibibytes of 512 gives "size=512k".
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QStringLiteral("mount tmpfs failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    QFile filler(m_dir.filePath(QStringLiteral("filler")));
    // Unbuffered so that each write goes straight to the file system and a short write shows at
    // once.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // What is left is smaller than a block: take it byte by byte.
    while (filler.write("f", 1) == 1) {
    }
    return true;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_saved = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit stays as read.
    limit.rlim_cur = rlim_t(bytes);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The current limits are read first so that only the soft limit is put back.
    limit.rlim_cur = rlim_t(m_saved);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_savedHandler);
}

} // namespace ksrapo::test
