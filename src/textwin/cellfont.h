// The cell font: its description filled at start-up (lmCFont) and the one
// font object every text window takes its cell metrics from (LmHebFont).
#pragma once
#include <QFont>
#include <cstdint>

// A logical font as start-up describes it (height negative = em height in
// pixels, width = average character width).
struct LmLogFont {
    int height;
    int width;
    int weight;
    std::uint8_t charset;
    std::uint8_t quality;
    std::uint8_t pitch_family;
    char face[32];
};

struct fonts_glob {
    LmLogFont cell;   // cell text
    LmLogFont menu;   // menu font (system menu font)
    LmLogFont dialog; // dialog font: Hebrew set, dialog size
    int is_nt;        // 1 unless "AdvancedNT" turned it off
    std::uint8_t heb_charset;
    char heb_face[32];
    int size_setting;
    int size_flag;
};

struct TLmHebFont {
    QFont Font;
    float CharWidth;
    float CharHeight;
    int Descent;
    std::uint8_t Charset;
    char FaceName[32];
    int Size;
    int Pitch;
    std::uint8_t HebCharset;
    char HebFaceName[32];
    int SizeSetting;
    int SizeFlag;
    int IsNT;
};

// The cell font's state in one record, as the program starts; the names
// below are the program's names for its fields. lm_cellfont_reset deletes the
// font object and puts the rest back.
struct LmCellFontState {
    fonts_glob desc = {};
    int small_font = 0;
    TLmHebFont* font = nullptr; // made on first use by lm_hebfont
};
extern LmCellFontState lm_cellfont_state;
void lm_cellfont_reset();

inline constexpr fonts_glob& lmCFont = lm_cellfont_state.desc;
inline constexpr int& VcSmallFont = lm_cellfont_state.small_font;
inline constexpr auto& LmHebFont = lm_cellfont_state.font;

// Resolves a face name of the original platform to one this system has
// ("Arial" -> Liberation Sans, the Hebrew faces -> a Culmus face with Latin).
QString lm_face_name(const char* face);

// Builds a font object from a logical font; with small set, 2 narrower and
// 2 smaller, as the small-font windows use.
void lm_make_hebfont(TLmHebFont* out, const fonts_glob& desc, bool small);

// The shared cell font, made on first use from lmCFont.
TLmHebFont* lm_hebfont();

// Height of "0" / character 250 in the menu font (+0.5), at least minimum
// when use_minimum is set.
float FindSystemFontHeight(bool use_minimum, float minimum);
float FindSystemFontWidth(bool use_minimum, float minimum, bool bold);
