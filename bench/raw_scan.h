// The items of a tender pair in key order with plain SQLite: what any reader
// of them must at least do, the yardstick beside the program's own walks.
#pragma once
#include <chrono>
#include <sqlite3.h>
#include <string>

// Calls each(record, length) for every item record of the pair at path (no
// extension) in key order; returns the milliseconds the scan took.
template <class Each> double raw_item_scan(const std::string& path, Each each)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2((path + ".lrm").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, ("ATTACH DATABASE '" + path + ".lmx' AS idx").c_str(), nullptr, nullptr,
                 nullptr);
    auto t = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT k.key, d.rec FROM idx.keys AS k JOIN main.records AS d ON d.id = "
                       "k.id WHERE k.key >= ?1 AND k.key < ?2 ORDER BY k.key",
                       -1, &st, nullptr);
    const unsigned char low[1] = {'S'}, high[1] = {'S' + 1};
    sqlite3_bind_blob(st, 1, low, 1, SQLITE_STATIC);
    sqlite3_bind_blob(st, 2, high, 1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        each(static_cast<const unsigned char*>(sqlite3_column_blob(st, 1)),
             sqlite3_column_bytes(st, 1));
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    sqlite3_close_v2(db);
    return ms;
}
