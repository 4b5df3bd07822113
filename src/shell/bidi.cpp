// Run-based reordering of one line between visual and logical order.
#include "shell/bidi.h"

#include <string_view>
#include <vector>

namespace
{

// Hebrew letters alef to tav only; Hebrew points and other marks fall outside and never make a
// Hebrew run.
bool is_hebrew(char16_t c)
{
    return c >= 0x05D0 && c <= 0x05EA;
}
bool is_latin(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool is_digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The letter-like symbols of code page 862 (bytes 0xE0-0xFE less the number
// signs, tau and superscript two): they read as Latin letters.
bool is_letter_like(char16_t c)
{
    static constexpr std::u16string_view symbols =
        u"\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03A6\u0398\u03A9\u03B4\u221E\u03C6"
        u"\u03B5\u2229\u2261\u2265\u2264\u2320\u2321\u2248\u2219\u00B7\u221A\u207F\u25A0";
    return symbols.find(c) != std::u16string_view::npos;
}

bool is_wordish(char16_t c)
{
    return is_latin(c) || is_letter_like(c);
}

bool is_separator(char16_t c)
{
    return c == u'.' || c == u',' || c == u'/' || c == u':' || c == u'-' || c == u'+';
}

// ½, ¼, ±, ÷ and °.
bool is_number_sign(char16_t c)
{
    return c == 0x00BD || c == 0x00BC || c == 0x00B1 || c == 0x00F7 || c == 0x00B0;
}

// '+' and '-' are also operator characters; classify makes them a sign only right after a number
// run.
bool is_sign_char(char16_t c)
{
    return is_number_sign(c) || c == u'+' || c == u'-';
}
bool is_unit_char(char16_t c)
{
    return c == u'%' || c == u'$' || c == u'#';
}

bool is_operator_char(char16_t c)
{
    return c == u'"' || c == u'-' || c == u'*' || c == u'+' || c == u'=' || is_separator(c);
}

// Characters that may stand between a word and a trailing number part.
bool is_gap_mark(char16_t c)
{
    return std::u16string_view(u" \"@+=-_()*&^!~,;:?./<>}{][").find(c) != std::u16string_view::npos;
}

// End of the run of `type` that begins at p.
int run_end(const char16_t* text, int length, int p, int type)
{
    // The character at p already belongs to the run, so every run has at least one character. A
    // separator joins only when a digit (in a word, also a word character) follows: "12.5x" gives
    // the number run "12.5".
    int q = p + 1;
    switch (type) {
    case LM_RUN_HEBREW:
        while (q < length && is_hebrew(text[q]))
            ++q;
        break;
    case LM_RUN_WORD:
        while (q < length) {
            char16_t c = text[q];
            if (is_wordish(c) || is_digit(c))
                ++q;
            else if (is_separator(c) && q + 1 < length &&
                     (is_digit(text[q + 1]) || is_wordish(text[q + 1])))
                ++q;
            else
                break;
        }
        break;
    case LM_RUN_NUMBER:
        while (q < length) {
            if (is_digit(text[q]))
                ++q;
            else if (is_separator(text[q]) && q + 1 < length && is_digit(text[q + 1]))
                ++q;
            else
                break;
        }
        break;
    case LM_RUN_BLANKS:
        while (q < length && text[q] == u' ')
            ++q;
        break;
    case LM_RUN_SIGN:
        while (q < length && is_sign_char(text[q]))
            ++q;
        break;
    case LM_RUN_UNIT:
        while (q < length && is_unit_char(text[q]))
            ++q;
        break;
    case LM_RUN_OPERATOR:
        while (q < length && is_operator_char(text[q]))
            ++q;
        break;
    case LM_RUN_BACKSLASH:
        while (q < length && (text[q] == u'\\' || is_operator_char(text[q])))
            ++q;
        break;
    default:
        break; // an "other" run is one character
    }
    return q;
}

// The order of the tests decides. '-' after a number run is a sign, elsewhere an operator. '%'
// after a number is a unit, elsewhere other, so in "5 %" it is other because the blank run comes
// between.
int classify(char16_t c, int previous)
{
    if (is_hebrew(c))
        return LM_RUN_HEBREW;
    if (is_wordish(c))
        return LM_RUN_WORD;
    if (is_digit(c))
        return LM_RUN_NUMBER;
    if (c == u' ')
        return LM_RUN_BLANKS;
    if (is_sign_char(c) && previous == LM_RUN_NUMBER)
        return LM_RUN_SIGN;
    if (is_unit_char(c) && previous == LM_RUN_NUMBER)
        return LM_RUN_UNIT;
    if (is_operator_char(c))
        return LM_RUN_OPERATOR;
    if (c == u'\\')
        return LM_RUN_BACKSLASH;
    return LM_RUN_OTHER;
}

} // namespace

char16_t lm_mirror_bracket(char16_t ch)
{
    switch (ch) {
    case u'(':
        return u')';
    case u')':
        return u'(';
    case u'{':
        return u'}';
    case u'}':
        return u'{';
    case u'[':
        return u']';
    case u']':
        return u'[';
    case u'<':
        return u'>';
    case u'>':
        return u'<';
    default:
        return ch;
    }
}

// Each run takes at least one character, so the runs plus the closing entry fit length + 1 slots.
// "ab 12%" gives word 0, blanks 2, number 3, unit 5 and end 6, and returns 4.
int SplitRuns(const char16_t* text, int length, int* types, int* starts)
{
    int count = 0;
    int p = 0;
    while (p < length) {
        int type = classify(text[p], count > 0 ? types[count - 1] : LM_RUN_END);
        types[count] = type;
        starts[count] = p;
        ++count;
        p = run_end(text, length, p, type);
    }
    types[count] = LM_RUN_END;
    starts[count] = length;
    return count;
}

bool HasHebrewRun(const int* types, int count)
{
    for (int i = 0; i < count; ++i)
        if (types[i] == LM_RUN_HEBREW)
            return true;
    return false;
}

// Walks left from hi; the first word character met ends the search with false. At a digit with a
// gap mark before it, the gap is the blanks right after the nearest word character to its left. In
// "abc 12" (lo 0, hi 5) that is [3, 3]; in "abc-12" it is empty.
bool FindTailGap(const char16_t* text, int lo, int hi, int* gap_start, int* gap_end)
{
    for (int i = hi; i >= lo; --i) {
        if (is_wordish(text[i]))
            return false; // a word is at or right of i: its blanks are its own
        if (!is_digit(text[i]) || i <= lo || !is_gap_mark(text[i - 1]))
            continue;
        int c = i - 2;
        while (c >= lo && !is_wordish(text[c]))
            --c;
        if (c < lo)
            continue;
        int end = c;
        while (end + 1 <= i - 1 && text[end + 1] == u' ')
            ++end;
        *gap_start = c + 1;
        *gap_end = end;
        return true;
    }
    return false;
}

// The line is copied to src and text is blanked. Runs are then taken from left to right: each pass
// applies the first rule that fits run k, writes at o and moves k past the runs it took.
int ReorderRuns(char16_t* text, int length, int direction)
{
    if (length <= 0)
        return 0;
    // Any nonzero direction counts as right to left. base is the letter run of the line's
    // direction; it ends a segment of the other direction.
    const int d = direction != 0 ? 1 : 0;
    const int base = d == 1 ? LM_RUN_HEBREW : LM_RUN_WORD;
    const int opposite_letter = d == 1 ? LM_RUN_WORD : LM_RUN_HEBREW;

    std::vector<char16_t> src(text, text + length);
    for (int i = 0; i < length; ++i)
        text[i] = u' ';
    std::vector<int> types(length + 1);
    std::vector<int> starts(length + 1);
    const int R = SplitRuns(src.data(), length, types.data(), starts.data());
    const bool mirror = HasHebrewRun(types.data(), R);

    // Look-ahead past the end reads the closing entry's type 0.
    auto t = [&](int i) { return (i < 0 || i > R) ? LM_RUN_END : types[i]; };
    auto s = [&](int i) { return i < 0 ? 0 : (i > R ? length : starts[i]); };
    // Blanks count as either direction, so blanks between runs of the line's direction are copied
    // in place with them.
    auto same_direction = [&](int type) {
        return type == LM_RUN_BLANKS || (d == 1 && type == LM_RUN_HEBREW) ||
               (d == 0 && (type == LM_RUN_WORD || type == LM_RUN_NUMBER));
    };
    auto is_number_or_blank_number = [&](int i) {
        return t(i) == LM_RUN_NUMBER || (t(i) == LM_RUN_BLANKS && t(i + 1) == LM_RUN_NUMBER);
    };

    int o = 0;
    int k = 0;
    while (k < R) {
        const int tk = t(k);

        // 1. Runs of the line's own direction keep their order.
        if (same_direction(tk)) {
            int m = k + 1;
            while (m < R && same_direction(t(m)))
                ++m;
            // This applies only right to left: an operator that ends the line just after a Hebrew
            // run stays with that run.
            if (m == R - 1 && t(m - 1) == LM_RUN_HEBREW && t(m) == LM_RUN_OPERATOR)
                m = R;
            for (int i = s(k); i < s(m); ++i)
                text[o++] = src[i];
            k = m;
            continue;
        }

        // 2. A segment of the other direction is reversed as a whole.
        if ((d == 0 && tk == LM_RUN_HEBREW) ||
            (d == 1 && (tk == LM_RUN_WORD || (tk == LM_RUN_NUMBER && t(k + 1) == LM_RUN_BLANKS &&
                                              k + 3 < R && t(k + 2) == LM_RUN_WORD)))) {
            // Left to right, a Hebrew run starts the segment. Right to left, a Latin word starts
            // it, or a number, blanks and a Latin word with more runs after. The segment reaches
            // to the next run of the base type.
            int m = k + 1;
            while (m < R && t(m) != base)
                ++m;
            const bool after = m < R && t(m) == LM_RUN_HEBREW;
            bool before = false;
            if (d == 1)
                for (int j = 0; j < k; ++j)
                    if (t(j) == LM_RUN_HEBREW)
                        before = true;
            // Neutral runs (blanks or higher) at the segment's end go back to the surrounding
            // text, except a unit or operator right after a number. After earlier Hebrew, a last
            // operator, even one before blanks, goes first.
            if (t(m - 1) != opposite_letter) {
                const int step = t(m - 1) == LM_RUN_BLANKS ? 2 : 1;
                if (before && t(m - step) == LM_RUN_OPERATOR)
                    m -= step;
                while (m > k && t(m - 1) >= LM_RUN_BLANKS) {
                    // a unit or operator right after a number stays with it
                    if ((t(m - 1) == LM_RUN_UNIT || t(m - 1) == LM_RUN_OPERATOR) &&
                        t(m - 2) == LM_RUN_NUMBER)
                        break;
                    --m;
                }
            }
            if (m <= k)
                m = k + 1;
            int gap_start = 0, gap_end = -1;
            // The blanks between the last word and a trailing number are dropped only when Hebrew
            // follows and none came before. "abc 12" before Hebrew comes out as "21cba", one
            // character shorter.
            if (after && !before)
                FindTailGap(src.data(), s(k), s(m) - 1, &gap_start, &gap_end);
            for (int i = s(m) - 1; i >= s(k); --i)
                if (i < gap_start || i > gap_end)
                    text[o++] = src[i];
            k = m;
            continue;
        }

        // 3. A number segment of a right-to-left line.
        if (d == 1 && (tk == LM_RUN_NUMBER ||
                       (tk == LM_RUN_UNIT && t(k + 1) == LM_RUN_NUMBER &&
                        (t(k + 2) == LM_RUN_BLANKS || k + 2 == R)) ||
                       (tk == LM_RUN_UNIT &&
                        ((t(k + 1) == LM_RUN_NUMBER && k + 2 < R && t(k + 2) != LM_RUN_BLANKS &&
                          t(k + 2) != LM_RUN_SIGN && t(k + 2) != LM_RUN_OPERATOR) ||
                         (t(k + 1) == LM_RUN_BLANKS && t(k + 2) == LM_RUN_NUMBER))))) {
            // A Latin word ahead of the next Hebrew, other or operator run hands the segment to
            // rule 2, unless run k is a number followed by a unit. Run k is then retyped as a word
            // and taken again without advancing.
            int m = k + 1;
            while (m < R && t(m) != LM_RUN_HEBREW && t(m) != LM_RUN_OTHER &&
                   t(m) != LM_RUN_OPERATOR)
                ++m;
            bool word_inside = false;
            for (int j = m - 1; j > k; --j)
                if (t(j) == LM_RUN_WORD) {
                    word_inside = true;
                    break;
                }
            if (word_inside && !(tk == LM_RUN_NUMBER && t(k + 1) == LM_RUN_UNIT)) {
                types[k] = LM_RUN_WORD; // part of a Latin segment: rule 2 takes it
                continue;
            }

            // off is how many leading runs are always taken: the number, a unit and its number, or
            // a unit, blanks and the number.
            const int off = tk == LM_RUN_NUMBER ? 1 : (t(k + 1) == LM_RUN_NUMBER ? 2 : 3);
            m = k + off;
            // The segment grows over numbers, words and units. It also takes signs, except one
            // after an operator and a number, and blanks that lead to a word and don't follow a
            // unit.
            while (m < R) {
                const int tm = t(m);
                if (tm == LM_RUN_NUMBER || tm == LM_RUN_WORD || tm == LM_RUN_UNIT)
                    ++m;
                else if (tm == LM_RUN_SIGN && m > 1 &&
                         !(t(m - 1) == LM_RUN_NUMBER && t(m - 2) == LM_RUN_OPERATOR))
                    ++m;
                else if (tm == LM_RUN_BLANKS && t(m + 1) == LM_RUN_WORD && m > 0 &&
                         t(m - 1) != LM_RUN_UNIT)
                    ++m;
                else
                    break;
            }

            // e is the last run before Hebrew text or the line's end (trailing blanks included),
            // or m when Hebrew follows one run later. 0 stands for no such end.
            int e;
            if (t(m) == LM_RUN_HEBREW || m == R || (m == R - 1 && t(m) == LM_RUN_BLANKS))
                e = m - 1;
            else if (m + 1 < R && t(m + 1) == LM_RUN_HEBREW)
                e = m;
            else
                e = 0;

            if (e != 0) {
                // blanks and signs before the Hebrew text stay outside
                int j = e;
                while (j >= k + off && (t(j) == LM_RUN_SIGN || t(j) == LM_RUN_BLANKS))
                    --j;
                if (j != e)
                    m = j + 1;
            }
            // An operator and then a number just ahead mean the expression goes on. m is walked
            // back over blank runs and over signs not right after a number, down to k + off, and a
            // blank run just after the stop is kept.
            if (e == 0 && ((t(m) == LM_RUN_OPERATOR && is_number_or_blank_number(m + 1)) ||
                           (t(m + 1) == LM_RUN_OPERATOR && is_number_or_blank_number(m + 2)))) {
                int j = m;
                while (j > k + off && (t(j) == LM_RUN_BLANKS ||
                                       (t(j) == LM_RUN_SIGN && j > 0 && t(j - 1) != LM_RUN_NUMBER)))
                    --j;
                m = t(j + 1) == LM_RUN_BLANKS ? j + 1 : j;
            }
            if (m <= k)
                m = k + 1;
            for (int i = s(m) - 1; i >= s(k); --i)
                text[o++] = src[i];
            k = m;
            continue;
        }

        // 4. A neutral run keeps its place; brackets turn in a Hebrew line.
        for (int i = s(k); i < s(k + 1); ++i)
            text[o++] = mirror ? lm_mirror_bracket(src[i]) : src[i];
        // A run no rule took is copied in place on its own, with brackets mirrored whenever the
        // line has a Hebrew run.
        ++k;
    }

    // The NUL is written only when the result is shorter; a full-length result has none in the
    // buffer.
    if (o < length)
        text[o] = 0;
    return o;
}

void ReorderRuns(std::u16string& text, int direction)
{
    // Cutting to the returned length drops the NUL and the blanks after it.
    int n = ReorderRuns(text.data(), static_cast<int>(text.size()), direction);
    text.resize(n);
}
