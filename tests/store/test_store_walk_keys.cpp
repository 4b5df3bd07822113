// The open's walk takes each record's key the way reads do, whatever the
// definition's segments: a pair it wrote opens as it is, and a record whose
// key bytes were changed behind the index makes the index be rebuilt.
#include "store_fixture.h"

#include <cstring>
#include <sqlite3.h>
#include <string>

using namespace storetest;

namespace
{

struct DefCase {
    const char* name;
    void (*shape)(LmFileDef& d);
};

// Slot 2 holds the definition under test; its records are 40 bytes.
const DefCase def_cases[] = {
    {"segments end to end from the start", [](LmFileDef&) {}},
    {"key behind a 4-byte prefix",
     [](LmFileDef& d) {
         for (int i = 0; i < d.segment_count; ++i)
             d.segments[i].offset += 4;
     }},
    {"segments in another order",
     [](LmFileDef& d) {
         // N0 before kind and sub-code in the key, from offsets 2 and 0
         d.segments[0] = {2, 2, LM_SEG_SIGNED16};
         d.segments[1] = {0, 2, LM_SEG_BYTES};
     }},
    {"bytes only",
     [](LmFileDef& d) {
         for (int i = 1; i < d.segment_count; ++i)
             d.segments[i].kind = LM_SEG_BYTES;
     }},
};

// Record i: its bytes are i-dependent everywhere the key may lie.
Bytes record(int i)
{
    Bytes r(40, 0);
    for (std::size_t b = 0; b < r.size(); ++b)
        r[b] = static_cast<unsigned char>(0x41 + (b * 7 + static_cast<std::size_t>(i) * 13) % 50);
    return r;
}

class StoreWalkKeys : public StoreTest
{
  protected:
    void TearDown() override
    {
        StoreTest::TearDown();
        lm_file_defs[2] = LmFileDef{};
        lm_file_defs[2].file_no = -1;
    }
};

} // namespace

TEST_F(StoreWalkKeys, WalkTakesKeysAsReadsDoForEveryShapeOfKey)
{
    int round = 0;
    for (const DefCase& c : def_cases) {
        SCOPED_TRACE(c.name);
        LmFileDef& d = lm_file_defs[2];
        d = lm_file_defs[LM_DEF_TENDER];
        d.fixed_len = 40;
        c.shape(d);
        const std::string base = dir() + "/w" + std::to_string(round++);
        ASSERT_EQ(lm_create_file(2, base.c_str()), 0);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(lm_add_record(record(i).data(), 40), 0) << "record " << i;
        lm_close_file(2);

        // as written: the walk agrees with the index, nothing is rebuilt
        const auto index_before = read_raw(base).index;
        ASSERT_EQ(lm_open_file(2, base.c_str()), 0);
        lm_close_file(2);
        EXPECT_EQ(read_raw(base).index, index_before);

        // record 7 gets record 31's bytes behind the index's back
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((base + ".lrm").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "UPDATE records SET rec = ?1 WHERE id = 8", -1, &st, nullptr),
            SQLITE_OK);
        const Bytes moved = record(31);
        sqlite3_bind_blob(st, 1, moved.data(), 40, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);

        ASSERT_EQ(lm_open_file(2, base.c_str()), 0);
        Bytes key(moved.begin(), moved.end());
        unsigned char target[LM_KEY_MAX] = {};
        // the key of record 31 in index form, as the store takes it
        {
            int at = 0;
            for (int s = 0; s < d.segment_count; ++s) {
                std::memcpy(target + at, key.data() + d.segments[s].offset,
                            static_cast<std::size_t>(d.segments[s].length));
                at += d.segments[s].length;
            }
            lm_key_transform(desc.key_no, target);
        }
        EXPECT_EQ(lm_get_equal(target), 0) << "the rebuilt index holds the record's own key";
        EXPECT_EQ(last_read(), moved);
        lm_close_file(2);
        RawPair raw = read_raw(base);
        EXPECT_NE(raw.index, index_before);
        EXPECT_EQ(raw.index.size(), 30u);
    }
}
