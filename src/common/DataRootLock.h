#pragma once
// The lock of a shared data root.
//
// Offices point kspath.txt of two or three PCs at one shared folder, so that they all keep
// their slips and products in one data root. The steps that must not interleave between two
// copies of the program (the existence check, the write and the rename of a slip save; the
// product register's check, a registration and a CSV import) run while this lock is held.
//
// The lock is the file ksrapo-data.lock in the data root's ラポタ_Data folder, beside the
// folders it guards. Taking it writes a new file holding the host, the process and the time
// through the atomic writer's new-file form: the whole file is written beside it and then
// linked to the name, which never replaces an existing lock (the file systems and network
// shares decide that atomically); giving it back removes it. Nothing else is kept open, so a lock never outlives its
// copy except when that copy dies holding it: such a lock is taken over when it is older than
// 30 seconds and names a process of this host that is gone, or when it is older than 2
// minutes whoever holds it. The lock is held for milliseconds, never while a question is on
// screen.
//
// A copy that finds the lock taken waits up to 5 seconds and then gives up (busyText() is the
// message for the user). While it waits, the wait indicator (set once by a window: the busy
// cursor) is on. Not to be confused with ksrapo.lock, the single-instance lock of one user's
// data folder.
#include <QString>
#include <functional>
#include <optional>

namespace ksrapo {

class DataRootLock {
public:
    // The lock's file name and its path for a folder of ラポタ_Data (the slip-files folder or
    // the register folder): the lock lies beside that folder.
    static QString fileName();
    static QString pathFor(const QString& guardedFolder);

    // The message when the lock stayed taken for the whole wait.
    static QString busyText();

    // Takes the lock of the folder's data root, waiting up to waitMs.
    DataRootLock(const QString& guardedFolder, int waitMs = kDefaultWaitMs);
    ~DataRootLock();
    DataRootLock(const DataRootLock&) = delete;
    DataRootLock& operator=(const DataRootLock&) = delete;

    enum class Status {
        Held,         // this copy holds the lock until release() or destruction
        Busy,         // another copy held it for the whole wait; nothing may be written
        Unavailable,  // the lock file cannot be made at all (a folder that cannot be
                      // written or does not exist): no other copy can hold it either, the
                      // step goes ahead and meets the folder's own refusal, if any
    };
    Status status() const { return m_status; }
    bool busy() const { return m_status == Status::Busy; }
    bool held() const { return m_held; }
    QString error() const { return m_error; }  // why Unavailable
    void release();

    // Shown while a copy waits for the lock: called with true when the wait begins and false
    // when it ends. The window sets the busy cursor here; null (the default) shows nothing.
    static void setWaitIndicator(std::function<void(bool waiting)> indicator);

    static constexpr int kDefaultWaitMs = 5000;
    static constexpr qint64 kDeadOwnerMs = 30 * 1000;
    static constexpr qint64 kAbandonedMs = 2 * 60 * 1000;

    // What a lock file says about its holder.
    struct Owner {
        QString host;
        qint64 pid = 0;
        qint64 msecs = 0;  // when it was taken, milliseconds since the epoch
    };
    static std::optional<Owner> parseOwner(const QByteArray& content);
    static QByteArray ownerContent(const Owner& owner);
    // Whether a lock of that holder, found at nowMsecs, may be taken over.
    static bool mayTakeOver(const Owner& owner, qint64 nowMsecs);

private:
    bool tryCreate();
    bool takeOverIfAbandoned();

    QString m_path;
    QByteArray m_content;
    Status m_status = Status::Busy;
    bool m_held = false;
    QString m_error;
};

} // namespace ksrapo
