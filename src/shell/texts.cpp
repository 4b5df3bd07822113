// Numbered texts: the edition's catalogue held in memory, and the two rings
// of buffers through which lookups hand texts out.
#include "shell/texts.h"

#include "shell/state.h"
#include "shell/text_catalogue.h"
#include "shell/text_format.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int ring_size = 200;
constexpr int buffer_size = LM_TEXT_MAX + 1;
constexpr char no_text[] = "NO TEXT";
constexpr char problem[] = "PROBLEM";
constexpr char name_prefix[] = "mspt";

// Entries in the stored form (after conversion), keyed by number.
std::unordered_map<int, std::string> catalogue;

char number_ring[ring_size][buffer_size];
int number_pos = 0;
char name_ring[ring_size][buffer_size];
int name_pos = 0;

bool read_file(const char* path, std::string* contents)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        contents->append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Length of the placeholder ("%d", "%5.2f", "%2$s" ...) at text[i], or 0.
std::size_t conversion_length(const std::string& text, std::size_t i)
{
    return static_cast<std::size_t>(lm_parse_placeholder(text.c_str() + i, nullptr));
}

// The converter reorders a right-to-left text into visual order; a
// placeholder ("%d", "%2$d") must come through whole, its value number
// included, so that the stored text still works as a format. Each one travels as a Latin word,
// which keeps its letters in order, and is put back afterwards.
constexpr char token_mark[] = "QZQ";

std::string protect_conversions(const std::string& text, std::vector<std::string>* conversions)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = conversion_length(text, i);
        if (n == 0 || conversions->size() >= 26) {
            out += text[i++];
            continue;
        }
        out += token_mark;
        out += static_cast<char>('a' + conversions->size());
        conversions->push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

void restore_conversions(std::string* text, const std::vector<std::string>& conversions)
{
    for (std::size_t k = 0; k < conversions.size(); ++k) {
        const std::string token = token_mark + std::string(1, static_cast<char>('a' + k));
        const std::size_t at = text->find(token);
        if (at != std::string::npos)
            text->replace(at, token.size(), conversions[k]);
    }
}

std::string stored_form(const std::string& text, LmTextConvert convert)
{
    if (!convert)
        return text.substr(0, LM_TEXT_MAX);
    std::vector<std::string> conversions;
    const std::string protected_text = protect_conversions(text, &conversions);
    // The UTF-8 form of a text may be longer in bytes than its stored form.
    const std::size_t size = protected_text.size() + 1;
    std::vector<char> work(size < buffer_size ? buffer_size : size);
    std::memcpy(work.data(), protected_text.c_str(), size);
    convert(work.data(), static_cast<int>(work.size()));
    work.back() = '\0';
    std::string out(work.data());
    restore_conversions(&out, conversions);
    if (out.size() > LM_TEXT_MAX)
        out.resize(LM_TEXT_MAX);
    return out;
}

// Copies entry `number` into `buffer`; false when there is no such entry or
// it is empty (the buffer then holds an empty text).
bool load_entry(int number, char* buffer)
{
    buffer[0] = '\0';
    const auto it = catalogue.find(number);
    if (it == catalogue.end() || it->second.empty())
        return false;
    std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
    return true;
}

} // namespace

int lm_load_texts(const char* path, LmTextConvert convert)
{
    catalogue.clear();
    std::string contents;
    if (!path || !read_file(path, &contents))
        return -1;
    if (contents.compare(0, 3, "\xEF\xBB\xBF") == 0)
        contents.erase(0, 3); // a byte-order mark some editors add
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        int number = 0;
        std::string text;
        // Malformed lines are skipped: one bad line must not cost the
        // edition all its texts (the catalogue tests report them).
        if (lm_catalogue_parse_line(contents.substr(start, end - start), &number, &text) ==
            LM_LINE_ENTRY)
            catalogue.emplace(number, stored_form(text, convert));
        start = end + 1;
    }
    return 0;
}

void lm_unload_texts()
{
    catalogue.clear();
}

const char* lm_text(int number)
{
    if (++number_pos >= ring_size)
        number_pos = 0;
    char* buffer = number_ring[number_pos];
    if (!load_entry(number, buffer))
        return no_text;
    if (std::strstr(buffer, name_prefix))
        return problem; // the wording would show a table name
    return buffer;
}

const char* lm_text_by_name(const char* name)
{
    if (!name)
        return "";
    if (std::strncmp(name, name_prefix, sizeof name_prefix - 1) != 0)
        return name;
    long number = 0;
    for (const char* p = name + sizeof name_prefix - 1; *p >= '0' && *p <= '9'; ++p) {
        if (number <= LM_TEXT_NUMBER_MAX)
            number = number * 10 + (*p - '0');
    }
    if (++name_pos >= ring_size)
        name_pos = 0;
    char* buffer = name_ring[name_pos];
    if (number > LM_TEXT_NUMBER_MAX || !load_entry(static_cast<int>(number), buffer))
        return no_text;
    return buffer;
}

char* lm_text_prefix(char* buffer, const char* text)
{
    if (!buffer || !text)
        return buffer;
    const std::size_t n = std::strlen(text);
    if (LmBiDiMode) {
        // Texts of the right-to-left edition are in visual order: what is
        // read first stands at the right.
        std::strcat(buffer, text);
    } else {
        std::memmove(buffer + n, buffer, std::strlen(buffer) + 1);
        std::memcpy(buffer, text, n);
    }
    return buffer;
}
