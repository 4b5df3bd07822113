// The records the killed writer writes: record k at version v, shared by
// the helper program and the test that checks what survived.
#pragma once
#include <cstdint>
#include <vector>

namespace killrec
{

constexpr int KEYS = 64;

inline std::vector<unsigned char> record(int k, int v)
{
    std::vector<unsigned char> r(static_cast<std::size_t>(48 + (k * 7 + v * 13) % 300), 0);
    r[0] = 'S';
    r[2] = static_cast<unsigned char>(k & 0xFF);
    r[3] = static_cast<unsigned char>((k >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(14 + i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    for (std::size_t i = 18; i < r.size(); ++i)
        r[i] = static_cast<unsigned char>(k + v + static_cast<int>(i));
    return r;
}

inline int version_of(const std::vector<unsigned char>& r)
{
    if (r.size() < 18)
        return -1;
    return r[14] | r[15] << 8 | r[16] << 16 | r[17] << 24;
}

// The writer's choice of record for step i: a simple generator that the
// test need not repeat (it reads the acknowledgements).
inline std::uint32_t next_random(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace killrec
