// Whole-record reads and keep-the-rest writes on the current file.
#include "tender/tender_io.h"

#include "store/record_store.h"
#include "tender/tender_records.h"

#include <algorithm>
#include <cstring>

// Gives the current descriptor's whole-record buffer as bytes, with its length from var_len;
// lm_tender_read and lm_tender_put read the record just found through it.
const unsigned char* lm_tender_last_record(int* len)
{
    lm_file_desc* d = lm_curr_desc;
    // A missing descriptor, holder or buffer, or a non-positive length, reports no record: *len 0
    // and null, so callers copy nothing.
    if (!d || !d->var_holder || !*d->var_holder || d->var_len <= 0) {
        *len = 0;
        return nullptr;
    }
    *len = d->var_len;
    return reinterpret_cast<const unsigned char*>(*d->var_holder);
}

int lm_tender_read(int kind, int sub, const short* n, std::vector<unsigned char>* out, int min_len)
{
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, kind, sub, n);
    // Zero-filling first means a missing record leaves out as min_len zero bytes, and a record
    // shorter than min_len is padded with zeros past its own length.
    out->assign(static_cast<std::size_t>(min_len), 0);
    int rc = lm_get_equal(key);
    if (rc != 0)
        return rc;
    int len = 0;
    const unsigned char* rec = lm_tender_last_record(&len);
    // A record longer than min_len grows out to its full length, so bytes no layout describes are
    // kept; e.g. min_len 48 and a 60-byte record give 60 bytes.
    if (len > min_len)
        out->resize(static_cast<std::size_t>(len));
    if (rec)
        std::memcpy(out->data(), rec, static_cast<std::size_t>(len));
    return 0;
}

int lm_tender_put(const unsigned char* rec, int len)
{
    unsigned char key[LM_TENDER_KEY_LEN];
    std::memcpy(key, rec, sizeof key);
    lm_key_transform(-1, key);
    int rc = lm_get_equal(key);
    if (rc == LM_ERR_NOT_FOUND)
        return lm_add_record(rec, len);
    if (rc != 0)
        return rc;
    int old_len = 0;
    const unsigned char* old = lm_tender_last_record(&old_len);
    // Starts from the stored record so bytes past len survive: a 48-byte write over a 104-byte
    // record keeps bytes 48 to 103, while a longer write extends the record.
    std::vector<unsigned char> next(old, old + old_len);
    if (next.size() < static_cast<std::size_t>(len))
        next.resize(static_cast<std::size_t>(len));
    std::memcpy(next.data(), rec, static_cast<std::size_t>(len));
    if (next.size() == static_cast<std::size_t>(old_len) &&
        std::equal(next.begin(), next.end(), old))
        return 0; // an unchanged record costs no write
    return lm_rewrite_record(next.data(), static_cast<int>(next.size()));
}
