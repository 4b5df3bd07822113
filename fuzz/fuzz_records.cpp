// Fuzz target: every record kind of a tender as the program and the dump
// decode it. The input is cut into records (record_input.h); each record is
// read through the accessors of its kind, the level codes of every key are
// built with the format of the last K/1 record, and the whole set is dumped
// to JSON. Every copy handed to a reader is exactly as long as the reader
// may touch, so that AddressSanitizer sees a read or write past it.
#include "exchange/tender_json.h"
#include "record_input.h"

#include "tender/tender_records.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Record = std::vector<unsigned char>;

// The record zero-filled to at least len bytes, as the program's fixed
// buffers hold it.
Record padded(const QByteArray& r, std::size_t len)
{
    Record out(std::max(len, static_cast<std::size_t>(r.size())), 0);
    std::memcpy(out.data(), r.constData(), static_cast<std::size_t>(r.size()));
    return out;
}

// Reads a text field into a buffer of exactly width + 1 bytes and checks the
// length the reader claims.
void text(const Record& r, int off, int width, bool stop127)
{
    std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(width) + 1]);
    const int n = lm_get_text(r.data(), off, width, out.get(), stop127);
    if (n < 0 || n > width || std::strlen(out.get()) != static_cast<std::size_t>(n))
        std::abort();
}

void unit_names(int code)
{
    for (int language = 0; language <= 1; ++language)
        if (std::strlen(lm_unit_name_for(code, language)) > 5)
            std::abort();
}

// The level format as the opening sequence reads it from K/1.
LmLevelFormat format_from_settings(const Record& r)
{
    LmLevelFormat f{};
    for (int i = 0; i < LM_LEVELS; ++i) {
        f.widths[i] = static_cast<signed char>(r[LM_SET_WIDTHS + i]);
        f.second_widths[i] = static_cast<signed char>(r[LM_SET_SECOND_WIDTHS + i]);
        f.flags[i] = r[LM_SET_FLAGS + i];
    }
    f.separator = r[LM_SET_SEPARATOR];
    f.separator_next = r[LM_SET_SEPARATOR_NEXT];
    return f;
}

enum : std::size_t { CODE_BUFFER = 64 };

// Level code into a buffer of its own of 64 bytes; the call with the
// buffer's size is taken when the library offers it.
template <class Format>
void level_code(const Format* fmt, const short* n, int long_code, int last_level)
{
    std::unique_ptr<char[]> out(new char[CODE_BUFFER]);
    if constexpr (requires(char* o) {
                      lm_level_code_fmt(fmt, n, o, std::size_t{CODE_BUFFER}, long_code, last_level);
                  })
        lm_level_code_fmt(fmt, n, out.get(), CODE_BUFFER, long_code, last_level);
    else
        lm_level_code_fmt(fmt, n, out.get(), long_code, last_level);
    if (strnlen(out.get(), CODE_BUFFER) == CODE_BUFFER)
        std::abort(); // not terminated inside the buffer
}

void values(const Record& r)
{
    const double price = lm_get_double(r.data(), LM_ITEM_PRICE);
    const double quantity = lm_get_double(r.data(), LM_ITEM_QUANTITY);
    lm_price_value(price);
    lm_quantity_value(quantity);
    lm_item_amount(price, quantity);
}

void decode(const QByteArray& raw, LmTenderKey* key)
{
    Record k = padded(raw, LM_TENDER_KEY_LEN);
    lm_key_get(k.data(), key);
    const int level =
        key->kind && std::strchr(lm_level_letters, key->kind)
            ? static_cast<int>(std::strchr(lm_level_letters, key->kind) - lm_level_letters)
            : -1;
    if (level >= 0 && level <= 3) {
        Record r = padded(raw, LM_LEVEL_LEN);
        text(r, LM_LEVEL_TITLE, LM_LEVEL_TITLE_LEN, true);
        lm_get_float(r.data(), LM_LEVEL_DISCOUNT);
        lm_get_double(r.data(), LM_LEVEL_SECTION_TOTAL);
        lm_get_double(r.data(), LM_LEVEL_NET_TOTAL);
        return;
    }
    switch (key->kind) {
    case LM_KIND_ITEM: {
        Record r = padded(raw, LM_ITEM_DESCRIPTION);
        unit_names(r[LM_ITEM_UNIT]);
        values(r);
        text(r, LM_ITEM_DESCRIPTION, static_cast<int>(r.size()) - LM_ITEM_DESCRIPTION, true);
        break;
    }
    case LM_KIND_HEADER: {
        Record r = padded(raw, LM_HEADER_LEN);
        text(r, LM_HEADER_NAME, LM_HEADER_NAME_LEN, false);
        text(r, LM_HEADER_LINE1, LM_HEADER_LINE_LEN, false);
        text(r, LM_HEADER_LINE2, LM_HEADER_LINE_LEN, false);
        text(r, LM_HEADER_CODE, LM_HEADER_CODE_LEN, false);
        lm_get_i16(r.data(), LM_HEADER_NUMBER);
        lm_get_float(r.data(), LM_HEADER_LEVY);
        lm_get_i16(r.data(), LM_HEADER_FORMAT_LEVEL);
        break;
    }
    case LM_KIND_SETTINGS: {
        Record r = padded(raw, LM_SET_LEN);
        if (key->sub == 2)
            text(r, LM_DISPLAY_CODE, LM_DISPLAY_CODE_LEN, false);
        lm_get_float(r.data(), LM_SET_ISSUING_VERSION);
        lm_get_i16(r.data(), LM_SET_MIN_VERSION);
        break;
    }
    case LM_KIND_SUBMISSION: {
        Record r = padded(raw, LM_SUB_LEN);
        text(r, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, false);
        text(r, LM_SUB_NAME, LM_SUB_NAME_LEN, false);
        text(r, LM_SUB_THIRD, LM_SUB_THIRD_LEN, false);
        break;
    }
    case LM_KIND_DISCOUNTS: {
        Record r = padded(raw, LM_DISC_LEN);
        for (int slot = 0; slot < 3; ++slot) {
            text(r, LM_DISC_LABELS + LM_DISC_LABEL_LEN * slot, LM_DISC_LABEL_LEN, false);
            lm_get_double(r.data(), LM_DISC_PERCENTS + 8 * slot);
        }
        break;
    }
    case LM_KIND_FILE_INFO: {
        Record r = padded(raw, LM_FILE_INFO_LEN);
        lm_get_i32(r.data(), LM_FILE_INFO_STAMP);
        break;
    }
    case LM_KIND_TOTALS: {
        Record r = padded(raw, LM_TOTALS_LEN);
        lm_get_double(r.data(), LM_TOTALS_AMOUNT);
        lm_get_double(r.data(), LM_TOTALS_DISCOUNT);
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    long long data_size = 0;
    const std::vector<QByteArray> records = fuzz_split_records(data, size, &data_size);

    std::vector<LmTenderKey> keys(records.size());
    LmLevelFormat format{};
    for (std::size_t i = 0; i < records.size(); ++i) {
        decode(records[i], &keys[i]);
        if (keys[i].kind == LM_KIND_SETTINGS && keys[i].sub == 1)
            format = format_from_settings(padded(records[i], LM_SET_LEN));
    }
    for (const LmTenderKey& k : keys)
        for (int long_code = 0; long_code <= 1; ++long_code)
            for (int last = 0; last < LM_LEVELS; ++last)
                level_code(&format, k.n, long_code, last);

    tt_json_from_records(records, data_size);
    return 0;
}
