#pragma once
// Helpers shared by the tests: a sandbox of folders that every KSRAPO_ variable
// points into, and small file utilities.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace ksrapo::test {

// Points KSRAPO_PROGRAM_FOLDER, KSRAPO_APPDATA, KSRAPO_DRIVE_ROOT and KSRAPO_DESKTOP into
// a fresh temporary folder for the lifetime of the object and restores them afterwards.
class Sandbox {
public:
    explicit Sandbox(const QString& programFolderName = QStringLiteral("ksrapo28"));
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString root() const { return m_dir.path(); }
    QString programFolder() const { return m_program; }
    QString appData() const { return m_appData; }
    QString driveRoot() const { return m_drive; }
    QString desktop() const { return m_desktop; }
    // The data folder the program derives: appData/<last component of the program folder>.
    QString dataFolder() const;

private:
    QTemporaryDir m_dir;
    QString m_program, m_appData, m_drive, m_desktop;
    QByteArray m_saved[4];
    bool m_had[4] = {};
};

// A small file system of its own (a tmpfs), mounted for the lifetime of the object, on which
// a test can run out of space for real. Mounting needs root; without it (or when the system
// refuses) mounted() is false and why() says so, for GTEST_SKIP.
class SmallFileSystem {
public:
    explicit SmallFileSystem(int kibibytes = 512);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    // Takes every free byte with a filler file, so that the next write fails for lack of space.
    bool fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// Every file this process writes is limited to a few bytes while the object lives (the
// process's file-size limit, with its signal ignored), so that a write fails the way a full
// disk makes it fail, on any machine and without root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    bool m_active = false;
    unsigned long long m_saved = 0;
    void (*m_savedHandler)(int) = nullptr;
};

// Makes a FIFO (a named pipe) at path, as a damaged or hostile exchange file might be.
bool makeFifo(const QString& path);
// Runs work on a thread of its own and waits up to ms for it. A reader that hangs in opening
// one of the FIFOs is released (the FIFO opened for writing, so that it reads an end) before
// the answer false; true when the work ended in time.
bool finishesWithin(const std::function<void()>& work, const QStringList& fifos, int ms = 5000);

QByteArray readAll(const QString& path);
// The bytes of a file the program writes: each line in code page 932 followed by CR LF.
QByteArray cp932File(const QStringList& lines);
bool writeAll(const QString& path, const QByteArray& bytes);
// Every name in a folder, hidden ones included, sorted.
QStringList namesIn(const QString& folder);
// Sets the modification time of path (not following a link) to secondsAgo before now.
bool ageBy(const QString& path, qint64 secondsAgo);
QString testData(const QString& name);

} // namespace ksrapo::test
