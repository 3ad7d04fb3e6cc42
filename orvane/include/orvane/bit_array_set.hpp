#pragma once
// A fixed set of 1024 bits, one per component-type slot of a scene. Each
// entity keeps one as its component mask; despawning walks the set bits in
// ascending order to find the stores that hold the entity's components.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace orvane {

class BitArraySet {
public:
    static constexpr std::size_t capacity = 1024;
    static constexpr std::size_t word_count = capacity / 32;

    // Sets bit n. n of 1024 or more is a fatal error.
    void insert(std::uint64_t n) {
        if (n >= capacity) fail_insert(n);
        words_[n / 32] |= std::uint32_t{1} << (n % 32);
    }

    bool contains(std::uint64_t n) const {
        return n < capacity && (words_[n / 32] >> (n % 32) & 1u) != 0;
    }

    bool empty() const {
        for (std::uint32_t word : words_)
            if (word != 0) return false;
        return true;
    }

    // Calls f(bit number) for every set bit, in ascending order: word by word,
    // and within a word from the least significant bit.
    template <typename F> void for_each(F&& f) const {
        // Two words at a time: the lower word's bits come first either way.
        for (std::size_t w = 0; w < word_count; w += 2) {
            std::uint64_t bits = words_[w] | std::uint64_t{words_[w + 1]} << 32;
            while (bits != 0) {
                f(static_cast<std::size_t>(w * 32 + std::countr_zero(bits)));
                bits &= bits - 1;
            }
        }
    }

    // Bit n lives in word n / 32 at position n % 32, least significant first.
    const std::array<std::uint32_t, word_count>& words() const { return words_; }

    friend bool operator==(const BitArraySet&, const BitArraySet&) = default;

private:
    [[noreturn]] static void fail_insert(std::uint64_t n);

    std::array<std::uint32_t, word_count> words_{};
};

} // namespace orvane
