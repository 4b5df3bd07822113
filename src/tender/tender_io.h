// Reading and writing whole tender records by kind, sub-code and numbers on
// the current file, keeping the bytes of a record that no layout describes.
#pragma once
#include <vector>

// Reads the record (kind, sub, n[0..5]; n may be null for zeros) into *out,
// zero-padded to at least min_len bytes. 0, 101 when missing (out is then
// min_len zero bytes), or the store's code.
int lm_tender_read(int kind, int sub, const short* n, std::vector<unsigned char>* out, int min_len);

// Writes `rec` (its key in its first 14 bytes) over the record with that key,
// keeping the existing record's bytes past len, or adds it when missing.
// Nothing is written when the record already holds these bytes. 0, or the
// store's code of the failed read or write.
int lm_tender_put(const unsigned char* rec, int len);

// The whole record of the current file last read.
const unsigned char* lm_tender_last_record(int* len);
