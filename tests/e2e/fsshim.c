// A file system as a network share can be, preloaded (LD_PRELOAD) into the built programs by
// the tests: shares without hard links, without the no-replace flag of rename or without
// exclusive creation, a slow sync, and a log of syncs and renames that shows whether a file
// was on disk before it took its name. Each behaviour is chosen by an environment variable:
//
//   KSRAPO_SHIM_LINK=EPERM|EOPNOTSUPP   link() and linkat() fail with that error
//   KSRAPO_SHIM_RENAMEAT2=EINVAL        renameat2() with RENAME_NOREPLACE fails with EINVAL
//   KSRAPO_SHIM_EXCL=EOPNOTSUPP|EINVAL  an exclusive create (O_CREAT|O_EXCL) of a file whose
//                                       name does not start with '.' fails with that error
//                                       (the writers' hidden temporary files are still made)
//   KSRAPO_SHIM_FSYNC_MS=N              fsync() and fdatasync() take N milliseconds longer
//   KSRAPO_SHIM_LOG=FILE                appends "fsync PATH" (a file), "fsync-folder PATH",
//                                       "syncfs" and, for every rename
//                                       or link of a regular file, "rename synced|unsynced
//                                       FROM TO": synced when the file was synced (fsync of
//                                       it, or syncfs) after its last change
//   KSRAPO_SHIM_READS=FILE              appends "open PATH" for every open for reading only,
//                                       "stat PATH" for every statx() and "list PATH" for
//                                       every opendir(): how often a folder is listed and a
//                                       file looked at or read
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

static int errorOf(const char* variable)
{
    const char* value = getenv(variable);
    if (!value || !*value)
        return 0;
    if (strcmp(value, "EPERM") == 0)
        return EPERM;
    if (strcmp(value, "EOPNOTSUPP") == 0)
        return EOPNOTSUPP;
    if (strcmp(value, "EINVAL") == 0)
        return EINVAL;
    if (strcmp(value, "ENOSYS") == 0)
        return ENOSYS;
    return EIO;
}

static void* next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

// ---- The log of syncs and renames ---------------------------------------------------------

// The files synced, with their modification time then: a file changed since is unsynced.
struct Synced {
    dev_t dev;
    ino_t ino;
    struct timespec mtime;
};
enum { kSyncedMax = 4096 };
static struct Synced g_synced[kSyncedMax];
static int g_syncedCount;
static struct timespec g_lastSyncfs;  // every file changed before this is on disk

static void appendLine(const char* variable, const char* format, va_list args)
{
    const char* path = getenv(variable);
    if (!path || !*path)
        return;
    char line[8192];
    const int n = vsnprintf(line, sizeof line - 1, format, args);
    if (n <= 0)
        return;
    const int length = n < (int)sizeof line - 2 ? n : (int)sizeof line - 2;
    line[length] = '\n';
    const int saved = errno;
    int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))next("open");
    const int fd = realOpen(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // One write of the whole line: lines of several processes never mix.
        if (write(fd, line, (size_t)length + 1) < 0) {
        }
        close(fd);
    }
    errno = saved;
}

static void logLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    appendLine("KSRAPO_SHIM_LOG", format, args);
    va_end(args);
}

static void readsLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    appendLine("KSRAPO_SHIM_READS", format, args);
    va_end(args);
}

static int before(const struct timespec* a, const struct timespec* b)
{
    return a->tv_sec < b->tv_sec || (a->tv_sec == b->tv_sec && a->tv_nsec <= b->tv_nsec);
}

static void noteSynced(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return;
    char self[64], path[4096];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(self, path, sizeof path - 1);
    path[n > 0 ? n : 0] = 0;
    if (S_ISDIR(st.st_mode))
        logLine("fsync-folder %s", path);
    if (!S_ISREG(st.st_mode))
        return;
    logLine("fsync %s", path);
    for (int i = 0; i < g_syncedCount; ++i) {
        if (g_synced[i].dev == st.st_dev && g_synced[i].ino == st.st_ino) {
            g_synced[i].mtime = st.st_mtim;
            return;
        }
    }
    if (g_syncedCount < kSyncedMax)
        g_synced[g_syncedCount++] = (struct Synced){st.st_dev, st.st_ino, st.st_mtim};
}

static void noteRename(const char* from, const char* to)
{
    struct stat st;
    if (lstat(from, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    int synced = before(&st.st_mtim, &g_lastSyncfs);
    for (int i = 0; !synced && i < g_syncedCount; ++i)
        synced = g_synced[i].dev == st.st_dev && g_synced[i].ino == st.st_ino &&
                 g_synced[i].mtime.tv_sec == st.st_mtim.tv_sec && g_synced[i].mtime.tv_nsec == st.st_mtim.tv_nsec;
    logLine("rename %s %s %s", synced ? "synced" : "unsynced", from, to);
}

static void slowSync(void)
{
    const char* value = getenv("KSRAPO_SHIM_FSYNC_MS");
    const long ms = value ? atol(value) : 0;
    if (ms > 0) {
        struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&wait, NULL);
    }
}

// ---- Syncs ------------------------------------------------------------------------------

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))next("fsync");
    slowSync();
    const int rc = real(fd);
    if (rc == 0)
        noteSynced(fd);
    return rc;
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))next("fdatasync");
    slowSync();
    const int rc = real(fd);
    if (rc == 0)
        noteSynced(fd);
    return rc;
}

int syncfs(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))next("syncfs");
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    slowSync();
    const int rc = real(fd);
    if (rc == 0) {
        g_lastSyncfs = now;
        logLine("syncfs");
    }
    return rc;
}

// ---- Renames and links ------------------------------------------------------------------

int rename(const char* from, const char* to)
{
    static int (*real)(const char*, const char*);
    if (!real)
        real = (int (*)(const char*, const char*))next("rename");
    noteRename(from, to);
    return real(from, to);
}

int renameat(int fromFd, const char* from, int toFd, const char* to)
{
    static int (*real)(int, const char*, int, const char*);
    if (!real)
        real = (int (*)(int, const char*, int, const char*))next("renameat");
    if (fromFd == AT_FDCWD)
        noteRename(from, to);
    return real(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags)
{
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, unsigned int))next("renameat2");
    const int refused = errorOf("KSRAPO_SHIM_RENAMEAT2");
    if (refused && (flags & RENAME_NOREPLACE)) {
        errno = refused;
        return -1;
    }
    if (fromFd == AT_FDCWD)
        noteRename(from, to);
    return real(fromFd, from, toFd, to, flags);
}

int link(const char* from, const char* to)
{
    static int (*real)(const char*, const char*);
    if (!real)
        real = (int (*)(const char*, const char*))next("link");
    const int refused = errorOf("KSRAPO_SHIM_LINK");
    if (refused) {
        errno = refused;
        return -1;
    }
    noteRename(from, to);
    return real(from, to);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags)
{
    static int (*real)(int, const char*, int, const char*, int);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, int))next("linkat");
    const int refused = errorOf("KSRAPO_SHIM_LINK");
    if (refused) {
        errno = refused;
        return -1;
    }
    if (fromFd == AT_FDCWD)
        noteRename(from, to);
    return real(fromFd, from, toFd, to, flags);
}

// ---- Exclusive creation -------------------------------------------------------------------

static int refusedExclusive(const char* path, int flags)
{
    if ((flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL))
        return 0;
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (name[0] == '.')
        return 0;
    return errorOf("KSRAPO_SHIM_EXCL");
}

#define KSRAPO_OPEN(name, ...)                                                                  \
    {                                                                                           \
        static int (*real)(__VA_ARGS__);                                                        \
        if (!real)                                                                              \
            real = (int (*)(__VA_ARGS__))next(name);                                            \
        mode_t mode = 0;                                                                        \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                            \
            va_list args;                                                                       \
            va_start(args, flags);                                                              \
            mode = (mode_t)va_arg(args, int);                                                   \
            va_end(args);                                                                       \
        }                                                                                       \
        if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_DIRECTORY))                          \
            readsLine("open %s", path);                                                         \
        const int refused = refusedExclusive(path, flags);                                      \
        if (refused) {                                                                          \
            errno = refused;                                                                    \
            return -1;                                                                          \
        }                                                                                       \
        return KSRAPO_CALL;                                                                     \
    }

#define KSRAPO_CALL real(path, flags, mode)
int open(const char* path, int flags, ...) KSRAPO_OPEN("open", const char*, int, ...)
int open64(const char* path, int flags, ...) KSRAPO_OPEN("open64", const char*, int, ...)
#undef KSRAPO_CALL
#define KSRAPO_CALL real(dirFd, path, flags, mode)
int openat(int dirFd, const char* path, int flags, ...) KSRAPO_OPEN("openat", int, const char*, int, ...)
int openat64(int dirFd, const char* path, int flags, ...) KSRAPO_OPEN("openat64", int, const char*, int, ...)
#undef KSRAPO_CALL

// ---- Looks at files and folders -----------------------------------------------------------

DIR* opendir(const char* path)
{
    static DIR* (*real)(const char*);
    if (!real)
        real = (DIR * (*)(const char*)) next("opendir");
    readsLine("list %s", path);
    return real(path);
}

int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    static int (*real)(int, const char*, int, unsigned int, struct statx*);
    if (!real)
        real = (int (*)(int, const char*, int, unsigned int, struct statx*))next("statx");
    if (*path)
        readsLine("stat %s", path);
    return real(dirFd, path, flags, mask, buffer);
}
