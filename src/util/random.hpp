#pragma once
// The game's random stream: ChaCha with 8 rounds, producing the keystream as
// 32-bit little-endian words, and the drawing rules every random value of a
// world goes through. Worlds depend on these bit for bit: the word sequence,
// the 32/64-bit choice of each rule and its rejection zone are all fixed.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace zandrel {

namespace draw {

[[noreturn]] void empty_range(double lo, double hi);

// The drawing rules over any source of words with next32() and next64(), so
// they can be checked on scripted words.

// Uniform in [lo, hi) from 32-bit words: accept a word when the low half of
// its product with the range lies in the largest zone made of whole copies
// of the range; at least half of all words are accepted.
template <typename Words> std::int32_t int32(Words& words, std::int32_t lo, std::int32_t hi) {
    if (lo >= hi) empty_range(lo, hi);
    const std::uint32_t range = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo);
    const std::uint32_t zone = (range << std::countl_zero(range)) - 1;
    for (;;) {
        const std::uint64_t m = static_cast<std::uint64_t>(words.next32()) * range;
        if (static_cast<std::uint32_t>(m) <= zone) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) +
                                             static_cast<std::uint32_t>(m >> 32));
        }
    }
}

// The same with 64-bit words and a 128-bit product; for list indexes and cells.
template <typename Words> std::uint64_t index(Words& words, std::uint64_t lo, std::uint64_t hi) {
    if (lo >= hi) empty_range(static_cast<double>(lo), static_cast<double>(hi));
    const std::uint64_t range = hi - lo;
    const std::uint64_t zone = (range << std::countl_zero(range)) - 1;
    for (;;) {
        const unsigned __int128 m = static_cast<unsigned __int128>(words.next64()) * range;
        if (static_cast<std::uint64_t>(m) <= zone) return lo + static_cast<std::uint64_t>(m >> 64);
    }
}

// Uniform in [lo, hi) in f32 arithmetic: 23 random mantissa bits under the
// exponent of 1.0 give a value in [1, 2), which is moved onto the range;
// a result that rounds up to hi is drawn again.
template <typename Words> float float32(Words& words, float lo, float hi) {
    if (!(lo < hi)) empty_range(lo, hi);
    const float scale = hi - lo;
    for (;;) {
        const float one_to_two = std::bit_cast<float>(words.next32() >> 9 | 0x3F800000u);
        const float unit = one_to_two - 1.0f;
        const float scaled = unit * scale;
        const float x = scaled + lo;
        if (x < hi) return x;
    }
}

} // namespace draw

// One ChaCha block: `rounds` rounds (two per double round) over `input`, the
// result added word by word to the input. Exposed so the 20-round form can be
// checked against an independent implementation.
void chacha_block(const std::array<std::uint32_t, 16>& input, int rounds,
                  std::array<std::uint32_t, 16>& output);

class RandomStream {
public:
    static constexpr int rounds = 8;
    static constexpr std::size_t buffer_blocks = 4;
    static constexpr std::size_t buffer_words = buffer_blocks * 16;

    // The seed is read as 8 little-endian key words; counter and stream start at 0.
    explicit RandomStream(const std::array<std::uint8_t, 32>& seed);

    // The next word of the keystream.
    std::uint32_t next32();
    // Two consecutive words, the first as the low half.
    std::uint64_t next64();

    // Uniform draws from [lo, hi); an empty range is a fatal error.
    std::int32_t int32(std::int32_t lo, std::int32_t hi) { return draw::int32(*this, lo, hi); }
    std::uint64_t index(std::uint64_t lo, std::uint64_t hi) { return draw::index(*this, lo, hi); }
    float float32(float lo, float hi) { return draw::float32(*this, lo, hi); }

    // How many words the stream has handed out since it was seeded.
    std::uint64_t words_delivered() const { return counter_ * 16 - (buffer_words - next_); }

    bool operator==(const RandomStream&) const = default;

private:
    void refill();

    std::array<std::uint32_t, 8> key_{};
    std::uint64_t counter_ = 0; // block number of the next block to generate
    std::uint64_t stream_ = 0;
    std::array<std::uint32_t, buffer_words> buffer_{};
    std::size_t next_ = buffer_words; // index of the next unread word; full = empty buffer
};

} // namespace zandrel
