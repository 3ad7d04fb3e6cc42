/*
 * Checks chacha_block and RandomStream against the ChaCha20 keystream from libsodium, then checks
 * the draw rules that turn words into bounded integers, indices and floats. block_input lays out
 * one block from a key and a 64-bit counter with the stream words set to zero, block_keystream
 * runs chacha_block over consecutive counters, and sodium_keystream gets the same words from
 * libsodium. ScriptedWords hands exact words to the draw:: functions so that rejection and mapping
 * can be traced word by word.
 */
#include "util/random.hpp"

#include <cstring>
#include <deque>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>

namespace zandrel {
namespace {

using Block = std::array<std::uint32_t, 16>;
using Key = std::array<std::uint8_t, 32>;

// Words 0 to 3 are fixed constants, words 4 to 11 are the key read as 32-bit words, word 12 is the
// low half of the counter and word 13 the high half.
Block block_input(const Key& key, std::uint64_t counter) {
    Block in{0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
    for (std::size_t i = 0; i < 8; ++i) {
        std::uint32_t word;
        std::memcpy(&word, key.data() + 4 * i, 4); // little-endian host
        in[4 + i] = word;
    }
    in[12] = static_cast<std::uint32_t>(counter);
    in[13] = static_cast<std::uint32_t>(counter >> 32);
    return in; // stream number (words 14, 15) is 0
}

// Appends 16 words per block for counters first_block, first_block + 1, and so on, using the given
// number of rounds.
std::vector<std::uint32_t> block_keystream(const Key& key, std::uint64_t first_block,
                                           std::size_t blocks, int rounds) {
    std::vector<std::uint32_t> words;
    Block out;
    for (std::size_t b = 0; b < blocks; ++b) {
        chacha_block(block_input(key, first_block + b), rounds, out);
        words.insert(words.end(), out.begin(), out.end());
    }
    return words;
}

// XOR-ing zeros yields the raw keystream. The _ic call starts at block counter first_block with an
// all-zero 8-byte nonce, the same zero stream words block_input uses. The memcpy into 32-bit words
// assumes a little-endian host.
std::vector<std::uint32_t> sodium_keystream(const Key& key, std::uint64_t first_block,
                                            std::size_t blocks) {
    std::vector<unsigned char> zeros(blocks * 64, 0), bytes(blocks * 64);
    const unsigned char nonce[8] = {};
    crypto_stream_chacha20_xor_ic(bytes.data(), zeros.data(), zeros.size(), nonce, first_block,
                                  key.data());
    std::vector<std::uint32_t> words(blocks * 16);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

// Four keys: all zero, two nonzero bytes, the pattern i·37 + 11 truncated to a byte, and all 0xFF.
std::vector<Key> sample_keys() {
    Key zero{};
    Key world{};
    world[0] = 7;
    world[4] = 4;
    Key counting{};
    for (std::size_t i = 0; i < 32; ++i)
        counting[i] = static_cast<std::uint8_t>(i * 37 + 11);
    Key ones;
    ones.fill(0xFF);
    return {zero, world, counting, ones};
}

// Five blocks from counter 0 at 20 rounds must equal crypto_stream_chacha20 with a zero nonce.
TEST(ChachaBlock, TwentyRoundsMatchTheReferenceKeystream) {
    ASSERT_GE(sodium_init(), 0);
    for (const Key& key : sample_keys()) {
        Key copy = key;
        std::vector<unsigned char> bytes(5 * 64);
        const unsigned char nonce[8] = {};
        crypto_stream_chacha20(bytes.data(), bytes.size(), nonce, copy.data());
        std::vector<std::uint32_t> expected(5 * 16);
        std::memcpy(expected.data(), bytes.data(), bytes.size());
        EXPECT_EQ(block_keystream(key, 0, 5, 20), expected);
    }
}

// Starting at 0xFFFFFFFF, the second block's counter is 2^32: word 12 wraps to 0 and word 13
// becomes 1. libsodium's counter is 64-bit here, so both sides must carry the same way.
TEST(ChachaBlock, CounterCarriesIntoItsHighWord) {
    ASSERT_GE(sodium_init(), 0);
    const Key key = sample_keys()[2];
    EXPECT_EQ(block_keystream(key, 0xFFFFFFFFull, 3, 20), sodium_keystream(key, 0xFFFFFFFFull, 3));
}

// Twelve blocks are 192 words, read one at a time at RandomStream::rounds, so the stream must
// refill several times. words_delivered must count every word read.
TEST(RandomStream, DeliversTheEightRoundKeystreamAcrossRefills) {
    for (const Key& key : sample_keys()) {
        RandomStream stream(key);
        const auto expected = block_keystream(key, 0, 12, RandomStream::rounds);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(stream.next32(), expected[i]) << "word " << i;
        }
        EXPECT_EQ(stream.words_delivered(), expected.size());
    }
}

// After 63 single words, the first next64 takes word 63 as its low half and word 64 as its high
// half. These lie in different 16-word blocks. Two calls use four words, 67 in total.
TEST(RandomStream, Next64TakesTheLowHalfFirstAndMayStraddleARefill) {
    const Key key = sample_keys()[1];
    const auto words = block_keystream(key, 0, 8, RandomStream::rounds);
    RandomStream stream(key);
    for (int i = 0; i < 63; ++i)
        stream.next32();
    EXPECT_EQ(stream.next64(), std::uint64_t{words[64]} << 32 | words[63]);
    EXPECT_EQ(stream.next64(), std::uint64_t{words[66]} << 32 | words[65]);
    EXPECT_EQ(stream.words_delivered(), 67u);
}

// A copy made mid-stream must continue with the same words and compare equal to the original.
TEST(RandomStream, ACopyContinuesWithTheSameWords) {
    RandomStream a(sample_keys()[2]);
    for (int i = 0; i < 100; ++i)
        a.next32();
    RandomStream b = a;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(a.next32(), b.next32());
    EXPECT_EQ(a, b);
}

// A word source that hands out scripted words.
struct ScriptedWords {
    std::deque<std::uint32_t> words;
    std::size_t taken = 0;
    std::uint32_t next32() {
        const std::uint32_t w = words.front();
        words.pop_front();
        ++taken;
        return w;
    }
    // Low half first, the same order RandomStream's next64 uses in the test above.
    std::uint64_t next64() {
        const std::uint64_t low = next32();
        return std::uint64_t{next32()} << 32 | low;
    }
};

TEST(DrawRules, Int32RejectsWordsAboveTheZone) {
    struct Case {
        std::vector<std::uint32_t> words;
        std::int32_t lo, hi, expected;
        std::size_t taken;
    };
    // An accepted word maps to lo + floor(word · (hi − lo) / 2^32), so hi is excluded. For
    // example, 0x80000000 gives 50 on 0..100, −5 + 5 = 0 on −5..5 and 1 + 49 = 50 on 1..100.
    // 0xFFFFFFFF is rejected in each case where it appears and costs a second word.
    const std::vector<Case> cases = {
        {{0x80000000u}, 0, 100, 50, 1},
        {{0xFFFFFFFFu, 0x40000000u}, 0, 100, 25, 2},
        {{0x00000000u}, 0, 100, 0, 1},
        {{0xC7FFFFFFu}, 0, 100, 78, 1},
        {{0x80000000u}, -5, 5, 0, 1},
        {{0xFFFFFFFFu, 0x12345678u}, 2, 3, 2, 2}, // even a range of one rejects the top half
        {{0x80000000u}, 1, 100, 50, 1},
    };
    for (const Case& c : cases) {
        ScriptedWords words{{c.words.begin(), c.words.end()}};
        EXPECT_EQ(draw::int32(words, c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
        EXPECT_EQ(words.taken, c.taken);
    }
}

TEST(DrawRules, IndexUsesSixtyFourBitWords) {
    // r = 6: zone = (6 << 61) - 1. The word 2^63 gives 3; the word 2^64 - 1
    // has a low product half above the zone and is rejected.
    ScriptedWords words{{0x00000000u, 0x80000000u}};
    // On 1..7 the range is 6. The second 64-bit word is 2^62, and 2^62 · 6 / 2^64 = 1.5, which
    // truncates to 1 and gives 1 + 1. The first word was rejected, so 4 words are used in all.
    EXPECT_EQ(draw::index(words, 0, 6), 3u);
    ScriptedWords rejected{{0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u, 0x40000000u}};
    EXPECT_EQ(draw::index(rejected, 1, 7), 1u + 1u);
    EXPECT_EQ(rejected.taken, 4u);
}

TEST(DrawRules, Float32MapsTheMantissaOntoTheRangeAndRedrawsItsTop) {
    ScriptedWords words{
        {0x00000000u, 0x80000000u, 0xFFFFFFFFu, 0x000001FFu}}; // the low 9 bits are dropped
    // After the low 9 bits are dropped, 23 bits remain as a fraction f in [0, 1), and the result
    // is f · (hi − lo) + lo. A word of 0 gives lo and 0x80000000 gives f = 0.5. The next word,
    // 0x000001FF, has only dropped bits set, so it also gives lo.
    EXPECT_EQ(draw::float32(words, 0.7f, 1.0f), 0.7f);
    EXPECT_EQ(draw::float32(words, 0.7f, 1.0f), 0.5f * (1.0f - 0.7f) + 0.7f);
    // The top mantissa rounds to exactly 1.0 on this range, so it is drawn again.
    EXPECT_EQ(draw::float32(words, 0.7f, 1.0f), 0.7f);
    EXPECT_EQ(words.taken, 4u);
}

// A range with hi not above lo must abort, for int32, index and float32 alike.
TEST(DrawRulesDeathTest, EmptyRangesAreFatal) {
    RandomStream stream(Key{});
    EXPECT_DEATH(stream.int32(5, 5), "empty range");
    EXPECT_DEATH(stream.index(3, 1), "empty range");
    EXPECT_DEATH(stream.float32(1.0f, 1.0f), "empty range");
}

} // namespace
} // namespace zandrel
