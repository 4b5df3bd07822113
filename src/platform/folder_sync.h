// Making a folder's entries durable: after files are renamed into place or
// removed, a power cut must not bring back the old names.
#pragma once

// Flushes the folder holding `file_path` to the disk. 0, or -1 when that
// cannot be done (the entries may then come back after a power cut). On
// systems that make folder entries durable by themselves it does nothing.
int lm_sync_folder_of(const char* file_path);
