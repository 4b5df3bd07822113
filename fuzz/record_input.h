// The input form of the record fuzzer, shared with the seed maker: a 4-byte
// little-endian data size, then records, each a 2-byte little-endian length
// and its bytes. A length past the end takes what is left.
#pragma once
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int {
    FUZZ_RECORD_MAX = 1300, // the record store's fixed buffer
    FUZZ_RECORDS_MAX = 512,
};

inline std::vector<QByteArray> fuzz_split_records(const std::uint8_t* data, std::size_t size,
                                                  long long* data_size)
{
    std::vector<QByteArray> out;
    *data_size = 0;
    if (size < 4)
        return out;
    *data_size = static_cast<long long>(data[0] | data[1] << 8 | data[2] << 16 |
                                        static_cast<std::uint32_t>(data[3]) << 24);
    std::size_t at = 4;
    while (at + 2 <= size && out.size() < FUZZ_RECORDS_MAX) {
        std::size_t len = data[at] | data[at + 1] << 8;
        at += 2;
        if (len > FUZZ_RECORD_MAX)
            len = FUZZ_RECORD_MAX;
        if (len > size - at)
            len = size - at;
        out.emplace_back(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(len));
        at += len;
    }
    return out;
}

inline QByteArray fuzz_join_records(const std::vector<QByteArray>& records, long long data_size)
{
    QByteArray out;
    const auto s = static_cast<std::uint32_t>(data_size);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((s >> (8 * i)) & 0xff));
    for (const QByteArray& r : records) {
        const auto len = static_cast<std::uint16_t>(r.size());
        out.append(static_cast<char>(len & 0xff));
        out.append(static_cast<char>(len >> 8));
        out.append(r.left(len));
    }
    return out;
}
