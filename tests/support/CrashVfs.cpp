// Kills its process, as a power cut or the out-of-memory killer would, at a
// chosen point of SQLite's file I/O: preloaded (LD_PRELOAD) into a program
// that writes the frame log, it becomes SQLite's default file system and
// passes every call on to the real one.
//   QUENLAR_CRASH_AT=N      SIGKILL just before the Nth write, sync,
//                           truncation, opening or deletion of a file
//   QUENLAR_CRASH_COUNT=F   at a normal exit, append how many there were to F
// A run without QUENLAR_CRASH_AT counts the points a test can then kill at.
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The default file system found by install(), to which the wrappers forward. They pass it, not
// their own first argument, because its methods expect their own object.
sqlite3_vfs *real = nullptr;
// One count for the whole process, shared by all its files, so a kill point is a position in the
// overall order of operations.
long points = 0;
long crashAt = 0;

void point()
{
    // The count rises before the comparison, so the first operation is 1 and a crashAt of 0 never
    // matches. With 3, two operations go through and the third never reaches the real file system.
    // SIGKILL cannot be caught, so neither exit handlers nor report() run.
    if (++points == crashAt)
        ::kill(::getpid(), SIGKILL);
}

// SQLite allocates this block and sees just its start, so base must stay the first member for the
// casts between the two types to hold.
struct File {
    sqlite3_file base;
    sqlite3_file *real; // the real file system's, allocated right after
};

sqlite3_file *realOf(sqlite3_file *file)
{
    // Valid only after vfsOpen has set the pointer.
    return reinterpret_cast<File *>(file)->real;
}

int fileClose(sqlite3_file *f)
{
    // Nothing is freed here: the memory of both file objects belongs to SQLite.
    return realOf(f)->pMethods->xClose(realOf(f));
}
int fileRead(sqlite3_file *f, void *into, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), into, amount, offset);
}
int fileWrite(sqlite3_file *f, const void *from, int amount, sqlite3_int64 offset)
{
    // Counting comes before forwarding, so a kill here leaves this write wholly undone, not half
    // done.
    point();
    return realOf(f)->pMethods->xWrite(realOf(f), from, amount, offset);
}
int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    point();
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fileSync(sqlite3_file *f, int flags)
{
    point();
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fileCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file *f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fileDeviceCharacteristics(sqlite3_file *f)
{
    // Without memory-mapped writes every write comes through xWrite.
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int fileShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **at)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, at);
}
int fileShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file *f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int fileShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int fileFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **at)
{
    // No memory-mapped reading: a page is always read through xRead.
    (void)f;
    (void)offset;
    (void)amount;
    *at = nullptr;
    // Success with a null pointer tells SQLite that no mapping is available, which is no error; it
    // then falls back to xRead.
    return SQLITE_OK;
}
int fileUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *at)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, at);
}

// The entries are positional and must follow the field order of sqlite3_io_methods. Version 3 is
// what makes SQLite look at the last two; the shared memory calls need at least 2.
const sqlite3_io_methods methods = {3, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock,
    fileUnlock, fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock,
    fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // Opening without the create flag is not counted; with it, the opening counts even if the file
    // already exists.
    if (flags & SQLITE_OPEN_CREATE)
        point();
    File *wrapped = reinterpret_cast<File *>(file);
    // One File further on is the first byte behind the wrapper, inside the extra room that
    // szOsFile asks for.
    wrapped->real = reinterpret_cast<sqlite3_file *>(wrapped + 1);
    const int result = real->xOpen(real, name, wrapped->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Mirroring the real
    // file's state, not the result, closes it exactly when it needs closing.
    wrapped->base.pMethods = wrapped->real->pMethods ? &methods : nullptr;
    return result;
}
int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // With a rollback journal in delete mode, removing the journal is the commit. A kill here
    // leaves it in place, and the next opening rolls the transaction back.
    point();
    return real->xDelete(real, name, syncDir);
}
int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return real->xAccess(real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return real->xFullPathname(real, name, size, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return real->xDlOpen(real, name);
}
void vfsDlError(sqlite3_vfs *, int size, char *out)
{
    real->xDlError(real, size, out);
}
void (*vfsDlSym(sqlite3_vfs *, void *library, const char *symbol))(void)
{
    return real->xDlSym(real, library, symbol);
}
void vfsDlClose(sqlite3_vfs *, void *library)
{
    real->xDlClose(real, library);
}
int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return real->xRandomness(real, size, out);
}
int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return real->xSleep(real, microseconds);
}
int vfsCurrentTime(sqlite3_vfs *, double *now)
{
    return real->xCurrentTime(real, now);
}
int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    return real->xGetLastError(real, size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return real->xCurrentTimeInt64(real, now);
}

// SQLite keeps the pointer it is given at registration, so this must have static lifetime; that
// also zeroes the fields install() leaves unset.
sqlite3_vfs crashing;

// Runs as the library is loaded, before main(), so that connections the program opens later find
// the wrapper in place.
__attribute__((constructor)) void install()
{
    // Must come before the registration below: afterwards the default would be the wrapper itself,
    // and its calls would recurse without end.
    real = sqlite3_vfs_find(nullptr);
    if (!real)
        return;
    if (const char *at = std::getenv("QUENLAR_CRASH_AT"))
        crashAt = std::atol(at);
    // Version 2 is the first with xCurrentTimeInt64; the system call hooks of version 3 are not
    // offered.
    crashing.iVersion = 2;
    // Room for both objects in one allocation: if File takes 16 bytes and the real file system
    // asks for 120, SQLite allocates 136.
    crashing.szOsFile = int(sizeof(File)) + real->szOsFile;
    crashing.mxPathname = real->mxPathname;
    crashing.zName = "crash";
    crashing.xOpen = vfsOpen;
    crashing.xDelete = vfsDelete;
    crashing.xAccess = vfsAccess;
    crashing.xFullPathname = vfsFullPathname;
    crashing.xDlOpen = vfsDlOpen;
    crashing.xDlError = vfsDlError;
    crashing.xDlSym = vfsDlSym;
    crashing.xDlClose = vfsDlClose;
    crashing.xRandomness = vfsRandomness;
    crashing.xSleep = vfsSleep;
    crashing.xCurrentTime = vfsCurrentTime;
    crashing.xGetLastError = vfsGetLastError;
    crashing.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The 1 makes it the default, used by connections that name no file system.
    sqlite3_vfs_register(&crashing, 1);
}

// Runs at a normal exit, also when crashAt lay beyond the last point. Appending lets several
// processes share one file, a line each.
__attribute__((destructor)) void report()
{
    if (const char *path = std::getenv("QUENLAR_CRASH_COUNT")) {
        if (std::FILE *file = std::fopen(path, "a")) {
            std::fprintf(file, "%ld\n", points);
            std::fclose(file);
        }
    }
}

} // namespace
