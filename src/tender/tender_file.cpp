// Opening the tender: write access, size stamp, version and format level,
// then the header and settings; closing it at the end.
#include "tender/tender_file.h"

#include "platform/utilities.h"
#include "shell/codepage.h"
#include "shell/exit.h"
#include "shell/fatal.h"
#include "shell/state.h"
#include "tender/tender_ui.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// The storage behind lm_tender: zero at start, given its display flags and decimals by the
// defaults object below, then filled by each open.
LmTenderInfo tender_info = {};
char fixed_buffer[1300];

// Three error entries and two categories, and the counts in the table must match both arrays'
// lengths; lm_tender_error registers this table before every fatal report.
const LmErrorEntry tender_errors[] = {{1, 3547}, {1, 3548}, {2, 3549}};
const int tender_categories[] = {3545, 3546};
const LmErrorTable tender_error_table = {tender_errors, 3, tender_categories, 2};

// It can be noreturn because lm_tender_error aborts if lm_fatal ever comes back; the line and
// number are passed through as the place and the error.
[[noreturn]] void tender_fatal(unsigned line, int number)
{
    lm_tender_error("czfil", line, number);
}

// The one place the display code turns from the stored form into the form
// windows show.
void display_code_to_windows(char* text)
{
    LrmOemToWin_ToSameString(text, LM_DIR_RTL);
}

// Reads the record with key (kind, sub, zeros) into a zero-filled copy of
// at least `need` bytes. 0, or the store's code.
int read_fixed(int kind, int sub, unsigned char* out, int need)
{
    // The key is built from kind and sub with no third part. The copy is zero-filled first, so a
    // failed read or a short record leaves zeros: with var_len 40 and need 80, bytes 40 to 79 stay
    // 0, and with no current record it returns 0 with all zeros.
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, kind, sub, nullptr);
    std::memset(out, 0, static_cast<std::size_t>(need));
    int rc = lm_get_equal(key);
    if (rc != 0)
        return rc;
    int len = lm_tender_desc.var_len < need ? lm_tender_desc.var_len : need;
    if (lm_tender_record && len > 0)
        std::memcpy(out, lm_tender_record, static_cast<std::size_t>(len));
    return 0;
}

// The order must match gates[] in lm_tender_open_quiet, which indexes it by the enum's integer
// value.
enum class Step { Ok, Size, Settings, Version, Header, FormatLevel };

// Size check on the open pair. At open the stamp is kept and a short file
// gets one index rebuild and a second measurement.
bool size_passes(int at_open, LmTenderCheck* info)
{
    // A missing file-info record fails the check, whatever the size.
    unsigned char rec[LM_FILE_INFO_LEN];
    if (read_fixed(LM_KIND_FILE_INFO, 0, rec, LM_FILE_INFO_LEN) != 0)
        return false;
    int stamp = lm_get_i32(rec, LM_FILE_INFO_STAMP);
    long long size = lm_file_size();
    if (info) {
        info->size_stamp = stamp;
        info->data_size = size;
        info->size_measured = 1;
    }
    // Later checks also require the stamp to equal the one kept at open, so a stamp rewritten
    // since then is refused even if the file is large enough.
    if (!at_open)
        return stamp == lm_tender->size_stamp && size >= lm_tender->size_stamp;
    // At open the stamp read here becomes the reference for every later check.
    lm_tender->size_stamp = stamp;
    if (size >= stamp)
        return true;
    // A short copy may only have lost index pages: rebuild and measure again.
    lm_close_file(LM_DEF_TENDER);
    // Example: stamp 5000, size 4800. The file is closed, its index rebuilt and the file opened
    // again; the pair then passes only if the new size is at least 5000, and a failed reopen
    // counts as refused.
    lm_rebuild_file(LM_DEF_TENDER, ".lrm", ".lmx");
    lm_tender->size_rebuilt = 1;
    if (info)
        info->rebuilt = 1;
    if (lm_open_file(LM_DEF_TENDER, lm_tender->path) != 0)
        return false;
    size = lm_file_size();
    if (info)
        info->data_size = size;
    return size >= stamp;
}

// Settings record K/1: level format, versions, text metric. Settings when
// the record cannot be read, Version when the file is too new.
Step load_settings(LmTenderCheck* info)
{
    // An unreadable K/1 is reported as Settings, the same step as damaged widths.
    unsigned char rec[LM_SET_LEN];
    if (read_fixed(LM_KIND_SETTINGS, 1, rec, LM_SET_LEN) != 0)
        return Step::Settings;
    LmLevelFormat& f = lm_tender->level;
    for (int i = 0; i < LM_LEVELS; ++i) {
        f.widths[i] = static_cast<signed char>(rec[LM_SET_WIDTHS + i]);
        f.second_widths[i] = static_cast<signed char>(rec[LM_SET_SECOND_WIDTHS + i]);
        unsigned char flags = rec[LM_SET_FLAGS + i];
        // Level 2 always counts as part of the short code, whatever the file says.
        if (i == 2)
            flags |= LM_LEVEL_IN_SHORT_CODE;
        // The in-totals bit comes from the program's display flags, not from the file; every other
        // bit is taken from the file as stored.
        flags = static_cast<unsigned char>((flags & ~LM_LEVEL_IN_TOTALS) |
                                           (lm_tender->display_flags[i] & LM_LEVEL_IN_TOTALS));
        f.flags[i] = flags;
    }
    f.separator = rec[LM_SET_SEPARATOR];
    f.separator_next = rec[LM_SET_SEPARATOR_NEXT];
    // Widths no issuer writes: the record is damaged.
    if (!lm_level_format_valid(&f))
        return Step::Settings;
    // A level exists only when its width is not zero.
    lm_tender->has_level_m = f.widths[1] != 0;
    lm_tender->has_level_t = f.widths[3] != 0;

    double fv = lm_get_float(rec, LM_SET_ISSUING_VERSION);
    lm_tender->issuing_version = static_cast<float>(fv);
    // The minimum version counts only when its marker byte is exactly 1; it is stored in
    // hundredths (250 gives 2.5), and otherwise the issuing version stands in for it, so both
    // tests then compare the same value.
    bool given = rec[LM_SET_MIN_VERSION_GIVEN] == 1;
    lm_tender->min_version = given ? lm_get_i16(rec, LM_SET_MIN_VERSION) : 0;
    double mv = given ? lm_get_i16(rec, LM_SET_MIN_VERSION) / 100.0 : fv;
    lm_tender->file_usable =
        lm_version_int(fv) <= LM_PROGRAM_VERSION && lm_version_int(mv) <= LM_PROGRAM_VERSION;
    lm_tender->text_metric = lm_get_float(rec, LM_SET_TEXT_METRIC);
    if (info)
        info->file_value = fv;
    return lm_tender->file_usable ? Step::Ok : Step::Version;
}

// out needs width + 1 bytes; blank padding is kept, not trimmed.
void copy_field(char* out, const unsigned char* rec, int off, int width)
{
    std::memcpy(out, rec + off, static_cast<std::size_t>(width));
    out[width] = '\0';
}

// Header record A and the optional display code K/2.
bool load_header()
{
    unsigned char rec[LM_HEADER_LEN];
    if (read_fixed(LM_KIND_HEADER, 0, rec, LM_HEADER_LEN) != 0)
        return false;
    // The shared state is created on demand, so the header can load before anything else has made
    // it.
    if (!lm_state)
        lm_state_create();
    copy_field(lm_state->tender_name, rec, LM_HEADER_NAME, LM_HEADER_NAME_LEN);
    copy_field(lm_state->tender_line1, rec, LM_HEADER_LINE1, LM_HEADER_LINE_LEN);
    copy_field(lm_state->tender_line2, rec, LM_HEADER_LINE2, LM_HEADER_LINE_LEN);
    copy_field(lm_state->tender_code, rec, LM_HEADER_CODE, LM_HEADER_CODE_LEN);
    lm_tender->tender_number = static_cast<short>(lm_get_i16(rec, LM_HEADER_NUMBER));
    lm_tender->report_flag1 = rec[LM_HEADER_REPORT_FLAG1];
    lm_tender->report_flag2 = rec[LM_HEADER_REPORT_FLAG2];
    lm_tender->text_direction = rec[LM_HEADER_TEXT_DIRECTION];
    lm_tender->levy_percent = lm_get_float(rec, LM_HEADER_LEVY);
    lm_tender->format_level = static_cast<short>(lm_get_i16(rec, LM_HEADER_FORMAT_LEVEL));

    char* code = lm_tender->display_code;
    // The display code starts as the tender code up to its first blank. A readable K/2 replaces
    // it, and a missing K/2 is not an error.
    lm_copy_text(code, sizeof lm_tender->display_code, lm_state->tender_code);
    if (char* blank = std::strchr(code, ' '))
        *blank = '\0';
    unsigned char k2[LM_TENDER_FIXED_LEN];
    if (read_fixed(LM_KIND_SETTINGS, 2, k2, LM_TENDER_FIXED_LEN) == 0) {
        lm_get_text(k2, LM_DISPLAY_CODE, LM_DISPLAY_CODE_LEN, code, false);
        display_code_to_windows(code);
    }
    return true;
}

// Steps 4 to 7 of the opening on the open pair.
Step verify_open_pair(LmTenderCheck* info)
{
    // The size check comes first because it may rebuild and reopen the pair. The format level
    // comes from the header, so its check must follow load_header, and it clears file_usable,
    // which load_settings had set.
    if (!size_passes(1, info))
        return Step::Size;
    Step s = load_settings(info);
    if (s != Step::Ok)
        return s;
    if (!load_header())
        return Step::Header;
    if (lm_tender->format_level > LM_FORMAT_LEVEL_MAX) {
        lm_tender->file_usable = 0;
        if (info)
            info->file_value = lm_tender->format_level;
        return Step::FormatLevel;
    }
    return Step::Ok;
}

// The store is initialised once per process. Each open resets size_rebuilt and makes the tender's
// descriptor the current one, on which the following reads depend.
void prepare_for_open(const char* path)
{
    if (!lm_tender->store_ready) {
        lm_store_init();
        lm_tender->store_ready = 1;
    }
    char base[265], data[265], index[265];
    lm_tender_paths(path, base, data, index);
    lm_copy_text(lm_tender->path, sizeof lm_tender->path, base);
    // A base path starting with drive a: or b: counts as a floppy; the size refusal is told of it.
    lm_tender->floppy =
        (base[0] == 'a' || base[0] == 'A' || base[0] == 'b' || base[0] == 'B') && base[1] == ':';
    lm_tender->size_rebuilt = 0;
    lm_tender_select();
}

bool make_writable(const QString& file)
{
    // Owner read and write are added to the existing permissions; false when they cannot be set.
    QFile f(file);
    return f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

} // namespace

void lm_tender_error(const char* source, unsigned line, int number)
{
    lm_register_error_table(&tender_error_table);
    lm_fatal(lm_place(source, line), number, LM_FATAL_OWN_TABLE);
    std::abort(); // lm_fatal ends the program without LM_FATAL_CONTINUE
}

LmTenderInfo* lm_tender = &tender_info;
// The two extensions are the same ones that lm_tender_paths and the index rebuild use.
lm_file_desc lm_tender_desc = {-1, -1,     fixed_buffer, &lm_tender_record, LM_DESC_VARIABLE,
                               0,  ".lrm", ".lmx"};
char* lm_tender_record = nullptr;
void (*lm_tender_open_hook)() = nullptr;

namespace
{
// The program's settings that the open merges in; set before any open.
struct TenderDefaults {
    // This runs at static initialisation, before any open. The decimals of 2 feed the pictures
    // built in lm_open_tender, and the words feed the in-totals bit of load_settings.
    TenderDefaults()
    {
        const unsigned short words[LM_LEVELS] = {0, 16, 23, 23, 19, 0};
        std::memcpy(tender_info.display_flags, words, sizeof words);
        tender_info.decimals_quantity = tender_info.decimals_price = tender_info.decimals_amount =
            2;
    }
} tender_defaults;
} // namespace

void lm_tender_select()
{
    lm_curr_desc = &lm_tender_desc;
}

// Example: "Bid.LRM" gives base "Bid", data "Bid.lrm" and index "Bid.lmx". The extension test
// ignores case, base may be null but data and index may not, and each buffer gets at most 265
// bytes.
int lm_tender_paths(const char* path, char* base, char* data, char* index)
{
    std::string b = path ? path : "";
    if (b.size() >= 4) {
        std::string ext = b.substr(b.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".lrm")
            b.resize(b.size() - 4);
    }
    // One limit for every layer: the record store cannot hold a longer name,
    // and a cut name would mean another file.
    const bool fits = b.size() <= LM_NAME_MAX;
    if (!fits)
        b.resize(LM_NAME_MAX);
    if (base)
        std::snprintf(base, 265, "%s", b.c_str());
    std::snprintf(data, 265, "%s.lrm", b.c_str());
    std::snprintf(index, 265, "%s.lmx", b.c_str());
    // Even a cut name fills the buffers, so callers must check the -1.
    return fits ? 0 : -1;
}

// Returns 0 when the name is too long, the data file is missing, a permission change fails, or the
// data file cannot be opened for reading and writing; a missing index file is allowed.
int lm_tender_writable(const char* path)
{
    char data[265], index[265];
    if (lm_tender_paths(path, nullptr, data, index) != 0)
        return 0;
    const QString d = QString::fromLocal8Bit(data), x = QString::fromLocal8Bit(index);
    if (!QFileInfo::exists(d) || !make_writable(d))
        return 0;
    if (QFileInfo::exists(x) && !make_writable(x))
        return 0;
    // The permissions may not be the whole story (read-only mount, ACLs).
    QFile f(d);
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    f.close();
    return 1;
}

// The sense is reversed from lm_tender_writable: 0 means writable, and 1 means the refusal was
// already shown.
int lm_check_writable(const char* path)
{
    if (lm_tender_writable(path))
        return 0;
    char data[265], index[265];
    lm_tender_paths(path, nullptr, data, index);
    lm_tender_ui()->refuse_access(data);
    return 1;
}

// Every case of the switch other than Ok either reports a fatal error or exits with 0, so the code
// after it runs only for a usable pair; the wait cursor is turned off only on that path.
void lm_open_tender(const char* path)
{
    prepare_for_open(path);
    lm_tender_ui()->wait_cursor(1);
    if (lm_open_file(LM_DEF_TENDER, lm_tender->path) != 0)
        tender_fatal(244, 1);
    switch (verify_open_pair(nullptr)) {
    case Step::Ok:
        break;
    case Step::Size:
        lm_tender_ui()->size_refused(lm_tender->floppy);
        lm_exit(0);
    case Step::Settings:
        tender_fatal(205, 1);
    case Step::Version:
        lm_tender_ui()->version_refused(lm_tender->issuing_version, lm_program_version_value);
        lm_exit(0);
    case Step::Header:
        tender_fatal(208, 2);
    case Step::FormatLevel:
        // The format level is shown in the place of a version.
        lm_tender_ui()->version_refused(lm_tender->format_level, lm_program_version_value);
        lm_exit(0);
    }
    lm_tender_ui()->wait_cursor(0);

    struct {
        char* out;
        const char* base;
        int decimals;
    } pictures[] = {
        {lm_tender->picture_quantity, lm_picture_quantity, lm_tender->decimals_quantity},
        {lm_tender->picture_price, lm_picture_price, lm_tender->decimals_price},
        {lm_tender->picture_amount, lm_picture_amount, lm_tender->decimals_amount},
    };
    // Each picture starts as its base, cut to 15 characters, and is then adjusted to the tender's
    // decimals.
    for (auto& p : pictures) {
        std::snprintf(p.out, 16, "%s", p.base);
        lm_adjust_picture(p.out, p.decimals);
    }
    // The hook sees the finished pictures and the loaded settings and header.
    if (lm_tender_open_hook)
        lm_tender_open_hook();
    lm_tender->lists_first_display = 1;
    lm_tender->lists_refresh = 0;
    lm_tender->lists_start = 4;
}

int lm_check_size(int at_open)
{
    // The descriptor is selected first because size_passes reads through the current one. Either 0
    // is returned or the program exits.
    lm_tender_select();
    if (size_passes(at_open, nullptr))
        return 0;
    lm_tender_ui()->size_refused(lm_tender->floppy);
    lm_exit(0);
}

void lm_close_tender()
{
    lm_close_file(LM_DEF_TENDER);
}

int lm_tender_check(const char* path, LmTenderCheck* out)
{
    // Only a usable pair is still open here: the other refusals were closed in
    // lm_tender_open_quiet or never opened.
    int gate = lm_tender_open_quiet(path, out);
    if (gate == LM_GATE_USABLE)
        lm_close_file(LM_DEF_TENDER);
    return gate;
}

int lm_tender_open_quiet(const char* path, LmTenderCheck* out)
{
    // Zeroing first leaves each field that is not reached at 0, such as size_measured when the
    // size was never read.
    std::memset(out, 0, sizeof *out);
    if (!lm_tender_writable(path)) {
        out->gate = LM_GATE_ACCESS;
        return out->gate;
    }
    prepare_for_open(path);
    int rc = lm_open_file(LM_DEF_TENDER, lm_tender->path);
    if (rc != 0) {
        out->store_code = rc;
        out->gate = LM_GATE_OPEN;
        return out->gate;
    }
    static const LmTenderGate gates[] = {LM_GATE_USABLE,  LM_GATE_SIZE,   LM_GATE_SETTINGS,
                                         LM_GATE_VERSION, LM_GATE_HEADER, LM_GATE_FORMAT_LEVEL};
    Step s = verify_open_pair(out);
    out->gate = gates[static_cast<int>(s)];
    // isam_err is recorded on success too, so store_code holds whatever the last store call left
    // there.
    out->store_code = isam_err;
    if (out->gate != LM_GATE_USABLE)
        lm_close_file(LM_DEF_TENDER);
    return out->gate;
}

const char* lm_tender_gate_text(LmTenderGate gate)
{
    switch (gate) {
    case LM_GATE_USABLE:
        return "usable: all three gates pass";
    case LM_GATE_ACCESS:
        return "refused by the write-access gate: the data file is missing or the pair cannot be "
               "made writable";
    case LM_GATE_OPEN:
        return "refused: the pair cannot be opened (damaged, a record lost or unreadable, a "
               "journal of another file beside it, or made with another file definition)";
    case LM_GATE_SIZE:
        return "refused by the size gate: the data file is shorter than its size stamp even after "
               "rebuilding the index, or record G is missing";
    case LM_GATE_SETTINGS:
        return "refused by the version gate: settings record K/1 is missing or damaged (level "
               "widths out of range)";
    case LM_GATE_VERSION:
        return "refused by the version gate: the file or minimum version is "
               "above " PRICORA_VERSION_TEXT;
    case LM_GATE_HEADER:
        return "refused: header record A is missing";
    case LM_GATE_FORMAT_LEVEL:
        return "refused by the version gate: the format level is above 7";
    }
    return "";
}

int lm_version_int(double v)
{
    // A version that is not a number, or none any program ever had, gives a
    // value above every program's, so that the gate refuses it.
    if (!std::isfinite(v) || v < 0 || v > LM_VERSION_VALUE_MAX)
        return INT_MAX;
    // Hundredths with rounding: 1.1 held as 1.0999 gives 110.49, then 110, and 2.499 gives 250.
    return static_cast<int>((v + 0.005) * 100);
}
