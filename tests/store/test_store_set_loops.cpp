// Set loops that read or rewrite records of other kinds between their steps
// (as the totals and the bid walk their items) stay in their set: every
// record of the set once, in order, then the end, never a record outside.
#include "store_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

using namespace storetest;

namespace
{

// A pair whose kinds sort around each other: totals '2' open the file,
// levels 'M' and 'R' lie below the items 'S', level 'T' above them and a
// single 'Z' closes the file.
std::vector<Bytes> file_records()
{
    return {
        make_record('2', 0, {1}, 60),       make_record('2', 0, {2}, 60),
        make_record('M', 0, {1}, 70),       make_record('M', 0, {2}, 70),
        make_record('R', 0, {1, 1}, 80),    make_record('S', 0, {1, 1, 1}, 90),
        make_record('S', 0, {1, 1, 2}, 91), make_record('S', 0, {1, 2, 1}, 92),
        make_record('S', 0, {2, 1, 1}, 93), make_record('T', 0, {1, 1, 1}, 100),
        make_record('Z', 0, {}, 50),
    };
}

Bytes key_of(const Bytes& record)
{
    Bytes k(record.begin(), record.begin() + 14);
    lm_key_transform(-1, k.data());
    return k;
}

// "S(1,1,2)" for an index-form key, so that a failure reads as records.
std::string shown(const Bytes& key)
{
    std::string t(1, static_cast<char>(key[0]));
    t += "(";
    for (int i = 0; i < 6; ++i) {
        int v = static_cast<short>((key[2 + 2 * i] ^ 0x80) << 8 | key[3 + 2 * i]);
        t += (i ? "," : "") + std::to_string(v);
    }
    return t + ")";
}

std::vector<std::string> shown(const std::vector<Bytes>& keys)
{
    std::vector<std::string> v;
    for (const Bytes& k : keys)
        v.push_back(shown(k));
    return v;
}

struct SetCase {
    const char* name;
    Bytes target;
    int n;
};

// What a loop does between two of its steps.
enum class Between {
    Nothing,
    ReadJustBelow, // the record right below the set
    ReadFirst,     // the file's first record (when outside the set)
    ReadJustAbove, // the record right above the set
    ReadLast,      // the file's last record (when outside the set)
    RewriteBelow,  // find-and-rewrite of the record right below, new contents
    RewriteAbove,  // the same above
    GetGeAbove,    // lm_get_ge on the first key past the set
    ReadMissing,   // a read by key that finds nothing
    AddOtherKind,  // a new record of a kind no set here selects
    KeyAfterBelow, // an index look-up that reads no record
};

const char* name_of(Between b)
{
    static const char* const names[] = {
        "nothing",      "read just below", "read first",      "read just above",
        "read last",    "rewrite below",   "rewrite above",   "get_ge above",
        "read missing", "add other kind",  "key after below",
    };
    return names[static_cast<int>(b)];
}

class StoreSetLoops : public StoreTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        records = file_records();
        create_with(records);
    }

    // Keys of the file in key order, split around the set.
    void split(const SetCase& c, std::vector<Bytes>& below, std::vector<Bytes>& inside,
               std::vector<Bytes>& above) const
    {
        std::vector<Bytes> keys;
        for (const Bytes& r : records)
            keys.push_back(key_of(r));
        std::sort(keys.begin(), keys.end());
        for (const Bytes& k : keys) {
            const int order = std::memcmp(k.data(), c.target.data(), static_cast<std::size_t>(c.n));
            (order < 0 ? below : order == 0 ? inside : above).push_back(k);
        }
    }

    Bytes record_of(const Bytes& key) const
    {
        for (const Bytes& r : records)
            if (key_of(r) == key)
                return r;
        return {};
    }

    void between(Between b, const SetCase& c)
    {
        std::vector<Bytes> below, inside, above;
        split(c, below, inside, above);
        const Bytes missing = make_key('0', 9, {});
        const Bytes& just_below = below.empty() ? missing : below.back();
        const Bytes& just_above = above.empty() ? missing : above.front();
        switch (b) {
        case Between::Nothing:
            break;
        case Between::ReadJustBelow:
            lm_get_equal(just_below.data());
            break;
        case Between::ReadFirst:
            lm_get_equal((below.empty() ? missing : below.front()).data());
            break;
        case Between::ReadJustAbove:
            lm_get_equal(just_above.data());
            break;
        case Between::ReadLast:
            lm_get_equal((above.empty() ? missing : above.back()).data());
            break;
        case Between::RewriteBelow:
        case Between::RewriteAbove: {
            const Bytes& k = b == Between::RewriteBelow ? just_below : just_above;
            Bytes r = record_of(k);
            if (r.empty()) {
                lm_get_equal(missing.data());
                break;
            }
            r.back() = static_cast<unsigned char>(++rewrites);
            r.push_back(static_cast<unsigned char>(rewrites)); // longer each time
            EXPECT_EQ(lm_find_rewrite(k.data(), r.data(), static_cast<int>(r.size())), 0);
            break;
        }
        case Between::GetGeAbove: {
            Bytes past = c.target;
            std::fill(past.begin() + c.n, past.end(), 0xFF);
            lm_get_ge(past.data());
            break;
        }
        case Between::ReadMissing:
            EXPECT_EQ(lm_get_equal(missing.data()), LM_ERR_NOT_FOUND);
            break;
        case Between::AddOtherKind:
            EXPECT_EQ(add(make_record('Q', 0, {++added}, 40)), 0);
            break;
        case Between::KeyAfterBelow: {
            Bytes from = just_below, found(14, 0);
            lm_key_after(desc.key_no, from.data(), found.data());
            break;
        }
        }
    }

    // Walks the set with `b` between steps; the keys handed out.
    std::vector<Bytes> walk(const SetCase& c, Between b, bool backward)
    {
        std::vector<Bytes> seen;
        int rc =
            backward ? lm_last_in_set(c.target.data(), c.n) : lm_first_in_set(c.target.data(), c.n);
        for (int guard = 0; rc == 0 && guard < 50; ++guard) {
            seen.push_back(key_of(Bytes(fixed, fixed + 14)));
            between(b, c);
            rc = backward ? lm_prev_in_set() : lm_next_in_set();
        }
        EXPECT_EQ(rc, LM_ERR_NOT_FOUND);
        // The end stays the end: no step wraps to the set again.
        between(b, c);
        EXPECT_EQ(backward ? lm_prev_in_set() : lm_next_in_set(), LM_ERR_NOT_FOUND);
        between(b, c);
        EXPECT_EQ(backward ? lm_prev_in_set() : lm_next_in_set(), LM_ERR_NOT_FOUND);
        return seen;
    }

    std::vector<Bytes> records;
    int rewrites = 0;
    short added = 0;
};

const SetCase set_cases[] = {
    {"totals at the start of the file", make_key('2', 0, {}), 2},
    {"items in the middle", make_key('S', 0, {}), 2},
    {"items of chapter 1 (items above and below)", make_key('S', 0, {1}), 4},
    {"one item of chapter 2 (the last item)", make_key('S', 0, {2}), 4},
    {"single level R in the middle", make_key('R', 0, {}), 2},
    {"single record at the end of the file", make_key('Z', 0, {}), 2},
    {"empty set between kinds", make_key('N', 0, {}), 2},
    {"empty set before every record", make_key('0', 0, {}), 1},
    {"empty set after every record", make_key('z', 0, {}), 1},
    {"empty set inside the items", make_key('S', 0, {1, 3}), 6},
};

const Between all_between[] = {
    Between::Nothing,     Between::ReadJustBelow, Between::ReadFirst,     Between::ReadJustAbove,
    Between::ReadLast,    Between::RewriteBelow,  Between::RewriteAbove,  Between::GetGeAbove,
    Between::ReadMissing, Between::AddOtherKind,  Between::KeyAfterBelow,
};

} // namespace

TEST_F(StoreSetLoops, ReadsAndRewritesOfOtherKindsBetweenStepsKeepTheLoopInItsSet)
{
    for (const SetCase& c : set_cases)
        for (Between b : all_between)
            for (bool backward : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(b) << ", "
                                                << (backward ? "backward" : "forward"));
                std::vector<Bytes> below, expected, above;
                split(c, below, expected, above);
                if (backward)
                    std::reverse(expected.begin(), expected.end());
                EXPECT_EQ(shown(walk(c, b, backward)), shown(expected));
            }
}

TEST_F(StoreSetLoops, EmptySetHandsOutNothingWhateverIsReadAfterIt)
{
    const Bytes empty = make_key('N', 0, {});
    const Bytes others[] = {make_key('M', 0, {2}), make_key('R', 0, {1, 1}), make_key('2', 0, {1}),
                            make_key('Z', 0, {})};
    for (const Bytes& other : others)
        for (bool backward : {false, true}) {
            SCOPED_TRACE(testing::Message() << "read " << char(other[0]) << ", "
                                            << (backward ? "backward" : "forward"));
            ASSERT_EQ(backward ? lm_last_in_set(empty.data(), 2) : lm_first_in_set(empty.data(), 2),
                      LM_ERR_NOT_FOUND);
            ASSERT_EQ(lm_get_equal(other.data()), 0);
            EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
            EXPECT_EQ(lm_prev_in_set(), LM_ERR_NOT_FOUND);
            // the record read stays the current one for a rewrite
            Bytes r = record_of(other);
            r.push_back(0x11);
            EXPECT_EQ(lm_rewrite_record(r.data(), static_cast<int>(r.size())), 0);
            ASSERT_EQ(lm_get_equal(other.data()), 0);
            EXPECT_EQ(last_read(), r);
            *std::find(records.begin(), records.end(), record_of(other)) = r;
        }
}

// A record of the set rewritten under a key outside it: the loop goes on
// with the record after its old place and never meets it again.
TEST_F(StoreSetLoops, RecordRewrittenOutOfTheSetLeavesTheLoopWhereItWas)
{
    const Bytes items = make_key('S', 0, {});
    struct Case {
        const char* name;
        bool backward;
        unsigned char new_kind;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"forward, moved above",
         false,
         'Y',
         {make_key('S', 0, {1, 1, 1}), make_key('S', 0, {1, 1, 2}), make_key('S', 0, {1, 2, 1}),
          make_key('S', 0, {2, 1, 1})}},
        {"forward, moved below",
         false,
         'P',
         {make_key('S', 0, {1, 1, 1}), make_key('S', 0, {1, 1, 2}), make_key('S', 0, {1, 2, 1}),
          make_key('S', 0, {2, 1, 1})}},
        {"backward, moved below",
         true,
         'P',
         {make_key('S', 0, {2, 1, 1}), make_key('S', 0, {1, 2, 1}), make_key('S', 0, {1, 1, 2}),
          make_key('S', 0, {1, 1, 1})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_pair();
        std::filesystem::remove(base() + ".lrm");
        std::filesystem::remove(base() + ".lmx");
        create_with(file_records());
        std::vector<Bytes> seen;
        int rc = c.backward ? lm_last_in_set(items.data(), 2) : lm_first_in_set(items.data(), 2);
        for (int guard = 0; rc == 0 && guard < 20; ++guard) {
            Bytes now = key_of(Bytes(fixed, fixed + 14));
            seen.push_back(now);
            if (seen.size() == 2) {
                Bytes moved = last_read();
                moved[0] = c.new_kind;
                ASSERT_EQ(lm_rewrite_record(moved.data(), static_cast<int>(moved.size())), 0);
            }
            rc = c.backward ? lm_prev_in_set() : lm_next_in_set();
        }
        EXPECT_EQ(rc, LM_ERR_NOT_FOUND);
        EXPECT_EQ(shown(seen), shown(c.expected));
        // walked again, the set no longer holds the moved record
        seen.clear();
        for (rc = lm_first_in_set(items.data(), 2); rc == 0; rc = lm_next_in_set())
            seen.push_back(key_of(Bytes(fixed, fixed + 14)));
        EXPECT_EQ(seen.size(), 3u);
    }
}
