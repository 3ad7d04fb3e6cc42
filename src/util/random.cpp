/*
 * Implements the ChaCha keystream behind RandomStream. chacha_block runs the double rounds and
 * adds the input back. refill builds each input block from the constants, the key, the block
 * counter and the stream words, and fills the buffer with buffer_blocks consecutive blocks. next32
 * and next64 hand out buffered words in order and refill when the buffer runs out, so the counter
 * and next_ together tell how many words were delivered.
 */
#include "util/random.hpp"

#include <algorithm>
#include <bit>

#include <orvane_core/panic.hpp>

namespace zandrel {

// Called by the draw templates before any word is taken, so an empty range uses up none of the
// stream.
void draw::empty_range(double lo, double hi) {
    ORVANE_PANIC("Random draw from the empty range [{}, {})", lo, hi);
}

namespace {

// "expand 32-byte k"
constexpr std::array<std::uint32_t, 4> chacha_constants = {0x61707865u, 0x3320646eu, 0x79622d32u,
                                                           0x6b206574u};

inline void quarter_round(std::array<std::uint32_t, 16>& s, int a, int b, int c, int d) {
    s[a] += s[b];
    s[d] = std::rotl(s[d] ^ s[a], 16);
    s[c] += s[d];
    s[b] = std::rotl(s[b] ^ s[c], 12);
    s[a] += s[b];
    s[d] = std::rotl(s[d] ^ s[a], 8);
    s[c] += s[d];
    s[b] = std::rotl(s[b] ^ s[c], 7);
}

} // namespace

void chacha_block(const std::array<std::uint32_t, 16>& input, int rounds,
                  std::array<std::uint32_t, 16>& output) {
    output = input;
    // Each pass runs two rounds, so rounds of 8 makes four passes of a column round followed by a
    // diagonal round.
    for (int i = 0; i < rounds; i += 2) {
        // Column round, then diagonal round.
        quarter_round(output, 0, 4, 8, 12);
        quarter_round(output, 1, 5, 9, 13);
        quarter_round(output, 2, 6, 10, 14);
        quarter_round(output, 3, 7, 11, 15);
        quarter_round(output, 0, 5, 10, 15);
        quarter_round(output, 1, 6, 11, 12);
        quarter_round(output, 2, 7, 8, 13);
        quarter_round(output, 3, 4, 9, 14);
    }
    for (std::size_t i = 0; i < 16; ++i)
        output[i] += input[i];
}

// Byte 4*i is the least significant byte of key word i, so seed bytes 0 to 3 form key_[0].
RandomStream::RandomStream(const std::array<std::uint8_t, 32>& seed) {
    for (std::size_t i = 0; i < key_.size(); ++i) {
        key_[i] = static_cast<std::uint32_t>(seed[4 * i]) |
                  static_cast<std::uint32_t>(seed[4 * i + 1]) << 8 |
                  static_cast<std::uint32_t>(seed[4 * i + 2]) << 16 |
                  static_cast<std::uint32_t>(seed[4 * i + 3]) << 24;
    }
}

void RandomStream::refill() {
    std::array<std::uint32_t, 16> input{};
    std::copy(chacha_constants.begin(), chacha_constants.end(), input.begin());
    std::copy(key_.begin(), key_.end(), input.begin() + 4);
    // Words 14 and 15 hold stream_ and stay fixed across the buffer, while words 12 and 13 take
    // the counter afresh for each block.
    input[14] = static_cast<std::uint32_t>(stream_);
    input[15] = static_cast<std::uint32_t>(stream_ >> 32);
    std::array<std::uint32_t, 16> block;
    for (std::size_t b = 0; b < buffer_blocks; ++b) {
        input[12] = static_cast<std::uint32_t>(counter_);
        input[13] = static_cast<std::uint32_t>(counter_ >> 32);
        chacha_block(input, rounds, block);
        std::copy(block.begin(), block.end(), buffer_.begin() + b * 16);
        ++counter_;
    }
    next_ = 0;
}

std::uint32_t RandomStream::next32() {
    // next_ starts at buffer_words, so the first call refills before it reads anything.
    if (next_ >= buffer_words) refill();
    return buffer_[next_++];
}

std::uint64_t RandomStream::next64() {
    const std::uint64_t low = next32();
    const std::uint64_t high = next32();
    return high << 32 | low;
}

} // namespace zandrel
