// The counted, zero-filling allocator of the entry layer and its small
// string helpers.
#include "entry/getfield.h"

#include "textwin/window.h"

#include <cstdlib>
#include <cstring>

// Allocates zero-filled blocks through calloc, adds one to vcalocnt on each success and sets
// vcerrno to VCE_NOMEM on failure; a request for zero bytes still gets one byte. The string
// helpers copy, fill, trim and test blank-padded strings.
void* vccalloc(std::size_t n)
{
    void* block = std::calloc(n ? n : 1, 1);
    if (!block) {
        vcerrno = VCE_NOMEM;
        return nullptr;
    }
    ++vcalocnt;
    return block;
}

void vcfree(void* block)
{
    if (block)
        std::free(block);
}

char* vcstrdup(const char* s)
{
    if (!s)
        return nullptr;
    const std::size_t n = std::strlen(s);
    auto* copy = static_cast<char*>(vccalloc(n + 1));
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

// n counts the terminator: an n of 4 gives three blanks and a null.
void blankfill(char* buf, int n)
{
    if (!buf || n <= 0)
        return;
    std::memset(buf, ' ', n - 1);
    buf[n - 1] = '\0';
}

char* rtrim(char* s)
{
    if (!s)
        return s;
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ')
        s[--n] = '\0';
    return s;
}

int isblank(const char* s)
{
    if (!s)
        return 1;
    for (; *s; ++s)
        if (*s != ' ')
            return 0;
    return 1;
}
