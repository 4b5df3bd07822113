// Reads by key, sets by significant length, stepping both ways, restart,
// first / last record, and the position after rewrites.
#include "store_fixture.h"

#include <cstring>

using namespace storetest;

namespace
{

// Reads N0, the signed 16-bit value stored little-endian in bytes 2 and 3 of a record or key;
// bytes 0 and 1 hold the kind and sub-code.
short n0_of(const char* fixed)
{
    return static_cast<short>(static_cast<unsigned char>(fixed[2]) |
                              static_cast<unsigned char>(fixed[3]) << 8);
}

// Reads the six little-endian shorts from bytes 2 to 13, so a whole key here is 14 bytes. That is
// the size of Bytes(14, 0) and of the shortest add that is accepted.
std::vector<short> n_of(const char* fixed)
{
    std::vector<short> n;
    for (int i = 0; i < 6; ++i)
        n.push_back(static_cast<short>(static_cast<unsigned char>(fixed[2 + 2 * i]) |
                                       static_cast<unsigned char>(fixed[3 + 2 * i]) << 8));
    return n;
}

} // namespace

class StoreSets : public StoreTest
{
  protected:
    // Items S/0 with N0 in {-2..2} and N1 in {-1, 0, 1}; levels P with N0
    // -2..2; one header A; added in a scrambled order.
    void SetUp() override
    {
        StoreTest::SetUp();
        std::vector<Bytes> recs;
        // Lengths are 48 + (N0 + 2) * 10 + N1 + 1, so each S record has its own length: N0 = 2, N1
        // = 1 gives 90, the record read back below, and N0 = -2, N1 = -1 gives exactly 48. The
        // scrambled loop order checks that the store sorts rather than keeping insertion order.
        for (short n1 : {1, -1, 0})
            for (short n0 : {2, -2, 0, 1, -1})
                recs.push_back(make_record('S', 0, {n0, n1}, 48 + (n0 + 2) * 10 + n1 + 1));
        for (short n0 : {0, -2, 2, -1, 1})
            recs.push_back(make_record('P', 0, {n0}, 104));
        // 15 S, 5 P and 1 A records make the 21 that the whole-file walk and the index counts
        // expect.
        recs.push_back(make_record('A', 0, {}, 182));
        create_with(recs);
    }

    // Walks the set forward from lm_first_in_set; the N0/N1 pairs seen.
    std::vector<std::vector<short>> walk(const Bytes& target, int n, bool backward = false)
    {
        std::vector<std::vector<short>> seen;
        // Backward starts from the set's last record and steps back, so callers reverse the result
        // to compare it with forward order.
        int rc = backward ? lm_last_in_set(target.data(), n) : lm_first_in_set(target.data(), n);
        while (rc == 0) {
            auto v = n_of(fixed);
            // Each entry is the kind byte, N0 and N1; P and A records were made with fewer
            // numbers, and their missing ones read as 0.
            seen.push_back({static_cast<short>(fixed[0]), v[0], v[1]});
            rc = backward ? lm_prev_in_set() : lm_next_in_set();
        }
        // The loop must end on not-found and not on some other error; both the return code and
        // isam_err must say so.
        EXPECT_EQ(rc, LM_ERR_NOT_FOUND);
        EXPECT_EQ(isam_err, LM_ERR_NOT_FOUND);
        return seen;
    }
};

TEST_F(StoreSets, SignificantLengthSelectsTheSet)
{
    using V = std::vector<std::vector<short>>;
    const short S = 'S', P = 'P';
    struct Case {
        Bytes target;
        int n;
        V expected;
    };
    // n is the significant key length in bytes: 1 compares the kind only, 2 adds the sub-code, 4
    // adds N0, 6 adds N1 and 14 is the whole key. So P/7/{9} with n = 1 still selects every P
    // record, and S/0/{0,2} with n = 6 finds none because N1 only reaches 1.
    const Case cases[] = {
        {make_key('P', 0, {}), 2, {{P, -2, 0}, {P, -1, 0}, {P, 0, 0}, {P, 1, 0}, {P, 2, 0}}},
        {make_key('S', 0, {-1}), 4, {{S, -1, -1}, {S, -1, 0}, {S, -1, 1}}},
        {make_key('S', 0, {0, 1}), 6, {{S, 0, 1}}},
        {make_key('S', 0, {0, 1}), 14, {{S, 0, 1}}},
        {make_key('S', 0, {0, 2}), 6, {}},
        {make_key('S', 1, {}), 2, {}},
        {make_key('B', 0, {}), 1, {}},
        {make_key('P', 7, {9}), 1, {{P, -2, 0}, {P, -1, 0}, {P, 0, 0}, {P, 1, 0}, {P, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << char(c.target[0]) << " n " << c.n);
        EXPECT_EQ(walk(c.target, c.n), c.expected);
        // Stepping backward from the set's last record must give the same members in reverse.
        V backward = walk(c.target, c.n, true);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, c.expected);
    }
}

TEST_F(StoreSets, WholeFileInKeyOrderWithZeroLength)
{
    // Length 0 compares nothing, so every record is in the set; keys sort by kind byte first (A,
    // then P, then S) and then by signed N0.
    auto all = walk(Bytes(14, 0), 0);
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all.front(), (std::vector<short>{'A', 0, 0}));
    EXPECT_EQ(all[1], (std::vector<short>{'P', -2, 0}));
    EXPECT_EQ(all.back(), (std::vector<short>{'S', 2, 1}));
}

TEST_F(StoreSets, SignedOrderMinusOneBeforeZeroBeforeOne)
{
    std::vector<short> seen;
    Bytes t = make_key('S', 0, {});
    // Keeping only N1 = 0 exposes the N0 order: -2 and -1, stored with the high bit set, must
    // still sort before 0.
    for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
        if (n_of(fixed)[1] == 0)
            seen.push_back(n0_of(fixed));
    EXPECT_EQ(seen, (std::vector<short>{-2, -1, 0, 1, 2}));
}

TEST_F(StoreSets, ReadsFillTheBuffersAndLength)
{
    Bytes k = make_key('S', 0, {2, 1});
    // A read by key fills fixed with the fixed part and var with the whole record, and sets
    // desc.var_len to the record's length.
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    Bytes expected = make_record('S', 0, {2, 1}, 48 + 40 + 2);
    EXPECT_EQ(desc.var_len, 90);
    EXPECT_EQ(last_read(), expected);
    EXPECT_EQ(var[90], 0); // NUL after the record
    EXPECT_EQ(std::memcmp(fixed, expected.data(), 48), 0);

    // a shorter record than the fixed part: the rest of it is zero
    std::memset(fixed, 0x55, sizeof fixed);
    // Pre-filling fixed with 0x55 shows that the zeros from byte 20 to 47 are written by the read
    // itself, while byte 48 shows that only the first 48 bytes are touched.
    Bytes tiny = make_record('C', 0, {1}, 20, 0x30);
    ASSERT_EQ(add(tiny), 0);
    Bytes tk = make_key('C', 0, {1});
    ASSERT_EQ(lm_get_equal(tk.data()), 0);
    EXPECT_EQ(desc.var_len, 20);
    EXPECT_EQ(std::memcmp(fixed, tiny.data(), 20), 0);
    EXPECT_EQ(fixed[20], 0);
    EXPECT_EQ(fixed[47], 0);
    EXPECT_EQ(fixed[48], 0x55); // beyond the fixed part untouched
}

TEST_F(StoreSets, ReadResultCodes)
{
    Bytes missing = make_key('S', 0, {0, 5});
    EXPECT_EQ(lm_get_equal(missing.data()), LM_ERR_NOT_FOUND);
    EXPECT_EQ(isam_err, LM_ERR_NOT_FOUND);
    // A failed read leaves the length at 0.
    EXPECT_EQ(desc.var_len, 0);

    // get_ge returns the first key at or after the target: nothing under N0 = 0 has N1 = 5, so the
    // next record is N0 = 1, N1 = -1.
    ASSERT_EQ(lm_get_ge(missing.data()), 0);
    EXPECT_EQ(n_of(fixed)[0], 1);
    EXPECT_EQ(n_of(fixed)[1], -1);

    Bytes past = make_key('Z', 0, {});
    EXPECT_EQ(lm_get_ge(past.data()), LM_ERR_NOT_FOUND);

    ASSERT_EQ(lm_first_record(), 0);
    EXPECT_EQ(fixed[0], 'A');
    ASSERT_EQ(lm_last_record(), 0);
    EXPECT_EQ(fixed[0], 'S');
    EXPECT_EQ(n_of(fixed)[0], 2);
    // After the last record, forward steps keep failing while the position stays on S/2/1, so the
    // step back gives S/2/0.
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND); // stays at the end
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[0], 2);
    EXPECT_EQ(n_of(fixed)[1], 0);
}

TEST_F(StoreSets, EmptyFileAnswersNotFound)
{
    // close_pair drops the fixture's file; creating "empty" makes a file with no records the
    // current one.
    close_pair();
    ASSERT_EQ(lm_create_file(LM_DEF_TENDER, (dir() + "/empty").c_str()), 0);
    Bytes t = make_key('S', 0, {});
    EXPECT_EQ(lm_first_record(), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_last_record(), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_first_in_set(t.data(), 2), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_last_in_set(t.data(), 0), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_get_ge(t.data()), LM_ERR_NOT_FOUND);
    // Restart and rewrite need a current record, so with none they give a different code than a
    // failed search.
    EXPECT_EQ(lm_restart_set(2), LM_ERR_NO_CURRENT);
    EXPECT_EQ(lm_rewrite_record(make_record('S', 0, {}, 48).data(), 48), LM_ERR_NO_CURRENT);
    EXPECT_EQ(lm_file_size() > 0, true);
}

TEST_F(StoreSets, RestartSetStartsAtTheCurrentRecord)
{
    Bytes k = make_key('S', 0, {0, 0});
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    // restart with n = 4 (N0 fixed): the current record comes again first,
    // the next ones are the rest of N0 = 0, then the set ends
    ASSERT_EQ(lm_restart_set(4), 0);
    // restart_set hands back the current record, S/0/0, as the first member of the set.
    EXPECT_EQ(n_of(fixed)[1], 0);
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[1], 1);
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
    // backwards it covers the whole set, before the restart point too
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[1], 0);
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[1], -1);
    EXPECT_EQ(lm_prev_in_set(), LM_ERR_NOT_FOUND);
}

TEST_F(StoreSets, OtherReadsInsideASetLoopMoveThePosition)
{
    Bytes t = make_key('S', 0, {-2});
    ASSERT_EQ(lm_first_in_set(t.data(), 4), 0);
    EXPECT_EQ(n_of(fixed)[1], -1);
    // a record of the set read by key: stepping goes on from it
    Bytes inside = make_key('S', 0, {-2, 0});
    ASSERT_EQ(lm_get_equal(inside.data()), 0);
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[0], -2);
    EXPECT_EQ(n_of(fixed)[1], 1);
    // a record outside the set read by key: the set stays N0 = -2 and its
    // place stays where it was, so the loop ends as it would have
    Bytes elsewhere = make_key('S', 0, {1, 1});
    ASSERT_EQ(lm_get_equal(elsewhere.data()), 0);
    // Reading S/1/1 by key left the set's place at S/-2/1, its last member, so the next step finds
    // nothing.
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
    ASSERT_EQ(lm_get_equal(elsewhere.data()), 0);
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[0], -2);
    EXPECT_EQ(n_of(fixed)[1], 0);
    // and after a restart the set follows the record read
    ASSERT_EQ(lm_get_equal(elsewhere.data()), 0);
    // restart_set takes its set from the record just read: N0 = 1 with n = 4, and S/1/1 is that
    // set's last member.
    ASSERT_EQ(lm_restart_set(4), 0);
    EXPECT_EQ(n_of(fixed)[0], 1);
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
}

TEST_F(StoreSets, DirectionChangesMidSet)
{
    Bytes t = make_key('P', 0, {});
    ASSERT_EQ(lm_first_in_set(t.data(), 2), 0);
    ASSERT_EQ(lm_next_in_set(), 0);
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(n0_of(fixed), 0);
    // prev and next both move from the current record, whichever direction came before.
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n0_of(fixed), -1);
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(n0_of(fixed), 0);
    // last_in_set moves to the set's end wherever stepping stood.
    ASSERT_EQ(lm_last_in_set(t.data(), 2), 0);
    EXPECT_EQ(n0_of(fixed), 2);
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n0_of(fixed), 1);
}

TEST_F(StoreSets, AddOfAnExistingKeyReturns2AndChangesNothing)
{
    Bytes other = make_record('P', 0, {1}, 150, 0x61);
    close_pair();
    // The raw files are read with the pair closed. The duplicate add must leave data, index and
    // row count as they were, even though its length and fill differ.
    RawPair before = read_raw(base());
    reopen();
    EXPECT_EQ(add(other), LM_ERR_DUPLICATE);
    EXPECT_EQ(isam_err, LM_ERR_DUPLICATE);
    close_pair();
    RawPair after = read_raw(base());
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(after.index, before.index);
    EXPECT_EQ(after.rows.size(), before.rows.size());
}

TEST_F(StoreSets, RecordsOfZeroKeysAreStoredButNotIndexed)
{
    Bytes zero(60, 0);
    // Byte 20 lies outside the 14-byte key, so the record is not all zero while its key is.
    zero[20] = 9;
    ASSERT_EQ(add(zero), 0);
    ASSERT_EQ(add(zero), 0); // no uniqueness among keys that are not indexed
    Bytes t(14, 0);
    EXPECT_EQ(lm_get_equal(t.data()), LM_ERR_NOT_FOUND);
    close_pair();
    RawPair raw = read_raw(base());
    // The 21 records from SetUp plus the two zero-key ones; the index holds only the 21 that have
    // keys.
    EXPECT_EQ(raw.rows.size(), 23u);
    EXPECT_EQ(raw.index.size(), 21u);
    EXPECT_TRUE(index_matches(raw));
}

TEST_F(StoreSets, BadLengthsAreRefused)
{
    Bytes r = make_record('Q', 0, {}, 48);
    // 13 is one byte short of a whole key.
    EXPECT_EQ(lm_add_record(r.data(), 13), LM_ERR_BAD_LENGTH);
    EXPECT_EQ(lm_add_record(r.data(), 0), LM_ERR_BAD_LENGTH);
    EXPECT_EQ(lm_add_record(nullptr, 48), LM_ERR_BAD_LENGTH);
    EXPECT_EQ(lm_add_record(r.data(), LM_RECORD_MAX + 1), LM_ERR_BAD_LENGTH);
    EXPECT_EQ(lm_add_record(r.data(), 14), 0); // just the key
}

TEST_F(StoreSets, RewriteKeepsThePositionForStepping)
{
    Bytes t = make_key('S', 0, {0});
    ASSERT_EQ(lm_first_in_set(t.data(), 4), 0);
    EXPECT_EQ(n_of(fixed)[1], -1);
    // grow the record a lot: the store must find its place again
    Bytes bigger = make_record('S', 0, {0, -1}, 3000, 0x70);
    ASSERT_EQ(lm_rewrite_record(bigger.data(), 3000), 0);
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[1], 0);
    // Stepping back reaches the rewritten record, and what is read is its new bytes.
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(last_read(), bigger);
    // shrink it again, step on
    Bytes smaller = make_record('S', 0, {0, -1}, 15, 0x20);
    ASSERT_EQ(lm_rewrite_record(smaller.data(), 15), 0);
    // The position stays on the rewritten N1 = -1, so the first next lands on N1 = 0 and the
    // second on N1 = 1.
    ASSERT_EQ(lm_next_in_set(), 0);
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(n_of(fixed)[1], 1);
    EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
    Bytes back = make_key('S', 0, {0, -1});
    ASSERT_EQ(lm_get_equal(back.data()), 0);
    EXPECT_EQ(last_read(), smaller);
}

TEST_F(StoreSets, RewriteWithAnotherKey)
{
    Bytes k = make_key('P', 0, {0});
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    // onto a key of another record: 2, nothing changed
    Bytes clash = make_record('P', 0, {1}, 104, 0x33);
    // A clash leaves the current record and its bytes unchanged.
    EXPECT_EQ(lm_rewrite_record(clash.data(), 104), LM_ERR_DUPLICATE);
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    EXPECT_EQ(last_read(), make_record('P', 0, {0}, 104));
    // onto a free key: the record moves and stepping continues from there
    Bytes moved = make_record('P', 0, {5}, 104, 0x44);
    ASSERT_EQ(lm_rewrite_record(moved.data(), 104), 0);
    EXPECT_EQ(lm_get_equal(k.data()), LM_ERR_NOT_FOUND);
    Bytes mk = make_key('P', 0, {5});
    ASSERT_EQ(lm_get_equal(mk.data()), 0);
    EXPECT_EQ(last_read(), moved);
    // With n = 2 the set is every P record, and the moved P/5 is its last, so the step back gives
    // P/2, the highest N0 left.
    ASSERT_EQ(lm_restart_set(2), 0);
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(n0_of(fixed), 2);
    close_pair();
    RawPair raw = read_raw(base());
    EXPECT_TRUE(index_matches(raw));
    // The move replaced an index entry rather than adding one.
    EXPECT_EQ(raw.index.size(), 21u);
}

TEST_F(StoreSets, FindRewrite)
{
    Bytes k = make_key('A', 0, {});
    Bytes header = make_record('A', 0, {}, 182, 0x21);
    // find_rewrite locates the record by key and rewrites it in one call, leaving it current.
    ASSERT_EQ(lm_find_rewrite(k.data(), header.data(), 182), 0);
    // no set started yet: the whole file; the rewritten record is current
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(fixed[0], 'P');
    Bytes missing = make_key('A', 1, {});
    EXPECT_EQ(lm_find_rewrite(missing.data(), header.data(), 182), LM_ERR_NOT_FOUND);
    // Reopening checks that the rewrite reached the file.
    reopen();
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    EXPECT_EQ(last_read(), header);
}

TEST_F(StoreSets, FixedLengthFileReadsAndWritesTheFixedPart)
{
    close_pair();
    // Slot 2 is borrowed for a fixed-length definition copied from the tender's, with 32-byte
    // records; it is cleared at the end.
    LmFileDef& d = lm_file_defs[2];
    d = lm_file_defs[LM_DEF_TENDER];
    d.variable = 0;
    d.fixed_len = 32;
    desc.flags = 0;
    ASSERT_EQ(lm_create_file(2, (dir() + "/fixed").c_str()), 0);
    Bytes r = make_record('F', 0, {3}, 40, 0x50);
    // In a fixed-length file the length argument is ignored, and only the first 32 bytes of the
    // 40-byte record are stored.
    ASSERT_EQ(lm_add_record(r.data(), 0), 0); // length ignored
    Bytes k = make_key('F', 0, {3});
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    EXPECT_EQ(std::memcmp(fixed, r.data(), 32), 0);
    EXPECT_EQ(desc.var_len, 32);
    lm_close_file(2);
    d = LmFileDef{};
    d.file_no = -1;
}
