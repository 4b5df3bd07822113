// A file-system shim for SQLite that makes the n-th write or sync fail, so
// that tests can break a commit at every step.
#pragma once

namespace storetest {

// Registers the shim as SQLite's default (once). Counting starts disarmed.
void fault_vfs_install();

// From now on, fail the write number `writes` (0 = the next one) and every
// later one; likewise the syncs. -1 never fails. Resets the counters.
void fault_vfs_arm(int writes, int syncs);

// Files whose path ends with `suffix` are reported as not writable ("" none).
void fault_vfs_read_only(const char* suffix);

// Writes and syncs seen since the last arm.
int fault_vfs_writes();
int fault_vfs_syncs();

} // namespace storetest
