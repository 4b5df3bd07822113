// Code page 862 and Windows-1255 tables and the stored-text conversions.
// The tables are our own: library codecs for 862 swap control codes that
// stored texts use as marks.
#include "shell/codepage.h"

#include "shell/bidi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Bytes 0x80-0xFF of code page 862: the Hebrew letters, then the upper half
// of code page 437.
const char16_t cp862_high[128] = {
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, // 80
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF, // 88
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7, // 90
    0x05E8, 0x05E9, 0x05EA, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Bytes 0x80-0xFF of Windows-1255; 0 marks an unassigned byte.
const char16_t cp1255_high[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0,      0x2039, 0,      0,      0,      0,      // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0,      0x203A, 0,      0,      0,      0,      // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, // C0
    0x05B8, 0x05B9, 0x05BA, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF, // C8
    0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3, // D0
    0x05F4, 0,      0,      0,      0,      0,      0,      0,      // D8
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, // E0
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF, // E8
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7, // F0
    0x05E8, 0x05E9, 0x05EA, 0,      0,      0x200E, 0x200F, 0,      // F8
};

// Code points below 0x80 are their own byte; others are searched linearly in the 128-entry table.
// With unassigned_as_c1, a U+0080..U+00FF character whose table slot is 0 goes back to the same
// byte, which undoes lm_cp1255_to_unicode: byte 0x81 is unassigned, reads as U+0081, finds no
// table match and is written as 0x81 again. Anything else becomes '?'.
unsigned char encode_with(const char16_t (&high)[128], char16_t ch, bool unassigned_as_c1)
{
    if (ch < 0x80)
        return static_cast<unsigned char>(ch);
    for (int i = 0; i < 128; ++i)
        if (high[i] == ch && ch != 0)
            return static_cast<unsigned char>(0x80 + i);
    if (unassigned_as_c1 && ch < 0x100 && high[ch - 0x80] == 0)
        return static_cast<unsigned char>(ch);
    return '?';
}

// Removes the direction marks and writes the geresh as '`', as the DOS
// form has neither.
void prepare_for_dos(std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // U+200E and U+200F have no byte in the code page 862 table, so without this step they
        // would be stored as '?'.
        if (c == 0x200D || c == 0x200E || c == 0x200F)
            continue;
        out.push_back(c == 0x05F3 ? u'`' : c);
    }
    text.swap(out);
}

// Logical UTF-16 -> code page 862 in the given direction's stored order;
// `drop` bytes removed, controls and blanks turned into `fill`.
std::string logical_to_dos(std::u16string text, int direction, const char* drop, char fill)
{
    // The direction marks are removed only after ReorderRuns has had the text with them still in
    // it.
    ReorderRuns(text, direction);
    prepare_for_dos(text);
    std::string dos = lm_cp862_encode(text);
    std::string out;
    out.reserve(dos.size());
    for (char c : dos) {
        // The c != 0 test is needed because strchr also matches the terminating NUL, so without it
        // a NUL byte would be found in every drop set and removed.
        if (drop && c != 0 && std::strchr(drop, c))
            continue;
        unsigned char u = static_cast<unsigned char>(c);
        // Every byte below 32 and every blank is replaced, including control bytes produced by the
        // encoding, while '?' from an unencodable character is kept unless `drop` lists it.
        out.push_back((u < 32 || c == ' ') ? fill : c);
    }
    return out;
}

// Stored text -> logical UTF-16: right-to-left lines are first put into
// right-to-left reading order.
std::u16string dos_to_logical(const char* dos, int length, int direction)
{
    std::u16string text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(dos[i]);
        // Control bytes, which stored texts use as marks, become blanks here before reordering,
        // even though lm_cp862_to_unicode itself keeps them. A NUL inside `length` also becomes a
        // blank.
        text.push_back(b < 32 ? u' ' : lm_cp862_to_unicode(b));
    }
    ReorderRuns(text, direction);
    return text;
}

char* copy_to_malloc(const std::string& text)
{
    // Returns null on allocation failure; the caller owns the buffer and frees it with std::free.
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = 0;
    return p;
}

// Leading blanks dropped and a right-to-left line reversed, ready for
// PrepWinString.
std::string oem_to_win_input(const char* dos, int direction)
{
    // Only blanks at the start of the stored text are skipped, and this happens before the
    // reversal, so stored trailing blanks of a right-to-left line end up leading after it.
    while (*dos == ' ')
        ++dos;
    std::string text(dos);
    if (direction != 0)
        std::reverse(text.begin(), text.end());
    return text;
}

std::u16string utf8_to_u16(const char* text, int length)
{
    // QString::fromUtf8 turns invalid UTF-8 into U+FFFD, which the code page 862 encoding then
    // writes as '?'.
    QString s = QString::fromUtf8(text, length);
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
}

int entry_length(const char* text, int capacity)
{
    // Stops at the first NUL or at capacity, so a buffer with no NUL is never read past its end.
    return static_cast<int>(std::find(text, text + capacity, '\0') - text);
}

void store_cut(char* text, int capacity, const std::string& dos)
{
    // At most capacity - 1 bytes are kept so the NUL always fits: with capacity 10 and a 15-byte
    // result, 9 bytes are kept. Callers ensure capacity is at least 1.
    std::size_t n = std::min<std::size_t>(dos.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, dos.data(), n);
    text[n] = 0;
}

} // namespace

char16_t lm_cp862_to_unicode(unsigned char byte)
{
    return byte < 0x80 ? byte : cp862_high[byte - 0x80];
}

unsigned char lm_unicode_to_cp862(char16_t ch)
{
    return encode_with(cp862_high, ch, false);
}

char16_t lm_cp1255_to_unicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    char16_t c = cp1255_high[byte - 0x80];
    // An unassigned byte maps to U+0080 plus its offset, so 0x8A reads as U+008A.
    return c ? c : byte;
}

unsigned char lm_unicode_to_cp1255(char16_t ch)
{
    return encode_with(cp1255_high, ch, true);
}

namespace
{

// Each character of a single-byte text through to_unicode.
std::u16string decode_text(std::string_view bytes, char16_t (*to_unicode)(unsigned char))
{
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.push_back(to_unicode(static_cast<unsigned char>(c)));
    return out;
}

std::string encode_text(std::u16string_view text, unsigned char (*from_unicode)(char16_t))
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(static_cast<char>(from_unicode(c)));
    return out;
}

} // namespace

std::u16string lm_cp862_decode(std::string_view dos)
{
    return decode_text(dos, lm_cp862_to_unicode);
}

std::string lm_cp862_encode(std::u16string_view text)
{
    return encode_text(text, lm_unicode_to_cp862);
}

std::u16string lm_cp1255_decode(std::string_view ansi)
{
    return decode_text(ansi, lm_cp1255_to_unicode);
}

std::string lm_cp1255_encode(std::u16string_view text)
{
    return encode_text(text, lm_unicode_to_cp1255);
}

int PrepWinStringX(const char* dos, int length, int direction, char** ansi, std::u16string* utf16)
{
    // A null text or negative length fails before anything is allocated, and neither output is
    // touched.
    if (!dos || length < 0)
        return -1;
    try {
        std::u16string text = dos_to_logical(dos, length, direction);
        if (ansi) {
            // *ansi is set only after the copy succeeds, and the UTF-16 result is swapped out
            // last, so a failure leaves both outputs unchanged.
            char* p = copy_to_malloc(lm_cp1255_encode(text));
            if (!p)
                return -1;
            *ansi = p;
        }
        if (utf16)
            utf16->swap(text);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int PrepWinStringX(const char* dos, int direction, char** ansi, std::u16string* utf16)
{
    if (!dos)
        return -1;
    // The text is measured with strlen, so it must end with NUL.
    return PrepWinStringX(dos, static_cast<int>(std::strlen(dos)), direction, ansi, utf16);
}

int PrepWinString(const char* dos, char** ansi, int direction)
{
    // A null ansi is refused here because this form keeps only the Windows-1255 result, so the
    // call would otherwise succeed with nothing to return.
    if (!ansi)
        return -1;
    return PrepWinStringX(dos, direction, ansi, nullptr);
}

int LrmOemToWin_NoBlanks(const char* dos, char** result, int direction)
{
    if (!dos || !result)
        return -1;
    try {
        std::string text = oem_to_win_input(dos, direction);
        // For a right-to-left line the text is reversed before PrepWinString runs ReorderRuns on
        // it with the same direction.
        return PrepWinString(text.c_str(), result, direction);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int LrmOemToWin_ToSameString(char* text, int direction)
{
    char* win = nullptr;
    // On failure `text` is untouched; win is freed only after it has been copied back.
    if (LrmOemToWin_NoBlanks(text, &win, direction) != 0)
        return -1;
    std::strcpy(text, win); // never longer: blanks dropped, tail gaps only shorten
    std::free(win);
    return 0;
}

int PrepDosString(void* text, int direction, int is_utf16, const char* drop, char fill)
{
    if (!text)
        return -1;
    try {
        std::u16string wide;
        if (is_utf16) {
            const char16_t* p = static_cast<const char16_t*>(text);
            // A UTF-16 buffer is read up to its first zero unit; a Windows-1255 buffer is decoded
            // up to its first NUL.
            wide.assign(p);
        } else {
            wide = lm_cp1255_decode(static_cast<const char*>(text));
        }
        std::string dos = logical_to_dos(std::move(wide), direction, drop, fill);
        // One byte per character: the result fits in the buffer it came from.
        std::memcpy(text, dos.c_str(), dos.size() + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int LrmWinToOem(char* text)
{
    // The result of PrepDosString is reversed as a whole, so the stored bytes run opposite to the
    // order logical_to_dos returns.
    if (PrepDosString(text, LM_DIR_RTL, 0, nullptr, ' ') != 0)
        return -1;
    std::reverse(text, text + std::strlen(text));
    return 0;
}

QString lm_dos_to_display(const char* dos, int direction)
{
    return lm_dos_to_display(dos, -1, direction);
}

QString lm_dos_to_display(const char* dos, int length, int direction)
{
    if (!dos)
        return QString();
    // A length of -1, as the one-argument overload passes, means the text runs up to its NUL.
    if (length < 0)
        length = static_cast<int>(std::strlen(dos));
    std::string text(dos, length);
    // Reversing before decoding mirrors lm_display_to_dos, which reverses after encoding, so the
    // two undo each other's byte order.
    if (direction != 0)
        std::reverse(text.begin(), text.end());
    std::u16string logical = dos_to_logical(text.data(), length, direction);
    return QString::fromStdU16String(logical);
}

QByteArray lm_display_to_dos(const QString& text, int direction)
{
    std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    std::string dos = logical_to_dos(std::move(wide), direction, nullptr, ' ');
    if (direction != 0)
        std::reverse(dos.begin(), dos.end());
    return QByteArray(dos.data(), static_cast<qsizetype>(dos.size()));
}

void lm_catalogue_to_dos_rtl(char* text, int capacity)
{
    if (!text || capacity <= 0)
        return;
    // Only the bytes before the first NUL within capacity are read as UTF-8; the result goes
    // through reordering, mark removal and blank fill before it is reversed and cut.
    std::string dos =
        logical_to_dos(utf8_to_u16(text, entry_length(text, capacity)), LM_DIR_RTL, nullptr, ' ');
    std::reverse(dos.begin(), dos.end());
    store_cut(text, capacity, dos);
}

void lm_catalogue_to_dos_ltr(char* text, int capacity)
{
    if (!text || capacity <= 0)
        return;
    // Plain encoding with no reordering, mark removal or fill, so a direction mark in an English
    // entry is stored as '?'.
    store_cut(text, capacity, lm_cp862_encode(utf8_to_u16(text, entry_length(text, capacity))));
}
