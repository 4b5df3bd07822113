// Speed of the tender store on a tender of 100,000 items, each step next to
// the same work done with plain SQLite calls on the same pair in the same run.
// Usage: bench_tender_store [TENDER [--open-only]]  (default: a tender generated in a
// temporary folder; a TENDER that does not exist yet is generated there and
// kept for the next runs; a tender made by "tender-tool generate" may be
// given instead).
#include "shell/state.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <string>
#include <time.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Returns the CPU time the whole process has used so far, in milliseconds: tv_sec 2 and tv_nsec
// 500,000,000 give 2,500. Unlike the wall clock, time spent waiting on the disk or on other
// processes is left out.
double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Sorts a copy, so the caller's order is kept. With an even count it returns the upper of the two
// middle values: {1, 2, 3, 4} gives v[2], which is 3. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Only generate stops at this count. A tender given on the command line may hold a different
// number, which collect_keys reports.
const int item_count = 100000;

// Item keys in index form, in key order.
std::vector<std::string> item_keys;

// Adds the record through the descriptor that is current at the time. Any failure ends the process
// and prints isam_err, so a half-built tender never goes on to be measured.
void put_record(std::vector<unsigned char>& r)
{
    if (lm_add_record(r.data(), static_cast<int>(r.size())) != 0) {
        std::fprintf(stderr, "add failed: %d\n", isam_err);
        std::exit(1);
    }
}

// A tender with the records the gates read and 100,000 items of 80 to 330
// bytes under chapters, sub-chapters and sections.
void generate(const std::string& path)
{
    // These are static because desc points at fixed and holder, and lm_curr_desc keeps pointing at
    // desc after this function returns.
    static char fixed[1300];
    static char* holder = nullptr;
    static lm_file_desc desc = {-1, -1,     fixed, &holder, LM_DESC_VARIABLE | LM_DESC_NO_SYNC,
                                0,  ".lrm", ".lmx"};
    lm_curr_desc = &desc;
    if (lm_create_file(LM_DEF_TENDER, path.c_str()) != 0) {
        std::fprintf(stderr, "cannot create %s: %d\n", path.c_str(), isam_err);
        std::exit(1);
    }
    std::vector<unsigned char> r(LM_HEADER_LEN, 0);
    r[0] = 'A';
    std::memcpy(&r[LM_HEADER_NAME], "Benchmark tender", 16);
    lm_put_i16(r.data(), LM_HEADER_FORMAT_LEVEL, 3);
    put_record(r);
    // The 'K' record carries six key-level widths, {0, 2, 2, 2, 3, 0}. Flags 3 are set only on the
    // levels that have a width. These four levels are the ones the item keys below fill: chapter,
    // sub-chapter, section and item.
    r.assign(LM_SET_LEN, 0);
    r[0] = 'K';
    r[1] = 1;
    const unsigned char widths[6] = {0, 2, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        r[LM_SET_WIDTHS + i] = widths[i];
        r[LM_SET_FLAGS + i] = widths[i] ? 3 : 0;
    }
    r[LM_SET_SEPARATOR] = '.';
    lm_put_float(r.data(), LM_SET_ISSUING_VERSION, 2.90f);
    put_record(r);
    for (int sub : {10, 11}) {
        r.assign(LM_DISC_LEN, 0);
        r[0] = 'N';
        r[1] = static_cast<unsigned char>(sub);
        put_record(r);
    }
    // The fixed seed makes every generated tender hold the same units, quantities and
    // descriptions, so runs can be compared.
    std::mt19937 rng(42);
    const char* words[] = {"excavation", "concrete", "B-30",         "reinforcement", "including",
                           "formwork",   "tiles",    "60/60",        "plaster",       "two",
                           "coats",      "supply",   "installation", "measured",      "net",
                           "according",  "drawings"};
    int made = 0;
    // A section holds 20 items, a sub-chapter 5 sections and a chapter 10 sub-chapters, so each
    // chapter holds 1,000 items. For 100,000 items that makes chapters 1 to 100. Every level
    // checks made, so the nest stops exactly at item_count.
    for (short ch = 1; made < item_count; ++ch)
        for (short sb = 1; sb <= 10 && made < item_count; ++sb)
            for (short sc = 1; sc <= 5 && made < item_count; ++sc)
                for (short it = 1; it <= 20 && made < item_count; ++it, ++made) {
                    LmTenderKey k{'S', 0, {0, ch, sb, sc, it, 0}};
                    // Every byte before the description starts at zero. The key, unit and quantity
                    // are written into them, and the other fields, the price among them, stay
                    // zero.
                    r.assign(LM_ITEM_DESCRIPTION, 0);
                    lm_key_put(r.data(), &k);
                    r[LM_ITEM_UNIT] = static_cast<unsigned char>(1 + rng() % 12);
                    lm_put_double(r.data(), LM_ITEM_QUANTITY, (1 + rng() % 100000) / 100.0);
                    // The target length is 30 to 279 bytes. Whole words are appended until the
                    // target is reached, so a description can overshoot by one word and its space.
                    // A 127 byte then closes it.
                    int len = 30 + static_cast<int>(rng() % 250);
                    while (static_cast<int>(r.size()) < LM_ITEM_DESCRIPTION + len) {
                        const char* w = words[rng() % (sizeof words / sizeof *words)];
                        r.insert(r.end(), w, w + std::strlen(w));
                        r.push_back(' ');
                    }
                    r.push_back(127);
                    put_record(r);
                }
    // The 'G' record is first added with a zero stamp, then rewritten with lm_file_size taken
    // after the add. The stamp therefore reflects a file that already holds every record, G
    // included.
    r.assign(LM_FILE_INFO_LEN, 0);
    r[0] = 'G';
    put_record(r);
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'G', 0, nullptr);
    lm_put_i32(r.data(), LM_FILE_INFO_STAMP, static_cast<int>(lm_file_size()));
    lm_find_rewrite(key, r.data(), static_cast<int>(r.size()));
    lm_close_file(LM_DEF_TENDER);
}

// Reads every 'S' record in set order and turns each key into index form with
// lm_key_transform(-1). The keys fill item_keys, from which the read and rewrite steps draw. Their
// count is whatever the file holds.
void collect_keys(const std::string& path)
{
    lm_open_tender(path.c_str());
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'S', 0, nullptr);
    for (int rc = lm_first_in_set(key, 2); rc == 0; rc = lm_next_in_set()) {
        unsigned char k[LM_TENDER_KEY_LEN];
        std::memcpy(k, lm_tender_record, LM_TENDER_KEY_LEN);
        lm_key_transform(-1, k);
        item_keys.emplace_back(reinterpret_cast<char*>(k), LM_TENDER_KEY_LEN);
    }
    lm_close_tender();
}

// ---- plain SQLite on the same pair ----------------------------------------

sqlite3* raw_db = nullptr;

void raw_exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(raw_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, err ? err : "");
        std::exit(1);
    }
}

sqlite3_stmt* raw_prepare(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw_db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(raw_db));
        std::exit(1);
    }
    return st;
}

// Keys live in the attached index file, records in the main one, and the join is made on id. The
// trailing space lets each caller append its own WHERE clause.
const char raw_read_sql[] =
    "SELECT k.key, d.rec FROM idx.keys AS k JOIN main.records AS d ON d.id = k.id ";

// Opens the pair as the store does and reads records G, K/1 and A.
void raw_open(const std::string& path)
{
    sqlite3_open_v2((path + ".lrm").c_str(), &raw_db, SQLITE_OPEN_READWRITE, nullptr);
    std::string attach = "ATTACH DATABASE '" + path + ".lmx' AS idx";
    raw_exec(attach.c_str());
    // The empty exclusive transaction takes the locks during the open, so their cost is counted
    // here rather than at the first read.
    raw_exec("PRAGMA main.journal_mode=DELETE; PRAGMA idx.journal_mode=DELETE;"
             "PRAGMA main.synchronous=FULL; PRAGMA idx.synchronous=FULL;"
             "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
    sqlite3_stmt* st = raw_prepare((std::string(raw_read_sql) + "WHERE k.key = ?1").c_str());
    // The records read here are G, K with sub-number 1, and A. If any of them is missing, the
    // process ends.
    for (int kind : {'G', 'K', 'A'}) {
        unsigned char key[LM_TENDER_KEY_LEN];
        lm_make_key(key, kind, kind == 'K' ? 1 : 0, nullptr);
        sqlite3_bind_blob(st, 1, key, LM_TENDER_KEY_LEN, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_ROW) {
            std::fprintf(stderr, "raw open: record %c missing\n", kind);
            std::exit(1);
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void raw_close()
{
    sqlite3_close_v2(raw_db);
    raw_db = nullptr;
}

// Prints the ratio store/raw, or 0 when raw_ms is 0, followed by microseconds per unit as ms ×
// 1000 / per. For example, 50 ms over 10,000 reads gives 5 us each.
void row(const char* what, double store_ms, double raw_ms, const char* unit, double per)
{
    std::printf("%-34s %12.3f %12.3f %8.2fx   (%s: store %.2f, sqlite %.2f)\n", what, store_ms,
                raw_ms, raw_ms > 0 ? store_ms / raw_ms : 0.0, unit, store_ms * 1000 / per,
                raw_ms * 1000 / per);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lm_state_create();
    QTemporaryDir dir;
    std::string path = argc > 1 ? argv[1] : dir.path().toStdString() + "/bench";
    // A tender is generated whenever no path is given, since the temporary folder is fresh, or
    // when the given path has no .lrm yet. An existing tender is reused as it is.
    if (argc <= 1 || !QFileInfo::exists(QString::fromStdString(path + ".lrm"))) {
        auto t = Clock::now();
        generate(path);
        std::printf("generated %d items in %.0f ms\n", item_count, ms_since(t));
    }
    collect_keys(path);
    std::printf("items: %zu\n\n", item_keys.size());
    std::printf("%-34s %12s %12s %9s\n", "step", "store ms", "sqlite ms", "ratio");

    // Open with all gates, closing in between (20 rounds): the mean, and
    // the median of the wall and of this process's CPU time, which a busy
    // machine disturbs less.
    const int opens = 20;
    double store_open = 0, raw_open_ms = 0;
    std::vector<double> walls, cpus;
    // Store and raw opens alternate within each round, so both see a similar cache. The median
    // wall time and CPU time are taken for the store alone.
    for (int i = 0; i < opens; ++i) {
        const double cpu0 = cpu_ms();
        auto t = Clock::now();
        lm_open_tender(path.c_str());
        walls.push_back(ms_since(t));
        cpus.push_back(cpu_ms() - cpu0);
        store_open += walls.back();
        lm_close_tender();
        t = Clock::now();
        raw_open(path);
        raw_open_ms += ms_since(t);
        raw_close();
    }
    row("open with all gates (each)", store_open / opens, raw_open_ms / opens, "us per open", 1);
    std::printf("%-34s %12.3f %12.3f   (median wall, median cpu)\n", "open with all gates (median)",
                median(walls), median(cpus));
    // The flag is only recognised as the second argument, after TENDER.
    if (argc > 2 && std::strcmp(argv[2], "--open-only") == 0)
        return 0;

    // Every item of the set in key order.
    lm_open_tender(path.c_str());
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'S', 0, nullptr);
    auto t = Clock::now();
    long long n = 0, bytes = 0;
    // The store's scan covers the set of keys that start with 'S' and 0. It counts the records and
    // sums their var_len.
    for (int rc = lm_first_in_set(key, 2); rc == 0; rc = lm_next_in_set()) {
        ++n;
        bytes += lm_tender_desc.var_len;
    }
    double store_scan = ms_since(t);
    lm_close_tender();
    raw_open(path);
    t = Clock::now();
    raw_exec("BEGIN");
    sqlite3_stmt* scan = raw_prepare(
        (std::string(raw_read_sql) + "WHERE k.key >= ?1 AND k.key < ?2 ORDER BY k.key").c_str());
    unsigned char high[LM_TENDER_KEY_LEN];
    std::memcpy(high, key, sizeof high);
    // Blobs compare bytewise, and a shorter prefix sorts first. So the range runs from ('S', 0) up
    // to, but not including, the single byte 'S'+1, which covers the same set. The mismatch check
    // below reports any difference.
    high[0] = 'S' + 1;
    sqlite3_bind_blob(scan, 1, key, 2, SQLITE_STATIC);
    sqlite3_bind_blob(scan, 2, high, 1, SQLITE_STATIC);
    // A reader has to take each record's bytes out of SQLite, as the store
    // does into the caller's buffers; only measuring the length would
    // leave the rows untouched and flatter the raw side.
    long long rn = 0, rbytes = 0;
    std::vector<unsigned char> rec_buf;
    unsigned rsum = 0; // keeps the copies from being optimised away
    while (sqlite3_step(scan) == SQLITE_ROW) {
        const void* rec = sqlite3_column_blob(scan, 1);
        int len = sqlite3_column_bytes(scan, 1);
        if (rec_buf.size() < static_cast<std::size_t>(len))
            rec_buf.resize(static_cast<std::size_t>(len));
        if (len > 0)
            std::memcpy(rec_buf.data(), rec, static_cast<std::size_t>(len));
        ++rn;
        rbytes += len;
        rsum += len > 0 ? rec_buf[static_cast<std::size_t>(len) - 1] : 0;
    }
    sqlite3_finalize(scan);
    raw_exec("COMMIT");
    double raw_scan = ms_since(t);
    raw_close();
    // Storing into a volatile makes rsum, and with it every copy, count as used.
    static volatile unsigned sink;
    sink = rsum;
    (void)sink;
    // The byte totals can only agree when var_len is the whole length of each stored record.
    if (n != rn || bytes != rbytes)
        std::printf("scan mismatch: store %lld records / %lld bytes, sqlite %lld / %lld\n", n,
                    bytes, rn, rbytes);
    row("read the item set in key order", store_scan, raw_scan, "us per item",
        static_cast<double>(n));

    // 10,000 reads by key.
    std::mt19937 rng(7);
    std::vector<std::string> picks;
    // Keys are drawn with replacement from seed 7, so some may repeat. The same picks are used on
    // both sides.
    for (int i = 0; i < 10000; ++i)
        picks.push_back(item_keys[rng() % item_keys.size()]);
    lm_open_tender(path.c_str());
    t = Clock::now();
    int found = 0;
    for (const std::string& k : picks)
        found += lm_get_equal(k.data()) == 0;
    double store_get = ms_since(t);
    lm_close_tender();
    raw_open(path);
    t = Clock::now();
    raw_exec("BEGIN");
    // All 10,000 raw reads run inside one transaction.
    sqlite3_stmt* get = raw_prepare((std::string(raw_read_sql) + "WHERE k.key = ?1").c_str());
    int rfound = 0;
    for (const std::string& k : picks) {
        sqlite3_bind_blob(get, 1, k.data(), LM_TENDER_KEY_LEN, SQLITE_STATIC);
        rfound += sqlite3_step(get) == SQLITE_ROW;
        sqlite3_reset(get);
    }
    sqlite3_finalize(get);
    raw_exec("COMMIT");
    double raw_get = ms_since(t);
    raw_close();
    if (found != 10000 || rfound != 10000)
        std::printf("get mismatch: store %d, sqlite %d\n", found, rfound);
    row("10,000 lm_get_equal", store_get, raw_get, "us per read", 10000);

    // 1,000 durable price rewrites with changing values.
    std::vector<std::string> targets(picks.begin(), picks.begin() + 1000);
    lm_open_tender(path.c_str());
    t = Clock::now();
    double price = 1.25;
    for (const std::string& k : targets) {
        if (lm_get_equal(k.data()) != 0)
            continue;
        // The record is copied out of lm_tender_record, var_len bytes long, so the price can be
        // changed in a buffer of its own before the rewrite.
        std::vector<unsigned char> rec(lm_tender_record, lm_tender_record + lm_tender_desc.var_len);
        lm_put_double(rec.data(), LM_ITEM_PRICE, price += 0.01);
        lm_rewrite_record(rec.data(), static_cast<int>(rec.size()));
    }
    double store_write = ms_since(t);
    lm_close_tender();
    raw_open(path);
    sqlite3_stmt* find = raw_prepare("SELECT d.id, d.rec FROM idx.keys AS k JOIN main.records AS d "
                                     "ON d.id = k.id WHERE k.key = ?1");
    sqlite3_stmt* upd = raw_prepare("UPDATE main.records SET rec = ?2 WHERE id = ?1");
    t = Clock::now();
    for (const std::string& k : targets) {
        // Each rewrite gets its own transaction. With synchronous FULL set in raw_open, each
        // commit waits for the disk, which matches the store's one durable rewrite per record.
        raw_exec("BEGIN IMMEDIATE");
        sqlite3_bind_blob(find, 1, k.data(), LM_TENDER_KEY_LEN, SQLITE_STATIC);
        if (sqlite3_step(find) == SQLITE_ROW) {
            sqlite3_int64 id = sqlite3_column_int64(find, 0);
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(find, 1));
            // The blob must be copied before the reset, because the column pointer is no longer
            // valid once the statement is reset. The reset itself also ends the read before the
            // UPDATE runs.
            std::vector<unsigned char> rec(p, p + sqlite3_column_bytes(find, 1));
            sqlite3_reset(find);
            lm_put_double(rec.data(), LM_ITEM_PRICE, price += 0.01);
            sqlite3_bind_int64(upd, 1, id);
            sqlite3_bind_blob(upd, 2, rec.data(), static_cast<int>(rec.size()), SQLITE_STATIC);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        } else {
            sqlite3_reset(find);
        }
        raw_exec("COMMIT");
    }
    double raw_write = ms_since(t);
    sqlite3_finalize(find);
    sqlite3_finalize(upd);
    raw_close();
    row("1,000 price rewrites (durable)", store_write, raw_write, "us per rewrite", 1000);
    return 0;
}
