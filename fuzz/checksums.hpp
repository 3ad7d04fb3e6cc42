#pragma once
// Rewrites the checksums of Ogg pages and PNG chunks in place, so that bytes
// changed by a mutation (or by hand, for a seed) still reach the decoder
// instead of stopping at the checksum test. Only well-framed parts are
// touched: a page or chunk whose length runs past the end is left as it is.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <ogg/ogg.h>
#include <zlib.h>

// libFuzzer's default mutator, for a custom one to build on.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace fuzz {

// Every Ogg page found by its "OggS" capture pattern gets the checksum of its
// header and body (libogg's own CRC-32, computed with the field zeroed).
inline void fix_ogg_checksums(std::uint8_t* data, std::size_t size) {
    constexpr std::size_t fixed_header = 27;
    std::size_t at = 0;
    while (at + fixed_header <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t segments = data[at + 26];
        const std::size_t header_len = fixed_header + segments;
        if (at + header_len > size) return;
        std::size_t body_len = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body_len += data[at + fixed_header + i];
        if (at + header_len + body_len > size) {
            // A page cut short: a later capture pattern may still start a
            // whole page.
            ++at;
            continue;
        }
        ogg_page page{data + at, static_cast<long>(header_len), data + at + header_len,
                      static_cast<long>(body_len)};
        ogg_page_checksum_set(&page);
        at += header_len + body_len;
    }
}

// Every chunk after the 8-byte signature gets the CRC-32 of its type and
// data; the walk stops at the first chunk that does not fit.
inline void fix_png_checksums(std::uint8_t* data, std::size_t size) {
    std::size_t at = 8;
    while (at + 12 <= size) {
        const std::uint32_t length = (std::uint32_t{data[at]} << 24) |
                                     (std::uint32_t{data[at + 1]} << 16) |
                                     (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        if (length > size - at - 12) return;
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(crc32(0, nullptr, 0), data + at + 4, static_cast<uInt>(length) + 4));
        std::uint8_t* field = data + at + 8 + length;
        field[0] = static_cast<std::uint8_t>(crc >> 24);
        field[1] = static_cast<std::uint8_t>(crc >> 16);
        field[2] = static_cast<std::uint8_t>(crc >> 8);
        field[3] = static_cast<std::uint8_t>(crc);
        at += std::size_t{length} + 12;
    }
}

// libFuzzer's own mutation, then the format's checksums rewritten by `fix`.
// One mutation in eight keeps its checksums as they come, so the decoders'
// checksum failures stay explored too. Called from LLVMFuzzerCustomMutator.
template <typename Fix>
std::size_t mutate_then_fix(std::uint8_t* data, std::size_t size, std::size_t max_size,
                            unsigned int seed, Fix fix) {
    const std::size_t mutated = LLVMFuzzerMutate(data, size, max_size);
    if (seed % 8 != 0) fix(data, mutated);
    return mutated;
}

} // namespace fuzz
