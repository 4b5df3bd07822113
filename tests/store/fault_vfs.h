// A file-system shim for SQLite that makes the n-th write or sync fail, cuts
// the power at a chosen write or sync, or makes reads of one file fail, so
// that tests can break a commit at every step.
#pragma once

namespace storetest
{

// Registers the shim as SQLite's default (once). Counting starts disarmed.
void fault_vfs_install();

// From now on, fail the write number `writes` (0 = the next one) and every
// later one; likewise the syncs. -1 never fails. Resets the counters and
// ends the power-loss mode and the read faults.
void fault_vfs_arm(int writes, int syncs);

// Files whose path ends with `suffix` are reported as not writable ("" none).
void fault_vfs_read_only(const char* suffix);

// Writes and syncs seen since the last arm.
int fault_vfs_writes();
int fault_vfs_syncs();

// Exit code of a process whose power went.
constexpr int POWER_CUT_EXIT = 86;

// Power-loss mode. From now on the shim keeps what a machine would find
// after a power cut in every folder it has a file open in: each file's
// content as of its last sync (its content when first seen otherwise) and
// the folder's entries as of its last sync. SQLite syncs a folder when it
// first syncs a journal it created and when it deletes a file with its
// directory-sync flag; nothing else (creates, deletes, renames done outside
// SQLite) survives a cut. At write number `writes` or sync number `syncs`
// (-1 never; counted as by fault_vfs_arm, which it resets) the power goes:
// the folders get that state back and the process ends at once with
// POWER_CUT_EXIT. The write or sync does not happen.
void fault_vfs_power_arm(int writes, int syncs);

// The power goes now (power-loss mode must be armed).
[[noreturn]] void fault_vfs_power_cut();

// Fails writes and syncs as fault_vfs_arm does, but keeps the counters and
// the power-loss mode: a failure first, the power cut later.
void fault_vfs_fail_too(int writes, int syncs);

// Exit code of a process ended by fault_vfs_kill_arm.
constexpr int KILLED_EXIT = 87;

// As fault_vfs_power_arm, but the process is only killed: the files stay
// as the system has them (nothing is restored).
void fault_vfs_kill_arm(int writes, int syncs);

// How a failing read fails.
enum class ReadFault { IoError, Garbage };

// Reads of files whose path ends with `suffix` fail from the read number
// `from` of such files on (0 = the next one; -1 never), returning
// SQLITE_IOERR_READ or a page of scrambled bytes. Resets the read counter.
void fault_vfs_fail_reads(const char* suffix, int from, ReadFault how);

// Reads of files matching the suffix since fault_vfs_fail_reads.
int fault_vfs_reads();

// Syncs are counted (and modelled by the power-loss mode) but not passed
// on to the disk: tests that only need the model run much faster.
void fault_vfs_skip_syncs(bool skip);

} // namespace storetest
