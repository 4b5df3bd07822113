// A file-system shim for SQLite that fails chosen writes, syncs and reads,
// and keeps what would survive a power cut.
#include "fault_vfs.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace storetest
{
namespace
{

// Set once by fault_vfs_install; while it is non-null, a second install returns at once.
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs shim;
// Write and sync numbers from which every call fails; -1 turns failing off.
int fail_write_at = -1, fail_sync_at = -1;
// Counted over every file the shim has open, and reset only by fault_vfs_arm.
int writes_seen = 0, syncs_seen = 0;

// SQLite allocates szOsFile bytes for each file, which install sets to sizeof(ShimFile) plus the
// real layer's size. base must come first so that the sqlite3_file pointer SQLite passes can be
// cast back to a ShimFile.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* real_of(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

// What the shim knows of an open file: its path, its inode, and whether
// SQLite syncs its folder at its first sync (a journal it created).
struct Handle {
    std::string path;
    ino_t ino = 0;
    // Set when the path ends with the read-fault suffix; fault_vfs_fail_reads updates it for files
    // already open.
    bool match_reads = false;
    bool dir_sync = false;
};
// Keyed by the file pointer SQLite hands in. Files opened without a name never get an entry, so
// they are never modelled.
std::map<sqlite3_file*, Handle> handles;

// Power-loss state. Files are followed by inode (renames outside SQLite
// keep them); each inode seen gets an id of its own, since a deleted
// file's inode number comes back for the next file created.
struct Power {
    bool on = false;
    bool kill_only = false; // end the process, leave the files as they are
    int cut_write = -1, cut_sync = -1;
    // Only folders listed here are restored after a cut; sync_folder ignores any other folder.
    std::map<std::string, std::map<std::string, int>> durable_dirs; // folder -> name -> id
    // Maps an inode number to its current id. x_open gives a newly created file a fresh id even
    // when its inode number is being reused.
    std::map<ino_t, int> live_ids;
    std::map<int, std::string> durable_content; // by id
    int next_id = 0;
} power;

// -1 turns read faults off; otherwise it is the first failing read among matching files.
int read_fault_from = -1;
ReadFault read_fault_how = ReadFault::IoError;
std::string read_fault_suffix;
int reads_seen = 0;
bool syncs_skipped = false;

// An empty suffix matches nothing, so "" turns matching off.
bool ends_with(const std::string& s, const std::string& suffix)
{
    return !suffix.empty() && s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string folder_of(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives 0 when stat fails, for example when the file is already gone.
ino_t inode_of(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The id of the file at `path`; a file never seen counts as durable as it is.
int id_of(const std::string& path, ino_t ino)
{
    // An inode seen here for the first time gets a new id, and its bytes on disk right now are
    // recorded as its durable content.
    auto it = power.live_ids.find(ino);
    if (it != power.live_ids.end())
        return it->second;
    int id = power.next_id++;
    power.live_ids[ino] = id;
    power.durable_content[id] = slurp(path);
    return id;
}

// Errors are kept in ec, so a folder that cannot be read lists as empty. Only regular files are
// listed, and every new inode met gets an id and a snapshot through id_of.
std::map<std::string, int> listing(const std::string& folder)
{
    std::map<std::string, int> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file())
            names[e.path().filename().string()] =
                id_of(e.path().string(), inode_of(e.path().string()));
    return names;
}

// The folder's entries as they are now become durable.
void sync_folder(const std::string& folder)
{
    if (power.on && power.durable_dirs.count(folder))
        power.durable_dirs[folder] = listing(folder);
}

void follow_folder(const std::string& folder)
{
    if (power.on && !power.durable_dirs.count(folder))
        power.durable_dirs[folder] = listing(folder);
}

// Removes every file whose name is not in the durable listing, then rewrites each durable name
// with its id's content. A file renamed or deleted since the last folder sync thus comes back
// under its old name.
void restore_durable_state()
{
    for (const auto& [folder, names] : power.durable_dirs) {
        std::error_code ec;
        for (const auto& [name, id] : listing(folder))
            if (!names.count(name))
                std::filesystem::remove(folder + "/" + name, ec);
        for (const auto& [name, id] : names) {
            std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
            const std::string& bytes = power.durable_content[id];
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
}

// _exit ends the process without running destructors or atexit handlers, so nothing more reaches
// the files after the restore. In kill mode the files are left exactly as they are.
[[noreturn]] void cut_power()
{
    if (power.kill_only)
        ::_exit(KILLED_EXIT);
    restore_durable_state();
    ::_exit(POWER_CUT_EXIT);
}

// The whole content of an open file, read through SQLite's own handle (the
// file may have been renamed since it was opened).
std::string content_of(sqlite3_file* real)
{
    sqlite3_int64 size = 0;
    // An error or an empty file gives an empty string. The status of the read that follows is not
    // checked.
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || size <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    real->pMethods->xRead(real, bytes.data(), static_cast<int>(size), 0);
    return bytes;
}

int x_close(sqlite3_file* f)
{
    // Once its entry is gone, the file's later state is no longer modelled.
    handles.erase(f);
    return real_of(f)->pMethods->xClose(real_of(f));
}
int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    auto it = handles.find(f);
    if (it != handles.end() && it->second.match_reads) {
        // Only reads of matching files are counted. IoError fails without reading. Garbage reads
        // the real bytes, XORs each one with a value that changes with its position, and still
        // returns the real read's status.
        int k = reads_seen++;
        if (read_fault_from >= 0 && k >= read_fault_from) {
            if (read_fault_how == ReadFault::IoError)
                return SQLITE_IOERR_READ;
            int rc = real_of(f)->pMethods->xRead(real_of(f), b, n, o);
            auto* p = static_cast<unsigned char*>(b);
            for (int i = 0; i < n; ++i)
                p[i] = static_cast<unsigned char>(p[i] ^ (0x5A + i * 31));
            return rc;
        }
    }
    return real_of(f)->pMethods->xRead(real_of(f), b, n, o);
}
int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    // Write number k is the (k+1)-th write since the last arm. A power cut is checked before a
    // failure, so when both name the same write the cut wins, and that write never reaches the
    // disk.
    int k = writes_seen++;
    if (power.on && k == power.cut_write)
        cut_power();
    if (fail_write_at >= 0 && k >= fail_write_at)
        return SQLITE_IOERR_WRITE;
    return real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 s)
{
    return real_of(f)->pMethods->xTruncate(real_of(f), s);
}
int x_sync(sqlite3_file* f, int flags)
{
    // Counted and checked in the same order as writes. With syncs skipped, the real sync is not
    // done, but the sync still succeeds for the model below.
    int k = syncs_seen++;
    if (power.on && k == power.cut_sync)
        cut_power();
    if (fail_sync_at >= 0 && k >= fail_sync_at)
        return SQLITE_IOERR_FSYNC;
    int rc = syncs_skipped ? SQLITE_OK : real_of(f)->pMethods->xSync(real_of(f), flags);
    auto it = handles.find(f);
    // After a successful sync, the file's folder starts being followed and the file's current
    // content becomes durable. It is read through the open handle, so a rename since the open
    // makes no difference.
    if (rc == SQLITE_OK && it != handles.end()) {
        Handle& h = it->second;
        if (power.on) {
            follow_folder(folder_of(h.path));
            power.durable_content[id_of(h.path, h.ino)] = content_of(real_of(f));
        }
        // Only the first successful sync of a journal the shim saw created makes the folder's
        // current entries durable.
        if (h.dir_sync) {
            h.dir_sync = false;
            sync_folder(folder_of(h.path));
        }
    }
    return rc;
}
int x_size(sqlite3_file* f, sqlite3_int64* s)
{
    return real_of(f)->pMethods->xFileSize(real_of(f), s);
}
int x_lock(sqlite3_file* f, int l)
{
    return real_of(f)->pMethods->xLock(real_of(f), l);
}
int x_unlock(sqlite3_file* f, int l)
{
    return real_of(f)->pMethods->xUnlock(real_of(f), l);
}
int x_reserved(sqlite3_file* f, int* r)
{
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r);
}
int x_control(sqlite3_file* f, int op, void* a)
{
    return real_of(f)->pMethods->xFileControl(real_of(f), op, a);
}
int x_sector(sqlite3_file* f)
{
    return real_of(f)->pMethods->xSectorSize(real_of(f));
}
int x_device(sqlite3_file* f)
{
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}

// Version 1: no shared memory and no memory mapping, which the rollback
// journal does not need.
const sqlite3_io_methods shim_methods = {
    1,       x_close,  x_read,     x_write,   x_truncate, x_sync,   x_size,
    x_lock,  x_unlock, x_reserved, x_control, x_sector,   x_device, nullptr,
    nullptr, nullptr,  nullptr,    nullptr,   nullptr,
};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
{
    // The real layer's handle lives right after the shim header and is zeroed. The shim's methods
    // are set only when the real open set its own, so SQLite calls x_close exactly when the real
    // file needs closing.
    auto* s = reinterpret_cast<ShimFile*>(f);
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    std::memset(s->real, 0, static_cast<std::size_t>(real_vfs->szOsFile));
    s->base.pMethods = nullptr;
    const std::string path = name ? name : "";
    // The folder is followed before the real open, so a file the open creates is missing from the
    // durable listing until a folder sync.
    if (!path.empty())
        follow_folder(folder_of(path));
    std::error_code ec;
    // Checked before the open, since the open may create the file.
    const bool existed = !path.empty() && std::filesystem::exists(path, ec);
    int rc = real_vfs->xOpen(real_vfs, name, s->real, flags, out);
    if (s->real->pMethods)
        s->base.pMethods = &shim_methods;
    if (rc == SQLITE_OK && !path.empty()) {
        Handle h;
        h.path = path;
        h.ino = inode_of(path);
        h.match_reads = ends_with(path, read_fault_suffix);
        // As SQLite's unix layer: a journal it creates gets its folder
        // synced at its first sync.
        const int kind =
            flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL);
        // Only main journals, super-journals and WAL files opened with the create flag get their
        // folder synced at their first sync.
        h.dir_sync = kind != 0 && (flags & SQLITE_OPEN_CREATE);
        // A new file gets an id with empty durable content. If its name becomes durable before its
        // first sync, a cut brings it back empty.
        if (power.on && !existed) {
            // a new file: nothing of it is on the disk yet
            int id = power.next_id++;
            power.live_ids[h.ino] = id;
            power.durable_content[id].clear();
        }
        handles[f] = h;
    }
    return rc;
}

int x_delete(sqlite3_vfs*, const char* n, int d)
{
    // A successful delete with the directory-sync flag makes the folder's current entries durable,
    // the deletion included.
    int rc = real_vfs->xDelete(real_vfs, n, d);
    if (rc == SQLITE_OK && d && n)
        sync_folder(folder_of(n));
    return rc;
}
std::string read_only_suffix;

int x_access(sqlite3_vfs*, const char* n, int f, int* r)
{
    // The real check runs first, and its return code is passed on. Only SQLITE_ACCESS_READWRITE
    // queries on matching paths are turned into "not writable".
    int rc = real_vfs->xAccess(real_vfs, n, f, r);
    std::string path = n ? n : "";
    if (f == SQLITE_ACCESS_READWRITE && !read_only_suffix.empty() &&
        path.size() >= read_only_suffix.size() &&
        path.compare(path.size() - read_only_suffix.size(), read_only_suffix.size(),
                     read_only_suffix) == 0)
        *r = 0;
    return rc;
}
int x_fullname(sqlite3_vfs*, const char* n, int k, char* o)
{
    return real_vfs->xFullPathname(real_vfs, n, k, o);
}
void* x_dlopen(sqlite3_vfs*, const char* n)
{
    return real_vfs->xDlOpen(real_vfs, n);
}
void x_dlerror(sqlite3_vfs*, int n, char* m)
{
    real_vfs->xDlError(real_vfs, n, m);
}
void (*x_dlsym(sqlite3_vfs*, void* h, const char* s))(void)
{
    return real_vfs->xDlSym(real_vfs, h, s);
}
void x_dlclose(sqlite3_vfs*, void* h)
{
    real_vfs->xDlClose(real_vfs, h);
}
int x_random(sqlite3_vfs*, int n, char* o)
{
    return real_vfs->xRandomness(real_vfs, n, o);
}
int x_sleep(sqlite3_vfs*, int us)
{
    return real_vfs->xSleep(real_vfs, us);
}
int x_time(sqlite3_vfs*, double* t)
{
    return real_vfs->xCurrentTime(real_vfs, t);
}
int x_lasterror(sqlite3_vfs*, int n, char* m)
{
    return real_vfs->xGetLastError(real_vfs, n, m);
}
int x_time64(sqlite3_vfs*, sqlite3_int64* t)
{
    return real_vfs->xCurrentTimeInt64(real_vfs, t);
}

} // namespace

void fault_vfs_install()
{
    if (real_vfs)
        return;
    real_vfs = sqlite3_vfs_find(nullptr);
    // Version 2 fills everything up to xCurrentTimeInt64. The fields left zeroed by the
    // value-initialisation stay null.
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
    // The second argument makes the shim the default, so every later open without a named VFS goes
    // through it.
    sqlite3_vfs_register(&shim, 1);
}

void fault_vfs_arm(int writes, int syncs)
{
    fail_write_at = writes;
    fail_sync_at = syncs;
    writes_seen = syncs_seen = 0;
    // Resetting Power drops the whole durable model and kill mode, so power-loss mode must be
    // armed again after each arm.
    power = Power{};
    fault_vfs_fail_reads("", -1, ReadFault::IoError);
}

void fault_vfs_power_arm(int writes, int syncs)
{
    // Resets everything first, then turns the model on. Each file already open has its folder
    // followed and its current bytes recorded through id_of, so it counts as durable as it is now.
    fault_vfs_arm(-1, -1);
    power.on = true;
    power.cut_write = writes;
    power.cut_sync = syncs;
    // files opened before count as durable as they are now
    for (const auto& [f, h] : handles) {
        follow_folder(folder_of(h.path));
        power.live_ids[h.ino] = id_of(h.path, h.ino);
    }
}

void fault_vfs_power_cut()
{
    cut_power();
}

void fault_vfs_fail_too(int writes, int syncs)
{
    // Counters and the power model are left as they are, so failure numbers count from the last
    // arm.
    fail_write_at = writes;
    fail_sync_at = syncs;
}

void fault_vfs_kill_arm(int writes, int syncs)
{
    fault_vfs_arm(-1, -1);
    // Files already open are not snapshotted here, since kill mode never restores anything.
    power.on = power.kill_only = true;
    power.cut_write = writes;
    power.cut_sync = syncs;
}

void fault_vfs_fail_reads(const char* suffix, int from, ReadFault how)
{
    read_fault_suffix = suffix ? suffix : "";
    read_fault_from = from;
    read_fault_how = how;
    reads_seen = 0;
    // Files already open are matched again against the new suffix.
    for (auto& [f, h] : handles)
        h.match_reads = ends_with(h.path, read_fault_suffix);
}

int fault_vfs_reads()
{
    return reads_seen;
}

void fault_vfs_skip_syncs(bool skip)
{
    syncs_skipped = skip;
}

void fault_vfs_read_only(const char* suffix)
{
    read_only_suffix = suffix ? suffix : "";
}

int fault_vfs_writes()
{
    return writes_seen;
}
int fault_vfs_syncs()
{
    return syncs_seen;
}

} // namespace storetest
