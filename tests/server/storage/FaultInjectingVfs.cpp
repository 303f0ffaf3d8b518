/*
 * Puts a thin layer between SQLite and the platform's VFS. Opening a file wraps the real file
 * object in a FaultFile, and SQLite then calls the functions in kMethods, which unwrap it and
 * forward the call; only writes and syncs look at the failure switch first. All state is global to
 * the process, so there must be one FaultInjectingVfs at a time, created before the databases it
 * should affect are opened.
 */
#include "FaultInjectingVfs.h"

#include <sqlite3.h>

#include <stdexcept>

namespace quorrel::server::storage::testing {

namespace {

// Atomic because a test flips it on its own thread while a storage thread may be inside SQLite.
std::atomic<bool> gFailing = false;
// Not reset by the constructor, so callers compare two readings instead of trusting the absolute
// value.
std::atomic<std::uint64_t> gSyncs = 0;
sqlite3_vfs* gReal = nullptr;

// Our file header followed by the real VFS's file object.
struct FaultFile {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, and real() casts it to
    // FaultFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

int faultClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int faultRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int faultWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    // Fails before forwarding, so no byte of a refused write reaches the file. Truncation and the
    // shared-memory calls keep working during a failure.
    if (gFailing)
        return SQLITE_IOERR_WRITE;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int faultTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int faultSync(sqlite3_file* f, int flags)
{
    // Counted before the failure check, so a refused sync counts too.
    ++gSyncs;
    if (gFailing)
        return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int faultFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int faultLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int faultUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int faultCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int faultFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int faultSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int faultDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int faultShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int faultShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int faultShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }

// Version 2 includes the shared-memory methods that write-ahead logging needs. The two version 3
// slots for memory-mapped pages stay null, so page reads go through xRead. The order follows
// SQLite's struct.
const sqlite3_io_methods kMethods = {
    2,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    nullptr,
    nullptr,
};

int faultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* ours = reinterpret_cast<FaultFile*>(file);
    // The real file object lives directly behind ours in the one block SQLite allocated; the size
    // set in szOsFile makes room for both.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->base.pMethods = nullptr;
    const int rc = gReal->xOpen(gReal, name, ours->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Mirroring the real
    // file's state means it is closed exactly when it needs to be.
    if (ours->real->pMethods)
        ours->base.pMethods = &kMethods;
    return rc;
}

int faultDelete(sqlite3_vfs*, const char* name, int syncDir) { return gReal->xDelete(gReal, name, syncDir); }
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int faultFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return gReal->xFullPathname(gReal, name, size, out);
}
void* faultDlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void faultDlError(sqlite3_vfs*, int size, char* out) { gReal->xDlError(gReal, size, out); }
void (*faultDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return gReal->xDlSym(gReal, handle, symbol);
}
void faultDlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int faultRandomness(sqlite3_vfs*, int size, char* out) { return gReal->xRandomness(gReal, size, out); }
int faultSleep(sqlite3_vfs*, int micros) { return gReal->xSleep(gReal, micros); }
int faultCurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int faultGetLastError(sqlite3_vfs*, int size, char* out) { return gReal->xGetLastError(gReal, size, out); }

sqlite3_vfs gVfs{};

} // namespace

FaultInjectingVfs::FaultInjectingVfs()
{
    gReal = sqlite3_vfs_find(nullptr);
    if (!gReal)
        throw std::runtime_error("no default SQLite VFS");
    // Clears what an earlier registration left in the struct, including SQLite's list link.
    gVfs = {};
    gVfs.iVersion = 1;
    gVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + gReal->szOsFile;
    gVfs.mxPathname = gReal->mxPathname;
    gVfs.zName = "quorrel-fault-injecting";
    gVfs.xOpen = faultOpen;
    gVfs.xDelete = faultDelete;
    gVfs.xAccess = faultAccess;
    gVfs.xFullPathname = faultFullPathname;
    gVfs.xDlOpen = faultDlOpen;
    gVfs.xDlError = faultDlError;
    gVfs.xDlSym = faultDlSym;
    gVfs.xDlClose = faultDlClose;
    gVfs.xRandomness = faultRandomness;
    gVfs.xSleep = faultSleep;
    gVfs.xCurrentTime = faultCurrentTime;
    gVfs.xGetLastError = faultGetLastError;
    gFailing = false;
    sqlite3_vfs_register(&gVfs, 1);
}

FaultInjectingVfs::~FaultInjectingVfs()
{
    sqlite3_vfs_unregister(&gVfs);
    // Registering an already known VFS again with 1 just makes it the default.
    sqlite3_vfs_register(gReal, 1);
    gFailing = false;
}

void FaultInjectingVfs::setFailing(bool failing) { gFailing = failing; }

std::uint64_t FaultInjectingVfs::syncCount() const { return gSyncs; }

} // namespace quorrel::server::storage::testing
