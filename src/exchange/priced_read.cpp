// A priced tender read for an export: a private copy of the pair is opened
// and the program's own bid computation run on it; the rows then carry the
// amounts and level nets it computed, checked against the bid's total.
#include "exchange/bill.h"
#include "exchange/tender_json.h"
#include "platform/rounding.h"
#include "store/record_store.h"
#include "tender/discounts.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

namespace
{

bool copy_if_there(const QString& from, const QString& to)
{
    // A missing source counts as success, so companion files may be absent. One that exists but
    // fails to copy fails the read.
    return !QFileInfo::exists(from) || QFile::copy(from, to);
}

// A stored text in reading order with its line breaks as "\n"; formatting
// codes dropped.
QString stored_text(const unsigned char* p, int n, bool rtl)
{
    QByteArray b;
    // Reading stops at byte 0 or 127, or after n bytes. Bytes 1..7 are dropped and every byte
    // 0x10..0x1F becomes 0x10 before tt_text_from_stored converts the bytes.
    for (int i = 0; i < n && p[i] != 127 && p[i] != 0; ++i) {
        if (p[i] >= 1 && p[i] <= 7)
            continue;
        b.append(p[i] >= 0x10 && p[i] <= 0x1F ? char(0x10) : static_cast<char>(p[i]));
    }
    return tt_text_from_stored(b, rtl);
}

QString unit_text(int code, bool hebrew)
{
    // The second argument is 0 for Hebrew and 1 otherwise. A Hebrew name goes through the
    // stored-text conversion as right-to-left; any other name is read as Latin-1.
    const char* name = lm_unit_name_for(code, hebrew ? 0 : 1);
    QString t = hebrew ? tt_text_from_stored(QByteArray(name), true) : QString::fromLatin1(name);
    return t.trimmed();
}

// The note an import kept beside a record (kind X), or an empty object.
QJsonObject import_note(int sub, const short* n)
{
    std::vector<unsigned char> rec;
    // The record's first LM_TENDER_KEY_LEN bytes are its key and the rest is JSON. A failed read
    // or unparsable JSON gives an empty object, so every lookup in it yields an empty string.
    if (lm_tender_read('X', sub, n, &rec, LM_TENDER_KEY_LEN) != 0)
        return {};
    QByteArray b(reinterpret_cast<const char*>(rec.data()) + LM_TENDER_KEY_LEN,
                 static_cast<qsizetype>(rec.size()) - LM_TENDER_KEY_LEN);
    return QJsonDocument::fromJson(b).object();
}

// Index 0 of each array is unused, and slots 1..3 are level depths. open is -1 when no level of
// that depth is open.
struct Walk {
    ExPriced* out;
    int open[4] = {-1, -1, -1, -1}; // row index of the open level 1..3
    double sums[4] = {};            // what is summed into the open levels
    bool has[4] = {};               // something counted was added to it
};

// Closes level L: its total, and its net after the discount as the bid
// computation takes it, added to the level above.
void close(Walk& w, int L)
{
    // Closing a depth with no open level does nothing.
    if (w.open[L] < 0)
        return;
    ExRow& r = w.out->rows[static_cast<std::size_t>(w.open[L])];
    const double s = round2(w.sums[L]);
    r.total = s;
    // Example: sums 1000.004 with a discount of 5 gives total 1000.00 and net round2(1000 - 50) =
    // 950.00.
    r.net = w.has[L] ? round2(s - round2(s) * r.discount / 100) : 0;
    // The net goes to the nearest open level above, skipping depths with none open. When no level
    // above is open it goes straight into level_total.
    int up = L - 1;
    while (up >= 1 && w.open[up] < 0)
        --up;
    if (up >= 1) {
        w.sums[up] += r.net;
        w.has[up] = w.has[up] || w.has[L];
    } else {
        w.out->level_total += r.net;
    }
    // The slot is reset so it can take the next level of this depth.
    w.open[L] = -1;
    w.sums[L] = 0;
    w.has[L] = false;
}

} // namespace

// The whole read runs on a copy in a temporary folder, which is removed on return. Every failure
// after the copy is opened calls lm_close_tender before returning.
int ex_read_priced(const QString& path, ExPriced* out, QString* error)
{
    *out = ExPriced();
    char base[265], data[265], index[265];
    const QByteArray p = path.toLocal8Bit();
    // A nonzero return from lm_tender_paths is reported as a path too long for the fixed buffers.
    if (lm_tender_paths(p.constData(), base, data, index) != 0) {
        *error = QStringLiteral("%1: the path is too long").arg(path);
        return 1;
    }
    const QString d = QString::fromLocal8Bit(data), x = QString::fromLocal8Bit(index);
    if (!QFileInfo(d).isFile()) {
        *error = QStringLiteral("%1 does not exist").arg(d);
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder: %1").arg(dir.errorString());
        return 1;
    }
    const QString copy = dir.filePath(QStringLiteral("t"));
    // The data and index files become t.lrm and t.lmx. Their journal, wal and shm companions are
    // copied beside them, so the copy opens with the same files as the original.
    bool copied = QFile::copy(d, copy + ".lrm") && copy_if_there(x, copy + ".lmx");
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        copied = copied && copy_if_there(d + suffix, copy + ".lrm" + suffix) &&
                 copy_if_there(x + suffix, copy + ".lmx" + suffix);
    if (!copied) {
        *error = QStringLiteral("%1 cannot be read").arg(d);
        return 1;
    }
    const QByteArray c = copy.toLocal8Bit();
    LmTenderCheck check{};
    if (lm_tender_open_quiet(c.constData(), &check) != LM_GATE_USABLE) {
        *error =
            QStringLiteral("%1: %2").arg(d, QString::fromLatin1(lm_tender_gate_text(check.gate)));
        return 1;
    }

    // The program's bid computation, on the copy.
    LmBid bid{};
    int rc = lm_bid_compute(&bid);
    // LM_TENDER_NO_ITEMS is accepted: header and levels are still read, and the totals are set to
    // 0 at the end.
    if (rc != 0 && rc != LM_TENDER_NO_ITEMS) {
        lm_close_tender();
        *error = QStringLiteral("%1: the tender cannot be read (code %2)").arg(d).arg(rc);
        return 1;
    }

    const bool rtl = lm_tender->text_direction != 0;
    out->rtl = rtl;
    std::vector<unsigned char> header;
    // Without a header record the name, lines and code stay empty. The code is always read
    // left-to-right.
    if (lm_tender_read(LM_KIND_HEADER, 0, nullptr, &header, LM_HEADER_LEN) == 0) {
        auto text = [&](int off, int width) {
            return stored_text(header.data() + off, width, rtl).trimmed();
        };
        out->name = text(LM_HEADER_NAME, LM_HEADER_NAME_LEN);
        out->line1 = text(LM_HEADER_LINE1, LM_HEADER_LINE_LEN);
        out->line2 = text(LM_HEADER_LINE2, LM_HEADER_LINE_LEN);
        out->code =
            stored_text(header.data() + LM_HEADER_CODE, LM_HEADER_CODE_LEN, false).trimmed();
    }
    // A depth counts as used when its width is nonzero; unused depths are skipped below.
    for (int L = 1; L <= 3; ++L)
        out->levels_used[L] = lm_tender->level.widths[L] != 0;
    // Sub 0 with a null key reads the whole bill's note. Its "source" is what the X84 writer
    // checks for the X83 mark.
    const QJsonObject bill_note = import_note(0, nullptr);
    out->source_format = bill_note.value("format").toString();
    out->source = bill_note.value("source").toString().toUtf8();

    // Every level and item in key order (levels sort before items: read
    // both sets and merge by path).
    std::vector<ExRow> rows;
    for (int L = 1; L <= 3; ++L) {
        if (!out->levels_used[L])
            continue;
        unsigned char target[LM_TENDER_KEY_LEN];
        lm_make_key(target, lm_level_letters[L], 0, nullptr);
        // Only LM_ERR_NOT_FOUND ends the loop cleanly; any other code aborts the read. Records too
        // short for a level are skipped.
        for (rc = lm_first_in_set(target, 2); rc == 0; rc = lm_next_in_set()) {
            const auto* rec = reinterpret_cast<const unsigned char*>(lm_tender_record);
            const int len = lm_tender_desc.var_len;
            if (len < LM_LEVEL_LEN)
                continue;
            ExRow r;
            r.kind = ExRow::Level;
            r.level = L;
            LmTenderKey k;
            lm_key_get(rec, &k);
            std::memcpy(r.key, k.n, sizeof r.key);
            r.title = stored_text(rec + LM_LEVEL_TITLE, LM_LEVEL_TITLE_LEN, rec[LM_LEVEL_RTL] != 0);
            r.discount = lm_get_float(rec, LM_LEVEL_DISCOUNT);
            rows.push_back(r);
        }
        if (rc != LM_ERR_NOT_FOUND) {
            lm_close_tender();
            *error = QStringLiteral("%1: the levels cannot be read").arg(d);
            return 1;
        }
    }
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, LM_KIND_ITEM, 0, nullptr);
    for (rc = lm_first_in_set(target, 2); rc == 0; rc = lm_next_in_set()) {
        const auto* rec = reinterpret_cast<const unsigned char*>(lm_tender_record);
        const int len = lm_tender_desc.var_len;
        // An item record must reach the start of its description, which runs to the end of the
        // record.
        if (len < LM_ITEM_DESCRIPTION)
            continue;
        ExRow r;
        r.kind = ExRow::Item;
        r.level = 4;
        LmTenderKey k;
        lm_key_get(rec, &k);
        std::memcpy(r.key, k.n, sizeof r.key);
        r.title = stored_text(rec + LM_ITEM_DESCRIPTION, len - LM_ITEM_DESCRIPTION,
                              rec[LM_ITEM_RTL] != 0);
        r.unit = rec[LM_ITEM_UNIT];
        r.unit_name = unit_text(r.unit, rtl);
        r.flags = rec[LM_ITEM_FLAGS];
        r.price = lm_get_double(rec, LM_ITEM_PRICE);
        r.quantity = lm_get_double(rec, LM_ITEM_QUANTITY);
        const bool counts = r.flags & LM_ITEM_COUNTS;
        // An item counts unless its unit is the note unit or it is flagged as included.
        // LM_ITEM_COUNTS forces it in either case. An item that does not count gets amount 0.
        r.counted = (r.unit != LM_UNIT_NOTE && !(r.flags & LM_ITEM_INCLUDED)) || counts;
        r.amount = r.counted ? lm_item_amount(r.price, r.quantity) : 0;
        rows.push_back(r);
    }
    if (rc != LM_ERR_NOT_FOUND) {
        lm_close_tender();
        *error = QStringLiteral("%1: the items cannot be read").arg(d);
        return 1;
    }
    // Key order: a level's path before the paths under it.
    auto before = [](const ExRow& a, const ExRow& b) {
        // Positions past a row's level are taken as 0, so a level sorts before every row under it.
        // On equal keys the shallower row goes first. stable_sort keeps read order among rows that
        // tie.
        for (int i = 0; i < 6; ++i) {
            const int la = i <= a.level ? a.key[i] : 0, lb = i <= b.level ? b.key[i] : 0;
            if (la != lb)
                return la < lb;
        }
        return a.level < b.level;
    };
    std::stable_sort(rows.begin(), rows.end(), before);

    for (ExRow& r : rows) {
        char code[LM_LEVEL_CODE_MAX];
        // The code is formed from the key down to the row's own level.
        lm_level_code(r.key, code, sizeof code, 1, r.level);
        r.code = QString::fromLatin1(code).trimmed();
        // The row's level is the note's sub, so items look up sub 4.
        const QJsonObject note = import_note(r.level, r.key);
        r.source_code = note.value("code").toString();
        r.source_unit = note.value("unit").toString();
        r.source = note.value("source").toString().toUtf8();
    }
    out->rows = std::move(rows);

    // Totals as the bid computation forms them: every counted item's amount
    // into its section, each level's net into the level above.
    Walk w{out};
    const int deepest = out->levels_used[3] ? 3 : 2;
    // A level row first closes its own depth and every deeper one, deepest first, so their nets
    // roll upward before the new level opens.
    for (std::size_t i = 0; i < out->rows.size(); ++i) {
        const ExRow& r = out->rows[i];
        if (r.kind == ExRow::Level) {
            for (int L = 3; L >= r.level; --L)
                close(w, L);
            w.open[r.level] = static_cast<int>(i);
            continue;
        }
        if (!r.counted)
            continue;
        // A counted item goes to the deepest open level (depth 3 only when used). With none open,
        // its amount goes straight into level_total.
        int L = deepest;
        while (L >= 1 && w.open[L] < 0)
            --L;
        if (L < 1) {
            out->level_total += r.amount;
            continue;
        }
        w.sums[L] += r.amount;
        w.has[L] = true;
    }
    // After the last row, every level still open closes, deepest first.
    for (int L = 3; L >= 1; --L)
        close(w, L);
    out->unpriced = bid.unpriced;

    LmDiscountLine lines[LM_DISCOUNT_LINES];
    lm_read_discount_lines(lines);
    double total = out->level_total;
    // The list ends at the first zero percent. Each line applies to the total left by the one
    // before it, and its label is read from 20 bytes.
    for (const LmDiscountLine& l : lines) {
        if (l.percent == 0)
            break;
        total = lm_after_general_line(total, l.percent);
        ExDiscountLine dl;
        dl.label = stored_text(reinterpret_cast<const unsigned char*>(l.label), 20, rtl).trimmed();
        dl.percent = l.percent;
        dl.after = total;
        out->discounts.push_back(dl);
    }
    out->grand_total = total;
    lm_close_tender();
    // Checked only when there are items. Up to 0.004 of difference is allowed for rounding between
    // the two computations.
    if (bid.items > 0 && (std::fabs(out->level_total - bid.level_total) > 0.004 ||
                          std::fabs(out->grand_total - bid.grand_total) > 0.004)) {
        *error = QStringLiteral("%1: the totals read (%2, %3) differ from the bid's (%4, %5)")
                     .arg(d)
                     .arg(out->level_total, 0, 'f', 2)
                     .arg(out->grand_total, 0, 'f', 2)
                     .arg(bid.level_total, 0, 'f', 2)
                     .arg(bid.grand_total, 0, 'f', 2);
        return 1;
    }
    // The bid's own figures replace those walked here. With no items, both totals are 0.
    out->level_total = bid.items > 0 ? bid.level_total : 0;
    out->grand_total = bid.items > 0 ? bid.grand_total : 0;
    return 0;
}
