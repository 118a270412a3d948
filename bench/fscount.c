// A counter of file-system calls, preloaded (LD_PRELOAD) into a built program by the benchmarks:
// how many times a process opens, looks at (stat), lists, renames, syncs and removes files, in
// all and below one folder. At the end of the process one line is appended to a log:
//
//   KSRAPO_FSCOUNT_LOG=FILE     the log; nothing is counted without it
//   KSRAPO_FSCOUNT_UNDER=DIR    the folder whose calls are counted apart (the slip files)
//
//   pid=N all: open=N stat=N listings=N entries=N rename=N fsync=N syncfs=N unlink=N mkdir=N
//         under: open=N stat=N listings=N entries=N rename=N fsync=N unlink=N
//
// listings are the folders opened for reading their names (opendir), entries the names read
// from them (readdir): a listing's cost grows with its entries, in system calls (getdents64, one
// per ~32 KiB of names) as in time. A call that fails counts as well.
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
#include <unistd.h>

// Indexes both counter arrays. kKinds is the number of kinds and sizes the arrays, and kNames must
// list the names in this same order for the log line.
enum Kind { kOpen, kStat, kListings, kEntries, kRename, kFsync, kSyncfs, kUnlink, kMkdir, kKinds };
static const char* const kNames[kKinds] = {"open", "stat", "listings", "entries", "rename",
                                            "fsync", "syncfs", "unlink", "mkdir"};
// g_all counts every call of a kind. g_under counts only those whose path lies at or below the
// KSRAPO_FSCOUNT_UNDER folder.
static long g_all[kKinds];
static long g_under[kKinds];

// Reads the variable on the first call and keeps it. An unset or empty value gives NULL, and then
// nothing is counted apart.
static const char* under(void)
{
    static const char* value;
    static int read;
    if (!read) {
        value = getenv("KSRAPO_FSCOUNT_UNDER");
        read = 1;
    }
    return value && *value ? value : NULL;
}

static int isUnder(const char* path)
{
    const char* folder = under();
    if (!folder || !path)
        return 0;
    const size_t n = strlen(folder);
    // The path must start with the folder and continue with either its end or '/'. With the folder
    // /tmp/s, "/tmp/s" and "/tmp/s/a" match but "/tmp/slips" does not. Paths relative to the
    // working folder or to a descriptor are compared as given, so they never match.
    return strncmp(path, folder, n) == 0 && (path[n] == 0 || path[n] == '/');
}

// Every wrapper goes through here. Renames and links count by their destination path, and syncs by
// the descriptor's path, which is looked up only when a folder is set. Relaxed atomic adds are
// enough because only the final totals are read.
static void count(enum Kind kind, const char* path)
{
    __atomic_add_fetch(&g_all[kind], 1, __ATOMIC_RELAXED);
    if (isUnder(path))
        __atomic_add_fetch(&g_under[kind], 1, __ATOMIC_RELAXED);
}

// The path of a descriptor, for the calls that take one (fsync, fdopendir).
static const char* pathOfFd(int fd, char* buffer, size_t size)
{
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // /proc/self/fd/N links to the path the descriptor refers to. One byte is kept free for the
    // terminator, because readlink writes none.
    const ssize_t n = readlink(self, buffer, size - 1);
    // On failure the buffer becomes an empty string, which matches no folder.
    buffer[n > 0 ? n : 0] = 0;
    return buffer;
}

// The folders listed below the folder apart: their entries count there too.
enum { kListedMax = 64 };
// Slots for the open listings that lie under the folder. A NULL slot is free.
static DIR* g_listedUnder[kListedMax];

static void noteListing(DIR* dir, const char* path)
{
    // Every listing counts, even a failed one whose dir is NULL. Only successful listings under
    // the folder take a slot. When all 64 slots are in use, the listing is not remembered, and its
    // entries then count only in g_all.
    count(kListings, path);
    if (!dir || !isUnder(path))
        return;
    for (int i = 0; i < kListedMax; ++i) {
        if (!g_listedUnder[i]) {
            g_listedUnder[i] = dir;
            return;
        }
    }
}

// Counts every entry in g_all. It counts in g_under only when the listing holds a slot, found by a
// linear scan.
static void noteEntry(DIR* dir)
{
    __atomic_add_fetch(&g_all[kEntries], 1, __ATOMIC_RELAXED);
    for (int i = 0; i < kListedMax; ++i)
        if (g_listedUnder[i] == dir) {
            __atomic_add_fetch(&g_under[kEntries], 1, __ATOMIC_RELAXED);
            return;
        }
}

static void forget(DIR* dir)
{
    // Clears the slot on closedir. Otherwise a later listing given the same address would be taken
    // for one under the folder.
    for (int i = 0; i < kListedMax; ++i)
        if (g_listedUnder[i] == dir)
            g_listedUnder[i] = NULL;
}

static void* next(const char* name)
{
    // RTLD_NEXT returns the next definition after this library in lookup order, normally the C
    // library's. The wrappers therefore reach the real call instead of themselves.
    return dlsym(RTLD_NEXT, name);
}

// Runs when the process ends normally. A process that ends through _exit or a signal writes no
// line.
__attribute__((destructor)) static void writeCounts(void)
{
    const char* log = getenv("KSRAPO_FSCOUNT_LOG");
    if (!log || !*log)
        return;
    char line[1024];
    // n is the running length of the line, and each later piece is written at line + n.
    int n = snprintf(line, sizeof line, "pid=%d all:", (int)getpid());
    for (int k = 0; k < kKinds; ++k)
        n += snprintf(line + n, sizeof line - (size_t)n, " %s=%ld", kNames[k], g_all[k]);
    n += snprintf(line + n, sizeof line - (size_t)n, " under:");
    for (int k = 0; k < kKinds; ++k)
        n += snprintf(line + n, sizeof line - (size_t)n, " %s=%ld", kNames[k], g_under[k]);
    n += snprintf(line + n, sizeof line - (size_t)n, "\n");
    // The log is opened through the real open, so writing it does not add to the counts.
    int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))next("open");
    // O_APPEND lets the processes that share one log each add their own line. O_CREAT makes the
    // log on first use, with mode 0644.
    const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // If the write fails, the line is dropped, and the descriptor is still closed.
        if (write(fd, line, (size_t)n) < 0) {
        }
        close(fd);
    }
}

// ---- Opening --------------------------------------------------------------------------------

#define FSCOUNT_OPEN(name, call, ...)                                                           \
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
        count(kOpen, path);                                                                     \
        return call;                                                                            \
    }

// mode is read from the variable arguments only for O_CREAT or O_TMPFILE and is passed as 0
// otherwise. O_TMPFILE is compared as a whole because its value includes the O_DIRECTORY bit. Each
// wrapper resolves its real function on first use and keeps it in a static.
int open(const char* path, int flags, ...) FSCOUNT_OPEN("open", real(path, flags, mode), const char*, int, ...)
int open64(const char* path, int flags, ...) FSCOUNT_OPEN("open64", real(path, flags, mode), const char*, int, ...)
int openat(int dirFd, const char* path, int flags, ...)
    FSCOUNT_OPEN("openat", real(dirFd, path, flags, mode), int, const char*, int, ...)
int openat64(int dirFd, const char* path, int flags, ...)
    FSCOUNT_OPEN("openat64", real(dirFd, path, flags, mode), int, const char*, int, ...)

// ---- Looking at files -----------------------------------------------------------------------

#define FSCOUNT_PATH_CALL(ret, name, kind, pathArg, params, args)                               \
    ret name params                                                                             \
    {                                                                                           \
        static ret(*real) params;                                                               \
        if (!real)                                                                              \
            real = (ret(*) params)next(#name);                                                  \
        count(kind, pathArg);                                                                   \
        return real args;                                                                       \
    }

FSCOUNT_PATH_CALL(int, stat, kStat, path, (const char* path, struct stat* st), (path, st))
FSCOUNT_PATH_CALL(int, stat64, kStat, path, (const char* path, struct stat64* st), (path, st))
FSCOUNT_PATH_CALL(int, lstat, kStat, path, (const char* path, struct stat* st), (path, st))
FSCOUNT_PATH_CALL(int, lstat64, kStat, path, (const char* path, struct stat64* st), (path, st))
FSCOUNT_PATH_CALL(int, fstatat, kStat, path, (int dirFd, const char* path, struct stat* st, int flags),
                  (dirFd, path, st, flags))
FSCOUNT_PATH_CALL(int, fstatat64, kStat, path, (int dirFd, const char* path, struct stat64* st, int flags),
                  (dirFd, path, st, flags))
FSCOUNT_PATH_CALL(int, statx, kStat, path,
                  (int dirFd, const char* path, int flags, unsigned int mask, struct statx* st),
                  (dirFd, path, flags, mask, st))
FSCOUNT_PATH_CALL(int, access, kStat, path, (const char* path, int mode), (path, mode))
FSCOUNT_PATH_CALL(int, faccessat, kStat, path, (int dirFd, const char* path, int mode, int flags),
                  (dirFd, path, mode, flags))

// ---- Listing ----------------------------------------------------------------------------------

DIR* opendir(const char* path)
{
    static DIR* (*real)(const char*);
    if (!real)
        real = (DIR * (*)(const char*)) next("opendir");
    // The real call comes first, so the DIR pointer is known when the listing is noted.
    DIR* dir = real(path);
    noteListing(dir, path);
    return dir;
}

DIR* fdopendir(int fd)
{
    static DIR* (*real)(int);
    if (!real)
        real = (DIR * (*)(int)) next("fdopendir");
    char buffer[4096];
    // The descriptor's path decides whether this listing and its entries count under the folder.
    const char* path = pathOfFd(fd, buffer, sizeof buffer);
    DIR* dir = real(fd);
    noteListing(dir, path);
    return dir;
}

struct dirent* readdir(DIR* dir)
{
    static struct dirent* (*real)(DIR*);
    if (!real)
        real = (struct dirent * (*)(DIR*)) next("readdir");
    struct dirent* entry = real(dir);
    // Only returned entries count. The NULL that ends a listing, or that signals an error, is not
    // an entry.
    if (entry)
        noteEntry(dir);
    return entry;
}

// Counted the same way as readdir, whichever of the two a program calls.
struct dirent64* readdir64(DIR* dir)
{
    static struct dirent64* (*real)(DIR*);
    if (!real)
        real = (struct dirent64 * (*)(DIR*)) next("readdir64");
    struct dirent64* entry = real(dir);
    if (entry)
        noteEntry(dir);
    return entry;
}

int closedir(DIR* dir)
{
    static int (*real)(DIR*);
    if (!real)
        real = (int (*)(DIR*))next("closedir");
    // The slot is freed before the real close, because once closed the same address can be handed
    // to another opendir.
    forget(dir);
    return real(dir);
}

// ---- Names given and taken --------------------------------------------------------------------

FSCOUNT_PATH_CALL(int, rename, kRename, to, (const char* from, const char* to), (from, to))
FSCOUNT_PATH_CALL(int, renameat, kRename, to, (int fromFd, const char* from, int toFd, const char* to),
                  (fromFd, from, toFd, to))
FSCOUNT_PATH_CALL(int, renameat2, kRename, to,
                  (int fromFd, const char* from, int toFd, const char* to, unsigned int flags),
                  (fromFd, from, toFd, to, flags))
FSCOUNT_PATH_CALL(int, link, kRename, to, (const char* from, const char* to), (from, to))
FSCOUNT_PATH_CALL(int, linkat, kRename, to, (int fromFd, const char* from, int toFd, const char* to, int flags),
                  (fromFd, from, toFd, to, flags))
FSCOUNT_PATH_CALL(int, unlink, kUnlink, path, (const char* path), (path))
FSCOUNT_PATH_CALL(int, unlinkat, kUnlink, path, (int dirFd, const char* path, int flags), (dirFd, path, flags))
FSCOUNT_PATH_CALL(int, mkdir, kMkdir, path, (const char* path, mode_t mode), (path, mode))

// ---- Syncs ----------------------------------------------------------------------------------

#define FSCOUNT_SYNC(name, kind)                                                                \
    int name(int fd)                                                                            \
    {                                                                                           \
        static int (*real)(int);                                                                \
        if (!real)                                                                              \
            real = (int (*)(int))next(#name);                                                   \
        char buffer[4096];                                                                      \
        count(kind, under() ? pathOfFd(fd, buffer, sizeof buffer) : NULL);                      \
        return real(fd);                                                                        \
    }

FSCOUNT_SYNC(fsync, kFsync)
FSCOUNT_SYNC(fdatasync, kFsync)
FSCOUNT_SYNC(syncfs, kSyncfs)
