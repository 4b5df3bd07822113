// Speed of the record store on 100,000 records of about 120 bytes: a set
// scan in key order, 10,000 reads by key and 1,000 durable rewrites that
// change values, each next to the same work done with plain SQLite calls on
// a copy of the same pair in the same run.
#include "store/record_store.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>

namespace
{

constexpr int record_count = 100000;
constexpr int point_reads = 10000;
constexpr int rewrites = 1000;

QTemporaryDir* folder = nullptr;
std::string store_base, raw_base;
char fixed[1300];
char* holder = nullptr;
lm_file_desc desc = {-1, -1, fixed, &holder, LM_DESC_VARIABLE, 0, ".lrm", ".lmx"};
std::vector<std::vector<unsigned char>> keys; // index form, random order
std::vector<std::vector<unsigned char>> records;
sqlite3* raw = nullptr;

// Record i: an item of 100 chapters of 1,000 numbers, 100 to 140 bytes.
std::vector<unsigned char> make_record(int i, int version)
{
    std::vector<unsigned char> r(static_cast<std::size_t>(100 + i % 41), 0);
    r[0] = 'S';
    const short n0 = static_cast<short>(i / 1000 - 50), n1 = static_cast<short>(i % 1000 - 500);
    std::memcpy(&r[2], &n0, 2);
    std::memcpy(&r[4], &n1, 2);
    const double price = 1.5 * i + version;
    std::memcpy(&r[24], &price, 8);
    for (std::size_t b = 48; b < r.size(); ++b)
        r[b] = static_cast<unsigned char>('a' + (i + static_cast<int>(b)) % 26);
    return r;
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s failed: %d\n", what, isam_err);
    std::exit(1);
}

void open_store()
{
    lm_curr_desc = &desc;
    if (lm_open_file(LM_DEF_TENDER, store_base.c_str()) != 0)
        fail("open");
}

void exec_raw(const char* sql)
{
    if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(raw));
        std::exit(1);
    }
}

// The pair is written through the store (without syncing, as a temporary
// pair, to save time), then copied for the plain SQLite side.
void build()
{
    folder = new QTemporaryDir;
    store_base = folder->path().toStdString() + "/bench";
    raw_base = folder->path().toStdString() + "/raw";
    lm_store_init();
    desc.flags = LM_DESC_VARIABLE | LM_DESC_NO_SYNC;
    lm_curr_desc = &desc;
    if (lm_create_file(LM_DEF_TENDER, store_base.c_str()) != 0)
        fail("create");
    std::vector<int> order(record_count);
    for (int i = 0; i < record_count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) {
        auto r = make_record(i, 0);
        if (lm_add_record(r.data(), static_cast<int>(r.size())) != 0)
            fail("add");
        std::vector<unsigned char> k(r.begin(), r.begin() + 14);
        lm_key_transform(desc.key_no, k.data());
        keys.push_back(std::move(k));
    }
    lm_close_file(LM_DEF_TENDER);
    desc.flags = LM_DESC_VARIABLE; // the tender's durable setting from here on
    for (const char* ext : {".lrm", ".lmx"})
        std::filesystem::copy_file(store_base + ext, raw_base + ext);

    sqlite3_open_v2((raw_base + ".lrm").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::string attach = "ATTACH '" + raw_base + ".lmx' AS idx";
    exec_raw("PRAGMA locking_mode=EXCLUSIVE");
    exec_raw(attach.c_str());
    exec_raw("PRAGMA main.synchronous=FULL; PRAGMA idx.synchronous=FULL;"
             "PRAGMA main.cache_size=-16384; PRAGMA idx.cache_size=-8192;"
             "BEGIN EXCLUSIVE; COMMIT;");
    open_store();
}

const char* raw_read_sql =
    "SELECT k.key, d.rec FROM idx.keys AS k JOIN main.records AS d ON d.id = k.id ";

// Plain SQLite keeps the record as the store does: copied out of the row.
std::vector<unsigned char> raw_buffer(2048);
inline void take_row(sqlite3_stmt* st)
{
    const int n = sqlite3_column_bytes(st, 1);
    std::memcpy(raw_buffer.data(), sqlite3_column_blob(st, 1), static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(raw_buffer.data());
}

// Seconds per operation, shown with an SI prefix (u = microseconds).
benchmark::Counter per_op(int ops)
{
    return benchmark::Counter(static_cast<double>(ops),
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

void BM_Store_SetScan(benchmark::State& state)
{
    const unsigned char target[14] = {'S', 0};
    for (auto _ : state) {
        int n = 0;
        for (int rc = lm_first_in_set(target, 2); rc == 0; rc = lm_next_in_set())
            ++n;
        if (n != record_count)
            fail("scan count");
    }
    state.counters["per_record"] = per_op(record_count);
}

void BM_Raw_SetScan(benchmark::State& state)
{
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        std::string(raw_read_sql) + "WHERE k.key >= ?1 AND k.key < ?2 ORDER BY k.key";
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
    const unsigned char low[2] = {'S', 0}, high[2] = {'S', 1};
    for (auto _ : state) {
        sqlite3_bind_blob(st, 1, low, 2, SQLITE_STATIC);
        sqlite3_bind_blob(st, 2, high, 2, SQLITE_STATIC);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            take_row(st);
            ++n;
        }
        sqlite3_reset(st);
        if (n != record_count)
            fail("raw scan count");
    }
    sqlite3_finalize(st);
    state.counters["per_record"] = per_op(record_count);
}

void BM_Store_GetEqual(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < point_reads; ++i)
            if (lm_get_equal(keys[static_cast<std::size_t>(i * 7 % record_count)].data()) != 0)
                fail("get_equal");
    }
    state.counters["per_read"] = per_op(point_reads);
}

// The floor named for a point read: inside one read transaction.
void BM_Raw_GetEqual(benchmark::State& state)
{
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string(raw_read_sql) + "WHERE k.key = ?1";
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
    for (auto _ : state) {
        exec_raw("BEGIN");
        for (int i = 0; i < point_reads; ++i) {
            sqlite3_bind_blob(st, 1, keys[static_cast<std::size_t>(i * 7 % record_count)].data(),
                              14, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_ROW)
                fail("raw get_equal");
            take_row(st);
            sqlite3_reset(st);
        }
        exec_raw("COMMIT");
    }
    sqlite3_finalize(st);
    state.counters["per_read"] = per_op(point_reads);
}

int version = 0;

// Rewrites change the price, as the program does; each one is durable.
void BM_Store_Rewrite(benchmark::State& state)
{
    for (auto _ : state) {
        ++version;
        for (int i = 0; i < rewrites; ++i) {
            const int n = i * 97 % record_count;
            auto r = make_record(n, version);
            std::vector<unsigned char> k(r.begin(), r.begin() + 14);
            lm_key_transform(desc.key_no, k.data());
            if (lm_find_rewrite(k.data(), r.data(), static_cast<int>(r.size())) != 0)
                fail("rewrite");
        }
    }
    state.counters["per_rewrite"] = per_op(rewrites);
}

void BM_Raw_Rewrite(benchmark::State& state)
{
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw, "SELECT id FROM idx.keys WHERE key = ?1", -1, &find, nullptr);
    sqlite3_prepare_v2(raw, "UPDATE main.records SET rec = ?2 WHERE id = ?1", -1, &update, nullptr);
    for (auto _ : state) {
        ++version;
        for (int i = 0; i < rewrites; ++i) {
            const int n = i * 97 % record_count;
            auto r = make_record(n, version);
            std::vector<unsigned char> k(r.begin(), r.begin() + 14);
            lm_key_transform(-1, k.data());
            exec_raw("BEGIN");
            sqlite3_bind_blob(find, 1, k.data(), 14, SQLITE_STATIC);
            if (sqlite3_step(find) != SQLITE_ROW)
                fail("raw find");
            sqlite3_int64 id = sqlite3_column_int64(find, 0);
            sqlite3_reset(find);
            sqlite3_bind_int64(update, 1, id);
            sqlite3_bind_blob(update, 2, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
            sqlite3_step(update);
            sqlite3_reset(update);
            exec_raw("COMMIT");
        }
    }
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    state.counters["per_rewrite"] = per_op(rewrites);
}

BENCHMARK(BM_Store_SetScan)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Raw_SetScan)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Store_GetEqual)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Raw_GetEqual)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Store_Rewrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Raw_Rewrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    build();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lm_close_file(LM_DEF_TENDER);
    sqlite3_close(raw);
    std::free(holder);
    delete folder;
    return 0;
}

#else
int main()
{
    std::fprintf(stderr, "bench_record_store needs Google Benchmark (libbenchmark-dev)\n");
    return 0;
}
#endif
