// Shared set-up of the record store tests: a private folder, a tender-like
// descriptor, record builders and raw looks at a pair.
#pragma once
#include "store/record_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace storetest
{

using Bytes = std::vector<unsigned char>;

// A record of `len` bytes: kind, sub-code, six numbers (little-endian), then
// bytes derived from `fill`.
Bytes make_record(unsigned char kind, unsigned char sub, std::vector<short> numbers, int len,
                  unsigned char fill = 0x41);

// The 14-byte index-form key of kind, sub-code and numbers.
Bytes make_key(unsigned char kind, unsigned char sub, std::vector<short> numbers);

// Every row of a closed pair, read with plain SQLite: data rows (index key
// -> record) and index entries (key -> data row id).
struct RawPair {
    bool ok = false;
    std::map<Bytes, Bytes> data;      // by key, rows of the data file
    std::map<Bytes, long long> index; // entries of the index file
    std::map<long long, Bytes> rows;  // data rows by id (key column)
    bool integrity = false;           // integrity_check of both files
};
RawPair read_raw(const std::string& base);

// True when every indexed data row has its index entry and the other way round.
bool index_matches(const RawPair& raw);

// Path of the helper program that holds, opens or writes pairs.
std::string helper_path();

class StoreTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Folder and pair base name ("<folder>/t").
    std::string dir() const { return folder.path().toStdString(); }
    std::string base() const { return dir() + "/t"; }

    // Creates the pair at base() (open afterwards) and adds `records`.
    void create_with(const std::vector<Bytes>& records);
    void reopen();
    void close_pair();

    // Whole record last read.
    Bytes last_read() const;

    int add(const Bytes& r) { return lm_add_record(r.data(), static_cast<int>(r.size())); }

    QTemporaryDir folder;
    lm_file_desc desc{};
    char fixed[1300] = {};
    char* var = nullptr;
};

} // namespace storetest
