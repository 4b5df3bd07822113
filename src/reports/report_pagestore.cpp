// Prepared pages serialised to a temporary file, one record per page.
#include "reports/report_pagestore.h"

#include <QDir>
#include <QTemporaryFile>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
// Ops are written and read back as raw bytes, which needs a trivially copyable type.
static_assert(std::is_trivially_copyable_v<LmReportOp>);

// Each record is this head, then ops × sizeof(LmReportOp) bytes, then the pool bytes.
struct PageHead {
    std::int32_t number;
    std::int32_t ops;
    std::int32_t pool;
};

std::unique_ptr<QTemporaryFile> file;
// offsets[i] is the file position of page i + 1.
std::vector<qint64> offsets;
// The last page read: the preview asks for the same page many times.
int cached = 0;
// A copy of page `cached`; cached 0 means no page is cached, since pages start at 1.
LmReportPage cache;

bool read_exact(void* to, qint64 n)
{
    // A zero-length read succeeds without touching the file, so pages with no ops or an empty pool
    // read back.
    return n == 0 || file->read(static_cast<char*>(to), n) == n;
}
} // namespace

int lm_pages_open()
{
    // The previous file and index go first, so page numbers restart at 1.
    lm_pages_close();
    file = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/pricora-pages-XXXXXX");
    if (!file->open()) {
        file.reset();
        return -1;
    }
    return 0;
}

int lm_pages_add(const LmReportPage& page)
{
    if (!file)
        return -1;
    const qint64 at = file->size();
    // Seek to the end explicitly, because lm_pages_get moves the file position.
    if (!file->seek(at))
        return -1;
    PageHead h{page.number, static_cast<std::int32_t>(page.ops.size()),
               static_cast<std::int32_t>(page.pool.size())};
    const qint64 ops_bytes = static_cast<qint64>(page.ops.size() * sizeof(LmReportOp));
    if (file->write(reinterpret_cast<const char*>(&h), sizeof h) != sizeof h ||
        (ops_bytes &&
         file->write(reinterpret_cast<const char*>(page.ops.data()), ops_bytes) != ops_bytes) ||
        (h.pool && file->write(page.pool.data(), h.pool) != h.pool))
        return -1;
    // The offset is recorded only after all three parts are written, so lm_pages_count counts only
    // complete records.
    offsets.push_back(at);
    return 0;
}

int lm_pages_count()
{
    return static_cast<int>(offsets.size());
}

int lm_pages_get(int number, LmReportPage* out)
{
    if (!file || number < 1 || number > lm_pages_count())
        return -1;
    if (cached == number) {
        *out = cache;
        return 0;
    }
    PageHead h{};
    // Negative counts in a head are rejected before anything is resized.
    if (!file->seek(offsets[number - 1]) || !read_exact(&h, sizeof h) || h.ops < 0 || h.pool < 0)
        return -1;
    LmReportPage page;
    page.number = h.number;
    page.ops.resize(static_cast<std::size_t>(h.ops));
    page.pool.resize(static_cast<std::size_t>(h.pool));
    if (!read_exact(page.ops.data(), static_cast<qint64>(h.ops * sizeof(LmReportOp))) ||
        !read_exact(page.pool.data(), h.pool))
        return -1;
    // The cache keeps a copy and the page itself is moved to the caller.
    cache = page;
    cached = number;
    *out = std::move(page);
    return 0;
}

void lm_pages_close()
{
    file.reset();
    offsets.clear();
    offsets.shrink_to_fit();
    cached = 0;
    // The cache is cleared too, so a later store cannot return a page of this one.
    cache = LmReportPage();
}
