// A writer killed at random moments loses no acknowledged write, and the
// pair it leaves opens with an index that matches its data file.
// STORE_KILL_RUNS sets the number of runs (scripts/stress-store.sh), and
// STORE_KILL_SEED the seed of the kill moments.
#include "store_fixture.h"

#include "kill_records.h"

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

using namespace storetest;

namespace
{

int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace

class StoreKill : public StoreTest
{
};

TEST_F(StoreKill, KilledWriterLosesNoAcknowledgedWrite)
{
    const int runs = env_int("STORE_KILL_RUNS", 30);
    const auto seed = static_cast<unsigned>(
        env_int("STORE_KILL_SEED",
                static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                 0x7FFFFFFF)));
    std::mt19937 rng(seed);
    desc.flags = LM_DESC_VARIABLE; // durable, as a tender
    int total_acks = 0, in_flight_seen = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run << " seed " << seed);
        const std::string pair = dir() + "/k" + std::to_string(run);
        ASSERT_EQ(lm_create_file(LM_DEF_TENDER, pair.c_str()), 0);
        lm_close_file(LM_DEF_TENDER);

        QProcess writer;
        writer.start(QString::fromStdString(helper_path()),
                     {"write", QString::fromStdString(pair), QString::number(run + 1)});
        ASSERT_TRUE(writer.waitForStarted(10000));
        while (!writer.canReadLine())
            ASSERT_TRUE(writer.waitForReadyRead(10000));
        ASSERT_EQ(writer.readLine().trimmed(), QByteArray("ready"));
        // Let a few writes through (how long one takes depends on the disk),
        // then kill it at a random moment of the next ones.
        QByteArray seen;
        const int let_through = static_cast<int>(rng() % 4);
        while (seen.count('\n') < let_through && writer.waitForReadyRead(10000))
            seen += writer.readAllStandardOutput();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        seen += writer.readAllStandardOutput();

        // acknowledged versions: complete lines only
        int acked[killrec::KEYS];
        for (int& v : acked)
            v = -1;
        std::istringstream out(seen.toStdString());
        std::string line;
        while (std::getline(out, line)) {
            if (out.eof())
                break; // a line cut by the kill is no acknowledgement
            int k = -1, v = -1;
            std::istringstream(line) >> k >> v;
            ASSERT_TRUE(k >= 0 && k < killrec::KEYS && v >= 0) << line;
            ASSERT_EQ(v, acked[k] + 1) << "writer acknowledged out of order";
            acked[k] = v;
            ++total_acks;
        }

        // The store's own open recovers what the writer left. Beyond the
        // acknowledged state at most the one write in flight may be there.
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, pair.c_str()), 0);
        int present = 0, in_flight = 0;
        for (int k = 0; k < killrec::KEYS; ++k) {
            Bytes key = killrec::record(k, 0);
            key.resize(14);
            lm_key_transform(desc.key_no, key.data());
            int rc = lm_get_equal(key.data());
            if (acked[k] < 0 && rc == LM_ERR_NOT_FOUND)
                continue;
            ASSERT_EQ(rc, 0) << "record " << k << " acknowledged at version " << acked[k];
            ++present;
            Bytes got = last_read();
            int v = killrec::version_of(got);
            if (v != acked[k]) {
                ASSERT_EQ(v, acked[k] + 1) << "record " << k;
                ++in_flight;
            }
            EXPECT_EQ(got, killrec::record(k, v)) << "record " << k << " torn";
        }
        EXPECT_LE(in_flight, 1);
        in_flight_seen += in_flight;
        int stepped = 0;
        for (int rc = lm_first_record(); rc == 0; rc = lm_next_in_set())
            ++stepped;
        EXPECT_EQ(stepped, present);
        lm_close_file(LM_DEF_TENDER);
        RawPair raw = read_raw(pair);
        ASSERT_TRUE(raw.ok);
        EXPECT_TRUE(raw.integrity);
        EXPECT_TRUE(index_matches(raw));
        EXPECT_EQ(raw.rows.size(), static_cast<std::size_t>(present));
    }
    RecordProperty("acknowledged_writes", total_acks);
    RecordProperty("in_flight_found", in_flight_seen);
    EXPECT_GT(total_acks, 0);
}
