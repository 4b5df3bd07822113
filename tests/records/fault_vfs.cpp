// A file-system shim for SQLite that fails chosen writes and syncs.
#include "fault_vfs.h"

#include <cstring>
#include <string>
#include <sqlite3.h>

namespace storetest {
namespace {

// The default VFS that existed at install time. Every shim call forwards to it, and a non-null
// value also marks the shim as installed.
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs shim;
// A threshold of -1 never fails. The counters are shared by every file opened through the shim,
// not kept per file.
int fail_write_at = -1, fail_sync_at = -1;
int writes_seen = 0, syncs_seen = 0;

// SQLite allocates szOsFile bytes per open file, which is the header plus the real VFS's own size.
// base must stay first so that the sqlite3_file pointer SQLite holds can be cast back to ShimFile.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int x_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return real_of(f)->pMethods->xRead(real_of(f), b, n, o);
}
int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    // The count goes up before the check, so failed attempts are counted too. Because the test is
    // >=, every write from the threshold onward fails, not just one.
    int k = writes_seen++;
    if (fail_write_at >= 0 && k >= fail_write_at)
        return SQLITE_IOERR_WRITE;
    return real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 s) { return real_of(f)->pMethods->xTruncate(real_of(f), s); }
int x_sync(sqlite3_file* f, int flags)
{
    // Syncs follow the same rule as writes: counted first, then failing from the threshold onward.
    int k = syncs_seen++;
    if (fail_sync_at >= 0 && k >= fail_sync_at)
        return SQLITE_IOERR_FSYNC;
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int x_size(sqlite3_file* f, sqlite3_int64* s) { return real_of(f)->pMethods->xFileSize(real_of(f), s); }
int x_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int x_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int x_reserved(sqlite3_file* f, int* r)
{
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r);
}
int x_control(sqlite3_file* f, int op, void* a)
{
    return real_of(f)->pMethods->xFileControl(real_of(f), op, a);
}
int x_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }

// Version 1: no shared memory and no memory mapping, which the rollback
// journal does not need.
const sqlite3_io_methods shim_methods = {
    1, x_close, x_read, x_write, x_truncate, x_sync, x_size, x_lock, x_unlock, x_reserved,
    x_control, x_sector, x_device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// real points at the bytes just after the header, zeroed for the real VFS. The shim's methods are
// set only if the real open set its own, so SQLite never routes a close through the shim to a file
// that was never opened; rc is passed back unchanged.
int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    std::memset(s->real, 0, static_cast<std::size_t>(real_vfs->szOsFile));
    s->base.pMethods = nullptr;
    int rc = real_vfs->xOpen(real_vfs, name, s->real, flags, out);
    if (s->real->pMethods)
        s->base.pMethods = &shim_methods;
    return rc;
}

int x_delete(sqlite3_vfs*, const char* n, int d) { return real_vfs->xDelete(real_vfs, n, d); }
std::string read_only_suffix;

// The real VFS answers first. Only read-write queries on paths ending in the suffix are then
// forced to "not writable", and the return code is left as is.
int x_access(sqlite3_vfs*, const char* n, int f, int* r)
{
    int rc = real_vfs->xAccess(real_vfs, n, f, r);
    std::string path = n ? n : "";
    if (f == SQLITE_ACCESS_READWRITE && !read_only_suffix.empty() && path.size() >= read_only_suffix.size() &&
        path.compare(path.size() - read_only_suffix.size(), read_only_suffix.size(), read_only_suffix) == 0)
        *r = 0;
    return rc;
}
int x_fullname(sqlite3_vfs*, const char* n, int k, char* o) { return real_vfs->xFullPathname(real_vfs, n, k, o); }
void* x_dlopen(sqlite3_vfs*, const char* n) { return real_vfs->xDlOpen(real_vfs, n); }
void x_dlerror(sqlite3_vfs*, int n, char* m) { real_vfs->xDlError(real_vfs, n, m); }
void (*x_dlsym(sqlite3_vfs*, void* h, const char* s))(void) { return real_vfs->xDlSym(real_vfs, h, s); }
void x_dlclose(sqlite3_vfs*, void* h) { real_vfs->xDlClose(real_vfs, h); }
int x_random(sqlite3_vfs*, int n, char* o) { return real_vfs->xRandomness(real_vfs, n, o); }
int x_sleep(sqlite3_vfs*, int us) { return real_vfs->xSleep(real_vfs, us); }
int x_time(sqlite3_vfs*, double* t) { return real_vfs->xCurrentTime(real_vfs, t); }
int x_lasterror(sqlite3_vfs*, int n, char* m) { return real_vfs->xGetLastError(real_vfs, n, m); }
int x_time64(sqlite3_vfs*, sqlite3_int64* t) { return real_vfs->xCurrentTimeInt64(real_vfs, t); }

} // namespace

// A second call does nothing. Registering with 1 makes the shim the default VFS, so only
// connections opened after this call use it.
void fault_vfs_install()
{
    if (real_vfs)
        return;
    real_vfs = sqlite3_vfs_find(nullptr);
    // Zeroing first leaves every member not set below null. Version 2 covers xCurrentTimeInt64 but
    // none of the version-3 system-call hooks.
    shim = sqlite3_vfs{};
    shim.iVersion = 2;
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_vfs->szOsFile;
    shim.mxPathname = real_vfs->mxPathname;
    shim.zName = "store-fault";
    shim.xOpen = x_open;
    shim.xDelete = x_delete;
    shim.xAccess = x_access;
    shim.xFullPathname = x_fullname;
    shim.xDlOpen = x_dlopen;
    shim.xDlError = x_dlerror;
    shim.xDlSym = x_dlsym;
    shim.xDlClose = x_dlclose;
    shim.xRandomness = x_random;
    shim.xSleep = x_sleep;
    shim.xCurrentTime = x_time;
    shim.xGetLastError = x_lasterror;
    shim.xCurrentTimeInt64 = x_time64;
    sqlite3_vfs_register(&shim, 1);
}

// Passing 0 fails the very next write or sync, and the counters restart from zero.
void fault_vfs_arm(int writes, int syncs)
{
    fail_write_at = writes;
    fail_sync_at = syncs;
    writes_seen = syncs_seen = 0;
}

void fault_vfs_read_only(const char* suffix) { read_only_suffix = suffix ? suffix : ""; }

int fault_vfs_writes() { return writes_seen; }
int fault_vfs_syncs() { return syncs_seen; }

} // namespace storetest
