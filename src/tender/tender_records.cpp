// Tender record layouts: byte access, keys, units, level codes, value rules
// and number pictures.
#include "tender/tender_records.h"

#include "platform/rounding.h"
#include "shell/state.h"
#include "store/record_store.h"
#include "tender/tender_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Six letters and the closing NUL fill the seven bytes; the index is the level 0 to 5.
const char lm_level_letters[7] = "PMRTSE";
const char lm_picture_quantity[] = "-,###.##";
const char lm_picture_price[] = "-#,###.##";
const char lm_picture_amount[] = "-##,###.##";

int lm_get_i16(const unsigned char* rec, int off)
{
    // Low byte first, and the 16-bit pattern is taken as signed, so the bytes 0xFF 0xFF give -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(rec[off] | (rec[off + 1] << 8)));
}

void lm_put_i16(unsigned char* rec, int off, int value)
{
    // Only the low 16 bits are stored, so lm_get_i16 gives the same value back only within the
    // range of a short.
    auto v = static_cast<std::uint16_t>(value);
    rec[off] = static_cast<unsigned char>(v & 0xff);
    rec[off + 1] = static_cast<unsigned char>(v >> 8);
}

std::int32_t lm_get_i32(const unsigned char* rec, int off)
{
    std::uint32_t v = 0;
    // Builds from the highest byte down, so rec[off] ends up as the low byte (little-endian).
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | rec[off + i];
    return static_cast<std::int32_t>(v);
}

void lm_put_i32(unsigned char* rec, int off, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        rec[off + i] = static_cast<unsigned char>(v >> (8 * i));
}

float lm_get_float(const unsigned char* rec, int off)
{
    // The four bytes are taken as the float's bit pattern through memcpy, not converted as a
    // number.
    std::uint32_t v = static_cast<std::uint32_t>(lm_get_i32(rec, off));
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

void lm_put_float(unsigned char* rec, int off, float value)
{
    std::uint32_t v;
    std::memcpy(&v, &value, 4);
    lm_put_i32(rec, off, static_cast<std::int32_t>(v));
}

double lm_get_double(const unsigned char* rec, int off)
{
    std::uint64_t v = 0;
    // Same little-endian assembly over eight bytes, then the bit pattern becomes the double
    // unchanged.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | rec[off + i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

void lm_put_double(unsigned char* rec, int off, double value)
{
    std::uint64_t v;
    std::memcpy(&v, &value, 8);
    for (int i = 0; i < 8; ++i)
        rec[off + i] = static_cast<unsigned char>(v >> (8 * i));
}

void lm_key_get(const unsigned char* rec, LmTenderKey* key)
{
    key->kind = rec[0];
    key->sub = rec[1];
    for (int i = 0; i < LM_LEVELS; ++i)
        key->n[i] = static_cast<short>(lm_get_i16(rec, 2 + 2 * i));
}

void lm_key_put(unsigned char* rec, const LmTenderKey* key)
{
    rec[0] = key->kind;
    rec[1] = key->sub;
    for (int i = 0; i < LM_LEVELS; ++i)
        lm_put_i16(rec, 2 + 2 * i, key->n[i]);
}

void lm_make_key(unsigned char* target, int kind, int sub, const short* numbers)
{
    // Zero-initialised so a null numbers leaves all six numbers 0.
    LmTenderKey key{};
    key.kind = static_cast<unsigned char>(kind);
    key.sub = static_cast<unsigned char>(sub);
    if (numbers)
        for (int i = 0; i < LM_LEVELS; ++i)
            key.n[i] = numbers[i];
    lm_key_put(target, &key);
    // The key is laid out in record form first, then turned into the index form that lm_get_equal
    // and lm_first_in_set search with.
    lm_key_transform(-1, target);
}

int lm_get_text(const unsigned char* rec, int off, int width, char* out, bool stop127)
{
    int n = 0;
    while (n < width) {
        unsigned char c = rec[off + n];
        // Stops at NUL, at 127 when stop127, or after width bytes; the NUL is written after the
        // last byte copied, so out needs width + 1 bytes.
        if (c == 0 || (stop127 && c == 127))
            break;
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return n;
}

// ---- units ------------------------------------------------------------------

namespace
{

const char* const unit_english[LM_UNIT_COUNT + 1] = {
    "",     "m3",    "m2",    "m",     "ton",  "unit", "note",  "hour",  "%",     "kg",
    "comp", "day",   "point", "kwh",   "Kc/h", "sys",  "asmbl", "inch",  "dunam", "month",
    "tree", "plant", "in/d",  "liter", "cm",   "km",   "unt/h", "u/day", "u/24h", "u/mon",
    "budj", "total", "i/d/m", "t.r.",  "set",  "gram", "year",  "mm",    "pair",  "room",
};

// Reading order; U+05F4 / U+05F3 stand for the two marks stored as " and '.
const char* const unit_hebrew[LM_UNIT_COUNT + 1] = {
    "",      "מ״ק",  "מ״ר",   "מטר",   "טון",  "יח׳",   "הערה",  "ש״ע",   "%",     "ק״ג",
    "קומפ׳", "י״ע",  "נק׳",   "קוט״ש", "קק״ש", "מערכת", "מכלול", "אינץ",  "דונם",  "חודש",
    "עץ",    "שתיל", "אנץ/ק", "ליטר",  "ס״מ",  "ק״מ",   "יח/שע", "י/יום", "י/יממ", "יח/חד",
    "הקצב",  "סכום", "א/ק/מ", "ט/ק",   "ערכה", "גרם",   "שנה",   "מ״מ",   "זוג",   "חדר",
};

// Stored form of a short all-Hebrew name: code page 862, reversed (visual
// order of a right-to-left line), blank-padded to 5.
void hebrew_unit_to_stored(const char* utf8, char out[6])
{
    // At most 16 decoded characters are kept; a longer name is cut before it is reversed.
    unsigned char chars[16];
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p && n < 16) {
        unsigned cp;
        // Decodes one UTF-8 character per pass: one byte below 0x80, two bytes for a 110xxxxx
        // lead, otherwise three.
        if (*p < 0x80) {
            cp = *p++;
        } else if ((*p & 0xe0) == 0xc0) {
            cp = ((p[0] & 0x1fu) << 6) | (p[1] & 0x3fu);
            p += 2;
        } else {
            cp = ((p[0] & 0x0fu) << 12) | ((p[1] & 0x3fu) << 6) | (p[2] & 0x3fu);
            p += 3;
        }
        unsigned char b = '?';
        // Hebrew letters U+05D0 to U+05EA map to 0x80 upward, the two marks to the ASCII quote and
        // apostrophe, ASCII stays as it is, and anything else becomes '?'.
        if (cp >= 0x05d0 && cp <= 0x05ea)
            b = static_cast<unsigned char>(0x80 + (cp - 0x05d0));
        else if (cp == 0x05f4)
            b = '"';
        else if (cp == 0x05f3)
            b = '\'';
        else if (cp < 0x80)
            b = static_cast<unsigned char>(cp);
        chars[n++] = b;
    }
    int k = 0;
    // Copies from the last character backwards to give the visual order, keeping at most five;
    // e.g. a three-character name becomes its characters reversed plus two blanks.
    for (int i = n - 1; i >= 0 && k < 5; --i)
        out[k++] = static_cast<char>(chars[i]);
    while (k < 5)
        out[k++] = ' ';
    out[5] = '\0';
}

} // namespace

const char* lm_unit_name_for(int code, int language)
{
    // Both tables are built once, on the first call, and every later call returns pointers into
    // these static arrays.
    static char english[LM_UNIT_COUNT + 1][6];
    static char hebrew[LM_UNIT_COUNT + 1][6];
    static bool built = false;
    if (!built) {
        for (int i = 0; i <= LM_UNIT_COUNT; ++i) {
            // %-5s pads with blanks to five characters, and the size of 6 cuts any longer name to
            // five.
            std::snprintf(english[i], 6, "%-5s", unit_english[i]);
            hebrew_unit_to_stored(unit_hebrew[i], hebrew[i]);
        }
        built = true;
    }
    // Codes outside the table get four blanks, while code 0 gets five blanks from its empty name.
    if (code < 0 || code > LM_UNIT_COUNT)
        return "    ";
    // Any language value other than 1 gives the Hebrew name.
    return language == 1 ? english[code] : hebrew[code];
}

const char* lm_unit_name(int code)
{
    return lm_unit_name_for(code, LmLanguage);
}

// ---- level codes --------------------------------------------------------------

bool lm_level_format_valid(const LmLevelFormat* fmt)
{
    // Checks both width arrays for all six levels; a negative width also fails, whereas flags and
    // separators are not checked.
    for (int i = 0; i < LM_LEVELS; ++i) {
        if (fmt->widths[i] < 0 || fmt->widths[i] > LM_LEVEL_WIDTH_MAX)
            return false;
        if (fmt->second_widths[i] < 0 || fmt->second_widths[i] > LM_LEVEL_SECOND_WIDTH_MAX)
            return false;
    }
    return true;
}

void lm_level_code_fmt(const LmLevelFormat* fmt, const short* n, char* out, std::size_t out_size,
                       int long_code, int last_level)
{
    if (!out || out_size == 0)
        return;
    // long_code picks which flag bit a level must have to appear in the code.
    const unsigned char bit = long_code ? LM_LEVEL_IN_LONG_CODE : LM_LEVEL_IN_SHORT_CODE;
    const std::size_t room = out_size - 1; // the NUL always fits
    std::size_t at = 0, end = 0;           // where the next level starts; end of the code
    bool first = true;
    for (int i = 0; i <= last_level && i < LM_LEVELS; ++i) {
        const int width = fmt->widths[i];
        // A level whose width is outside 1..LM_LEVEL_WIDTH_MAX, or that lacks the chosen bit, is
        // skipped and adds no separator.
        if (width <= 0 || width > LM_LEVEL_WIDTH_MAX || !(fmt->flags[i] & bit))
            continue;
        // The separator goes between written levels, never before the first; its place still
        // advances at even when out is already full.
        if (!first && fmt->separator) {
            if (at < room)
                out[at] = static_cast<char>(fmt->separator);
            ++at;
        }
        first = false;
        char digits[16];
        // Widths of 2 or more are zero-padded, e.g. width 3 and number 7 give "007"; a width of 1
        // prints the number as it is.
        int len = width >= 2 ? std::snprintf(digits, sizeof digits, "%0*d", width, n[i])
                             : std::snprintf(digits, sizeof digits, "%d", n[i]);
        len = std::max(len, 0);
        // Advance by exactly the width: extra digits are overwritten by what
        // follows, and only the last level's survive.
        for (int k = 0; k < len && at + static_cast<std::size_t>(k) < room; ++k)
            out[at + static_cast<std::size_t>(k)] = digits[k];
        // Every number is at least as long as its width, so the code ends
        // with the last number written.
        end = std::min(at + static_cast<std::size_t>(len), room);
        // Example: widths 2 and 3, separator '.', numbers 4 and 12 give "04.012" (first level at
        // 0, separator at 2, second level at 3, end 6).
        at += static_cast<std::size_t>(width);
    }
    // With no level written, end stays 0 and out is an empty string.
    out[end] = '\0';
}

void lm_level_code(const short* n, char* out, std::size_t out_size, int long_code, int last_level)
{
    // Reads the open tender's format, so lm_tender must already hold a loaded settings record.
    lm_level_code_fmt(&lm_tender->level, n, out, out_size, long_code, last_level);
}

// ---- values -------------------------------------------------------------------

double lm_price_value(double price)
{
    double a = std::fabs(price);
    // NaN fails both comparisons, hence the explicit test; e.g. prices of 0.0005 and 2e9 both
    // become 0.
    return (a < 0.001 || a > 1e9 || std::isnan(price)) ? 0.0 : price;
}

double lm_quantity_value(double quantity)
{
    double a = std::fabs(quantity);
    // Same rule with a ceiling ten times lower than the price's, 1e8.
    return (a < 0.001 || a > 1e8 || std::isnan(quantity)) ? 0.0 : quantity;
}

double lm_item_amount(double price, double quantity)
{
    // Each factor is range-checked and rounded to 2 decimals before multiplying, and the product
    // is rounded again; e.g. price 12.5 and quantity 3 give 37.5.
    return round2(round2(lm_price_value(price)) * round2(lm_quantity_value(quantity)));
}

// ---- pictures -------------------------------------------------------------------

void lm_adjust_picture(char* pic, int decimals)
{
    int len = static_cast<int>(std::strlen(pic));
    // A picture shorter than decimals + 1 is left as it is, since it has no room for the point and
    // its digits.
    if (len < decimals + 1)
        return;
    const char* dot = std::strchr(pic, '.');
    const char* dollar = std::strchr(pic, '$');
    bool had_comma = std::strchr(pic, ',') != nullptr;
    bool had_dollar = dollar != nullptr;
    // The old point, or failing that the '$' that stands in its place, becomes a digit place
    // before the new point is set.
    if (dot)
        pic[dot - pic] = '#';
    else if (dollar)
        pic[dollar - pic] = '#';
    // With 0 decimals no point is placed and the whole picture is integer places; its old point
    // has already turned into '#'.
    int point = len; // no decimals: the integer part is the whole picture
    if (decimals > 0) {
        point = len - decimals - 1;
        pic[point] = '.';
    }
    if (had_comma) {
        for (int i = point + 1; i < len; ++i)
            if (pic[i] == ',')
                pic[i] = '#';
        // Regroups the integer places from the point leftward, each fourth becoming a comma and
        // signs left alone; e.g. "-#,###.##" with 3 decimals ends as "-,###.###".
        int count = 0;
        for (int i = point - 1; i >= 0; --i) {
            if (pic[i] != '#' && pic[i] != ',')
                continue; // never over a sign
            ++count;
            pic[i] = (count % 4 == 0) ? ',' : '#';
        }
    }
    // A picture that used '$' as its point gets it back in place of the new '.'.
    if (had_dollar && decimals > 0)
        pic[point] = '$';
}
