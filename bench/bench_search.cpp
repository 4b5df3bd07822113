// Speed of the search in a list on a generated tender of 100,000 items: the
// item list loaded at its start, a description that only the last item
// holds, searched for through lm_search (the loaded records, then the file
// one record at a time), next to a raw SQLite scan of the same records that
// looks for the word in each. Goal: within 3x of the raw scan.
// Usage: bench_search [TENDER]  (the tender is generated with tt_generate,
// as "tender-tool generate --items 100000 --levels 2" makes it, the last
// item's description changed: in a temporary folder, or at TENDER when no
// such pair exists yet, where it is kept for the next run).
#include "entry/reset_state.h"
#include "exchange/tender_json.h"
#include "raw_scan.h"
#include "records/list_grid.h"
#include "records/search.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/screens/browse_lists.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const char MARK[] = "Unmatched marker";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The items in key order with plain SQLite, looking for the word in each
// record's description.
double raw_scan(const std::string& path, long* hits)
{
    *hits = 0;
    const std::size_t n = std::strlen(MARK);
    return raw_item_scan(path, [&](const unsigned char* rec, int len) {
        if (len <= LM_ITEM_DESCRIPTION)
            return;
        const unsigned char* from = rec + LM_ITEM_DESCRIPTION;
        const unsigned char* end = rec + len;
        if (std::search(from, end, MARK, MARK + n) != end)
            ++*hits;
    });
}

// Builds the tender: 100,000 generated items, the last one described with
// the marker.
bool make(const std::string& path)
{
    QJsonObject src = tt_generate(100000, 2, 7, false);
    QJsonArray items = src["items"].toArray();
    int last = 0;
    auto key_of = [](const QJsonObject& o) {
        std::vector<int> k;
        for (auto v : o["key"].toArray())
            k.push_back(v.toInt());
        return k;
    };
    for (int i = 1; i < items.size(); ++i)
        if (key_of(items[i].toObject()) > key_of(items[last].toObject()))
            last = i;
    QJsonObject item = items[last].toObject();
    item["description"] = MARK;
    items[last] = item;
    src["items"] = items;
    QString error;
    if (tt_make(src, QString::fromStdString(path), true, &error) != 0) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lm_reset_state();
    lm_state_create();
    lm_set_edition(1);
    QTemporaryDir dir;
    std::string path = argc > 1 ? argv[1] : dir.path().toStdString() + "/bench";
    if (!QFile::exists(QString::fromStdString(path + ".lrm")) && !make(path))
        return 1;
    long hits = 0;
    std::vector<double> raws;
    for (int i = 0; i < 5; ++i)
        raws.push_back(raw_scan(path, &hits));
    const double raw = median(raws);

    lm_open_tender(path.c_str());
    lm_tender_select();
    LmBrowseList l{};
    l.level = 4;
    lm_browse_describe(&l);
    l.view.columnTable = lm_browse_view_columns(4);
    l.view.columns = 6;
    l.view.rows = 20;
    l.view.firstRow = 1;
    ListContext ctx{0, &l.list, &l.view, &l.desc, nullptr, nullptr};
    lmsetlist(&ctx, 0);
    l.desc.showCurrent = nullptr;
    l.desc.clearRows = nullptr;
    l.desc.drawNode = nullptr;
    ListMode mode{};
    mode.toColumns = lm_browse_to_columns(4);
    lm_mode = &mode;
    std::snprintf(mode.searchValue, 21, "%s", MARK);
    mode.searchValue[79] = static_cast<char>(lm_search_kind(l.view.columnTable[1].flags));
    mode.searchColumn = 1;
    l.view.currentColumn = 1;

    // Both ways: with the screen's quick test of each record, and with
    // every record read into a node as the list reads it.
    int found = 0;
    for (int quick = 1; quick >= 0; --quick) {
        lm_search_quick = quick ? lm_browse_item_quick : nullptr;
        std::vector<double> runs;
        long reads = 0;
        for (int i = 0; i < 5; ++i) {
            lm_make_key(l.list.setKey, LM_KIND_ITEM, 0, nullptr);
            l.list.setLength = 2;
            lm_list_first(LM_BROWSE_CAPACITY, lm_browse_node_size(4), 0);
            l.view.current = l.list.first;
            auto t = Clock::now();
            found = lm_search(LM_SEARCH_REPEAT, 0);
            runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            reads = lm_search_reads;
            lm_list_free(&l.list, &l.view);
            if (found != 1)
                break;
        }
        const double ms = median(runs);
        std::printf("%-50s %9.2f ms   raw scan %7.2f ms   x%6.2f   %s\n",
                    quick ? "search walking to the last of 100,000 items"
                          : "  the same reading every record into a node",
                    ms, raw, ms / raw, quick ? "goal: within x3" : "");
        std::printf("  found %d, %ld records read into the scratch node\n", found, reads);
    }
    lm_mode = nullptr;
    lm_close_tender();
    return found == 1 && hits == 1 ? 0 : 1;
}
