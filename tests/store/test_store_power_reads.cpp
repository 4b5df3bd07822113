// Read faults on an open pair: from a chosen read on, every read of one of
// its files fails or returns a scrambled page. A read must then fail (or
// end the program through the damaged-index path), never deliver another
// record or take a fault for the end of the rows; nothing on disk changes
// but the deleted index, and the pair opens afterwards with every record.
#include "test_store_power_fixture.h"

#include <set>
#include <sqlite3.h>

using namespace storetest;

namespace
{

constexpr int RECORDS = 600; // several index pages

// Records short enough to stay on their page: a scrambled overflow page
// would only change record bytes, which nothing below SQLite can see.
Bytes record_no(int i)
{
    return make_record('S', 0, {static_cast<short>(i)}, 60 + i % 90, 0x21);
}

struct ReadCase {
    const char* suffix;
    ReadFault how;
};

const ReadCase read_cases[] = {
    {"/t.lrm", ReadFault::IoError},
    {"/t.lmx", ReadFault::IoError},
    {"/t.lrm", ReadFault::Garbage},
    {"/t.lmx", ReadFault::Garbage},
};

} // namespace

class StorePowerReads : public PowerTest
{
  protected:
    void SetUp() override
    {
        PowerTest::SetUp();
        std::vector<Bytes> recs;
        for (int i = 0; i < RECORDS; ++i)
            recs.push_back(record_no(i));
        make_pristine(recs);
    }

    // In the child. The open walks both files; a tight heap keeps SQLite
    // from holding them in its page cache, so that later reads go to the disk.
    void open_with_small_cache()
    {
        sqlite3_soft_heap_limit64(1);
        if (lm_open_file(LM_DEF_TENDER, pair().c_str()) != LM_OK)
            ::_exit(4);
    }

    // In the child: every record by key, then the whole file stepped,
    // each result acknowledged; reads counted up to there.
    void read_everything()
    {
        for (int i = 0; i < RECORDS; ++i) {
            const Bytes k = make_key('S', 0, {static_cast<short>(i)});
            const int rc = lm_get_equal(k.data());
            ack("g " + std::to_string(i) + " " + std::to_string(rc) + " " +
                std::to_string(rc == LM_OK && last_read() == record_no(i)));
        }
        int n = 0, rc = lm_first_record();
        const int first_rc = rc;
        for (; rc == LM_OK; rc = lm_next_in_set()) {
            const Bytes r = last_read();
            if (r != record_no(n))
                break;
            ++n;
        }
        ack("s " + std::to_string(first_rc) + " " + std::to_string(n) + " " + std::to_string(rc));
        ack("reads " + std::to_string(fault_vfs_reads()));
    }
};

TEST_F(StorePowerReads, ReadFaultNeverDeliversWrongRecordsNorChangesTheData)
{
    const Bytes added = make_record('S', 0, {1000}, 70, 0x44);
    for (const ReadCase& c : read_cases) {
        SCOPED_TRACE(testing::Message()
                     << c.suffix << (c.how == ReadFault::IoError ? " i/o error" : " garbage"));
        restore();
        int reads = -1;
        in_child([&] {
            open_with_small_cache();
            fault_vfs_fail_reads(c.suffix, -1, c.how);
            read_everything();
        });
        for (const std::string& l : acks())
            if (l.rfind("reads ", 0) == 0)
                reads = std::stoi(l.substr(6));
        ASSERT_GT(reads, 0);
        // the first reads, then a spread over the rest (and none at all)
        std::set<int> moments{reads};
        for (int i = 0; i < 4; ++i)
            moments.insert(std::min(i, reads));
        for (int i = 1; i < 16; ++i)
            moments.insert(reads * i / 16);
        RecordProperty(std::string(c.suffix) +
                           (c.how == ReadFault::IoError ? " error" : " garbage") + " reads",
                       reads);
        for (int from : moments) {
            SCOPED_TRACE(testing::Message() << "reads fail from " << from);
            restore();
            const int status = in_child([&] {
                open_with_small_cache();
                fault_vfs_fail_reads(c.suffix, from, c.how);
                read_everything();
                // the disk is well again: a write must not carry a bad
                // page of the cache onto it
                fault_vfs_fail_reads("", -1, c.how);
                ack("added " + std::to_string(add(added)));
            });
            // 157: an add that met the damage, where the program's reactions
            // are installed, ends as fatal
            EXPECT_TRUE(exited_with(status, 0) || exited_with(status, 157)) << status;
            bool stepped_all = false, ended = false, added_ok = false;
            for (const std::string& l : acks()) {
                std::istringstream in(l);
                std::string what;
                in >> what;
                if (what == "g") {
                    int i = -1, rc = 0, ok = 0;
                    in >> i >> rc >> ok;
                    EXPECT_TRUE(rc == LM_OK || rc == LM_ERR_READ_FAILED || rc == LM_ERR_UNREADABLE)
                        << "record " << i << " read gave " << rc;
                    if (rc == LM_OK) {
                        EXPECT_TRUE(ok) << "record " << i << " read back changed";
                    }
                } else if (what == "s") {
                    int first = 0, n = 0, last = 0;
                    in >> first >> n >> last;
                    // stepping ends at the end of the file or with the
                    // damage named as such, never early as if the set ended
                    stepped_all = n == RECORDS && last == LM_ERR_NOT_FOUND;
                    EXPECT_TRUE(stepped_all || last == LM_ERR_READ_FAILED ||
                                (n == 0 && first == LM_ERR_READ_FAILED))
                        << "stepping stopped after " << n << " records with " << last;
                } else if (what == "reads") {
                    ended = true;
                } else if (what == "added") {
                    int rc = -1;
                    in >> rc;
                    added_ok = rc == LM_OK;
                }
            }
            const bool index_there = std::filesystem::exists(pair() + ".lmx");
            // the damaged-index path is the only way out before the end
            EXPECT_TRUE(ended || !index_there);
            auto expected = before.data;
            if (added_ok)
                expected[make_key('S', 0, {1000})] = added;
            Reopened got = reopen_and_read();
            expect_whole(got);
            EXPECT_EQ(got.raw.data, expected);
            EXPECT_EQ(got.stepped, indexed(got.raw));
        }
    }
}
