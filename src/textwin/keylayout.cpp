// Our own keyboard layouts: the US English layout and the standard Israeli
// Hebrew layout, as characters per virtual-key code and Shift.
#include "textwin/keys.h"

namespace
{

struct LayoutKey {
    int vk;
    char32_t plain, shifted, hebrew;
};

// Letters of the Hebrew layout give Hebrew letters unshifted and capital
// Latin letters with Shift; the other keys differ only where listed.
const LayoutKey layout_keys[] = {
    {0x41, U'a', U'A', U'ש'}, {0x42, U'b', U'B', U'נ'},  {0x43, U'c', U'C', U'ב'},
    {0x44, U'd', U'D', U'ג'}, {0x45, U'e', U'E', U'ק'},  {0x46, U'f', U'F', U'כ'},
    {0x47, U'g', U'G', U'ע'}, {0x48, U'h', U'H', U'י'},  {0x49, U'i', U'I', U'ן'},
    {0x4A, U'j', U'J', U'ח'}, {0x4B, U'k', U'K', U'ל'},  {0x4C, U'l', U'L', U'ך'},
    {0x4D, U'm', U'M', U'צ'}, {0x4E, U'n', U'N', U'מ'},  {0x4F, U'o', U'O', U'ם'},
    {0x50, U'p', U'P', U'פ'}, {0x51, U'q', U'Q', U'/'},  {0x52, U'r', U'R', U'ר'},
    {0x53, U's', U'S', U'ד'}, {0x54, U't', U'T', U'א'},  {0x55, U'u', U'U', U'ו'},
    {0x56, U'v', U'V', U'ה'}, {0x57, U'w', U'W', U'\''}, {0x58, U'x', U'X', U'ס'},
    {0x59, U'y', U'Y', U'ט'}, {0x5A, U'z', U'Z', U'ז'},  {0x30, U'0', U')', 0},
    {0x31, U'1', U'!', 0},    {0x32, U'2', U'@', 0},     {0x33, U'3', U'#', 0},
    {0x34, U'4', U'$', 0},    {0x35, U'5', U'%', 0},     {0x36, U'6', U'^', 0},
    {0x37, U'7', U'&', 0},    {0x38, U'8', U'*', 0},     {0x39, U'9', U'(', 0},
    {0x20, U' ', U' ', 0},    {0xBA, U';', U':', U'ף'},  {0xBB, U'=', U'+', 0},
    {0xBC, U',', U'<', U'ת'}, {0xBD, U'-', U'_', 0},     {0xBE, U'.', U'>', U'ץ'},
    {0xBF, U'/', U'?', U'.'}, {0xC0, U'`', U'~', U';'},  {0xDB, U'[', U'{', 0},
    {0xDC, U'\\', U'|', 0},   {0xDD, U']', U'}', 0},     {0xDE, U'\'', U'"', U','},
    {0x60, U'0', U'0', 0},    {0x61, U'1', U'1', 0},     {0x62, U'2', U'2', 0},
    {0x63, U'3', U'3', 0},    {0x64, U'4', U'4', 0},     {0x65, U'5', U'5', 0},
    {0x66, U'6', U'6', 0},    {0x67, U'7', U'7', 0},     {0x68, U'8', U'8', 0},
    {0x69, U'9', U'9', 0},    {0x6A, U'*', U'*', 0},     {0x6B, U'+', U'+', 0},
    {0x6D, U'-', U'-', 0},    {0x6E, U'.', U'.', 0},     {0x6F, U'/', U'/', 0},
};

} // namespace

char32_t lm_layout_char(int vk, int shift, bool hebrew)
{
    for (const LayoutKey& k : layout_keys) {
        if (k.vk != vk)
            continue;
        bool sh = shift & SS_SHIFT;
        if (hebrew && !sh && k.hebrew)
            return k.hebrew;
        return sh ? k.shifted : k.plain;
    }
    return 0;
}

// The key that types a character (for scripts typing a text); 0 when none.
int lm_layout_key_for(char32_t ch, int* shift, bool* hebrew)
{
    for (const LayoutKey& k : layout_keys) {
        if (k.vk >= 0x60 && k.vk <= 0x6F)
            continue;
        if (k.plain == ch) {
            *shift = 0;
            *hebrew = false;
            return k.vk;
        }
        if (k.shifted == ch) {
            *shift = SS_SHIFT;
            *hebrew = false;
            return k.vk;
        }
    }
    for (const LayoutKey& k : layout_keys)
        if (k.hebrew && k.hebrew == ch) {
            *shift = 0;
            *hebrew = true;
            return k.vk;
        }
    return 0;
}
