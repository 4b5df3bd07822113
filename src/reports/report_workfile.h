// The report's temporary work pair (".TMP" data, ".TMX" index) in the
// system's temporary folder, with the tender's record layout: the line
// producers keep each closed section's level record there with its total.
// Writes are not synced; the pair is deleted at the end of every report.
#pragma once
#include "store/record_store.h"

// Creates the pair under a fresh name (deleting any files of that name
// first). 0; a failure is a fatal error ("temp file name" / "open temp file").
int lm_work_create();
// Closes the pair and deletes both files; safe to call when none exists.
void lm_work_delete();
// Makes the work pair the current file of the record store (lm_curr_desc),
// returning the descriptor that was current, for lm_work_unselect.
lm_file_desc* lm_work_select();
void lm_work_unselect(lm_file_desc* previous);
// The work pair's record buffer after a read (whole record, its length).
char* lm_work_record();
int lm_work_record_length();
// Base path of the pair (without extension); empty when none exists.
const char* lm_work_base();
