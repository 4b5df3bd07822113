// Speed and memory of a record list over the items of large tenders:
// scrolling first to last one page at a time, and Home / End jumps.
// Usage: bench_record_list [TENDER_TOOL]  (default: tender-tool next to this
// program). Tenders of 10,000 and 100,000 items are generated in a temporary
// folder so that the memory of both can be compared.
#include "records/list.h"
#include "store/record_store.h"
#include "textwin/keys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Peak resident memory in KiB where the system tells it, else -1.
long peak_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long current_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct ItemNode {
    ListNode head;
    unsigned char key[14];
    char text[200];
};

lm_file_desc desc;
char fixed[1300];
char* record = nullptr;
long peak_nodes = 0;

int read_item(ListNode* n)
{
    auto* item = reinterpret_cast<ItemNode*>(n);
    std::memcpy(item->key, fixed, 14);
    n->key = item->key;
    int len = desc.var_len > 48 ? desc.var_len - 48 : 0;
    std::memcpy(item->text, record + 48, static_cast<std::size_t>(len < 199 ? len : 199));
    if (lm_list_nodes_allocated > peak_nodes)
        peak_nodes = lm_list_nodes_allocated;
    return 0;
}

int compare(ListNode* n, int mode, const void* other)
{
    unsigned char a[14], b[14];
    lm_list_node_key(n, a);
    if (mode == 2)
        lm_list_node_key(static_cast<const ListNode*>(other), b);
    else
        std::memcpy(b, other, 14);
    return std::memcmp(a, b, 14);
}

long drawn = 0;
void draw(ListNode*, int, int, int)
{
    ++drawn;
}
void clear_rows(int, int) {}
void show_current(int, int, ListNode*) {}

void run(const std::string& path, int items)
{
    desc = {-1, -1, fixed, &record, LM_DESC_VARIABLE, 0, ".lrm", ".lmx"};
    lm_curr_desc = &desc;
    if (lm_open_file(LM_DEF_TENDER, path.c_str()) != 0) {
        std::fprintf(stderr, "cannot open %s: %d\n", path.c_str(), isam_err);
        std::exit(1);
    }
    RecordList list{};
    ListView view{};
    ListDescriptor d{};
    d.readRecord = read_item;
    d.compare = compare;
    d.drawNode = draw;
    d.clearRows = clear_rows;
    d.showCurrent = show_current;
    list.setKey[0] = 'S';
    lm_key_transform(desc.key_no, list.setKey);
    list.setLength = 2;
    view.rows = 20;
    view.columns = 4;
    lm_list = &list;
    lm_view = &view;
    lm_desc = &d;
    peak_nodes = 0;
    const int capacity = 200;
    long rss0 = current_kib();
    auto t = Clock::now();
    lm_list_first(capacity, sizeof(ItemNode), 0);
    lm_list_view_end(0, 1);
    double first = ms_since(t);
    int pages = 0;
    long reads0 = lm_list_reads;
    t = Clock::now();
    while (lm_list_key(K_PGDN, 0, 1, 1, 0) == 0)
        ++pages;
    double scroll = ms_since(t);
    long reads = lm_list_reads - reads0;
    // The last record must be the current one's neighbourhood.
    t = Clock::now();
    const int jumps = 20;
    for (int i = 0; i < jumps; ++i) {
        lm_list_key(K_HOME, 0, 1, 1, 0);
        lm_list_key(K_END, 0, 1, 1, 0);
    }
    double jump = ms_since(t);
    long rss1 = current_kib();
    std::printf(
        "%7d items: first load %.2f ms; %d page moves, %.1f us per page (%.1f store reads per "
        "page); "
        "Home+End %.2f ms per pair; loaded %d, peak nodes %ld (%ld KiB of nodes); RSS %+ld KiB\n",
        items, first, pages, scroll * 1000.0 / (pages ? pages : 1),
        static_cast<double>(reads) / (pages ? pages : 1), jump / jumps, list.count, peak_nodes,
        peak_nodes * static_cast<long>(sizeof(ItemNode)) / 1024, rss1 - rss0);
    lm_list_free(&list, &view);
    lm_close_file(LM_DEF_TENDER);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString tool = argc > 1 ? QString::fromLocal8Bit(argv[1])
                            : QCoreApplication::applicationDirPath() + "/tender-tool";
    if (!QFileInfo::exists(tool)) {
        std::fprintf(stderr, "tender-tool not found at %s\n", tool.toLocal8Bit().constData());
        return 2;
    }
    QTemporaryDir dir;
    lm_store_init();
    for (int items : {10000, 100000}) {
        QString path = dir.path() + QString("/t%1").arg(items);
        QProcess p;
        p.start(tool, {"generate", "--items", QString::number(items), "--levels", "2", path});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "generate failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        run(path.toStdString(), items);
    }
    std::printf("peak RSS %ld KiB\n", peak_kib());
    return 0;
}
