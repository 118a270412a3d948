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
// through the atomic writer's new-file form, which never replaces an existing lock (a rename
// that never replaces, a hard link, or on a share without hard links an exclusive create); a
// folder that offers none of these, or that cannot take the file at all, gives Unavailable
// and nothing may be written: the program never writes without the lock. Giving it back
// removes it. Nothing else is kept open, so a lock never outlives its copy except when that
// copy dies holding it: such a lock is taken over when it is older than 30 seconds and names
// a process of this host that is gone, or when it is older than 2 minutes whoever holds it
// (a lock that cannot be read or holds no holder, such as one being written or damaged,
// counts as held for those 2 minutes). The lock is held for milliseconds, never while a
// question is on screen.
//
// Clocks: the PCs sharing a data root need not agree on the time. The age of a lock of
// another PC is measured in the share's own clock (its modification time against that of a
// file written there just now), never against the time written into it; only a lock of this
// PC is measured by the time it wrote. A lock stamped in the share's future has no age that
// can be known: it is stamped with the share's present, so that it is taken over 2 minutes
// later if nobody gives it back.
//
// A copy that finds the lock taken waits up to 5 seconds and then gives up (message() is the
// message for the user, naming the holder). While it waits, the wait indicator (set once by a
// window: the busy cursor) is on. Not to be confused with ksrapo.lock, the single-instance
// lock of one user's data folder.
#include <QElapsedTimer>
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

    // The beginning of the message when the lock stayed taken for the whole wait.
    static QString busyText();

    // Takes the lock of the folder's data root, waiting up to waitMs.
    DataRootLock(const QString& guardedFolder, int waitMs = kDefaultWaitMs);
    ~DataRootLock();
    DataRootLock(const DataRootLock&) = delete;
    DataRootLock& operator=(const DataRootLock&) = delete;

    enum class Status {
        Held,         // this copy holds the lock until release() or destruction
        Busy,         // another copy held it for the whole wait; nothing may be written
        Unavailable,  // the lock file cannot be made at all (a folder that cannot be written
                      // or does not exist, a share without any way to create a file only when
                      // its name is free): nothing may be written either
    };
    Status status() const { return m_status; }
    bool busy() const { return m_status == Status::Busy; }
    bool held() const { return m_held; }
    QString error() const { return m_error; }  // why Unavailable
    // For the user when the lock was not taken: busyText() with the holder (its PC and since
    // when) and what becomes of a lock of a stopped PC; or why no lock can be made here.
    QString message() const;
    void release();

    // Shown while a copy waits for the lock: called with true when the wait begins and false
    // when it ends. The window sets the busy cursor here; null (the default) shows nothing.
    static void setWaitIndicator(std::function<void(bool waiting)> indicator);

    static constexpr int kDefaultWaitMs = 5000;
    static constexpr qint64 kDeadOwnerMs = 30 * 1000;
    static constexpr qint64 kAbandonedMs = 2 * 60 * 1000;
    // A lock stamped this far in the future of the clock that measures it has no known age
    // (closer than this it counts as just taken: clocks are read a moment apart).
    static constexpr qint64 kFutureToleranceMs = 10 * 1000;

    // What a lock file says about its holder.
    struct Owner {
        QString host;
        qint64 pid = 0;
        qint64 msecs = 0;  // when it was taken, milliseconds since the epoch (the holder's clock)
    };
    static std::optional<Owner> parseOwner(const QByteArray& content);
    static QByteArray ownerContent(const Owner& owner);
    // The age of a lock: for a holder of this host the time it wrote against nowMsecs (this
    // PC's clock), unless that lies in the future; else shareAgeMs, its age in the share's
    // clock (unknown: nullopt).
    static std::optional<qint64> ageOf(const std::optional<Owner>& owner, std::optional<qint64> shareAgeMs,
                                       qint64 nowMsecs);
    // Whether a lock of that holder (nullopt: unreadable or damaged) and age may be taken over.
    static bool mayTakeOver(const std::optional<Owner>& owner, std::optional<qint64> ageMs);

    // Called during a take-over once a lock was judged abandoned, before it is moved aside:
    // the tests let another copy take the lock in that moment. Null by default.
    static void setTakeOverHook(std::function<void()> hook);

private:
    struct Seen;
    bool tryCreate();
    bool takeOverIfAbandoned();
    std::optional<qint64> shareAgeOf(const Seen& seen);

    QString m_path;
    QByteArray m_content;
    Status m_status = Status::Busy;
    bool m_held = false;
    QString m_error;
    // The share's clock, read once per wait: its time when m_sinceShareClock started
    // (nullopt: not read yet; 0: cannot be read).
    std::optional<qint64> m_shareClockMsecs;
    QElapsedTimer m_sinceShareClock;
    // The last holder seen while waiting, for the message.
    QString m_holderHost;
    qint64 m_holderSinceMsecs = 0;  // this PC's clock; 0 when unknown
};

} // namespace ksrapo
