/*
 * Tests the utf8 helpers with case tables. for_each decoding turns each maximal ill-formed
 * subsequence into one U+FFFD. append writes U+FFFD for surrogates and values past U+10FFFF.
 * append_lossy keeps well-formed bytes and replaces the rest. is_valid accepts only text in which
 * every byte belongs to a well-formed sequence.
 */
#include <orvane_core/utf8.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects every scalar that for_each reports, replacements included, so a case can compare the
// whole decoded sequence against one expected string.
std::u32string decode(std::string_view text) {
    std::u32string out;
    orvane::utf8::for_each(text, [&](char32_t c) { out.push_back(c); });
    return out;
}

} // namespace

TEST(Utf8, DecodesEachMaximalIllFormedSubsequenceAsOneReplacement) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string expected;
    };
    // A truncated but otherwise valid prefix collapses into a single replacement, while each byte
    // of an overlong, surrogate or out-of-range form gets its own. The last case checks that the
    // upper bound itself still decodes.
    const std::vector<Case> cases = {
        {"ascii", "ab", U"ab"},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB6", U"\u00E9\u20AC\U0001F436"},
        {"lone continuation", "\x80x", U"\uFFFDx"},
        {"invalid lead", "\xFF", U"\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated sequence",
         "\xE2\x82"
         "a",
         U"\uFFFDa"},
        {"truncated at the end", "a\xF0\x9F\x90", U"a\uFFFD"},
        {"largest scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.text), c.expected) << c.name;
}

TEST(Utf8, EncodesScalarsAndRefusesNonCharacters) {
    std::string out;
    for (char32_t c : {U'a', char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F436}})
        orvane::utf8::append(out, c);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB6");
    out.clear();
    // Neither out-of-range value is dropped: each appends the three-byte replacement, so the two
    // calls leave six bytes.
    orvane::utf8::append(out, 0xD800);
    orvane::utf8::append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, LossyCopyKeepsWellFormedText) {
    std::string out;
    // The input already holds an encoded replacement character, and the output keeps it as is. The
    // truncated sequence and the stray byte each become one new replacement.
    orvane::utf8::append_lossy(out, "caf\xC3\xA9 \xEF\xBF\xBD \xE2\x82 \xFF.png");
    EXPECT_EQ(out, "caf\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD.png");
}

TEST(Utf8, ValidOnlyWhenEveryByteBelongsToAWellFormedSequence) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    // An encoded replacement character counts as valid because it is a well-formed scalar, so
    // validity says nothing about whether text was once repaired.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"ascii", "OpenAL Soft", true},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB6", true},
        {"replacement character itself", "a\xEF\xBF\xBD", true},
        {"largest scalar", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"invalid lead", "a\xFF", false},
        {"overlong two-byte", "\xC1\xBF", false},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated at the end", "ab\xE2\x82", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvane::utf8::is_valid(c.text), c.valid) << c.name;
}
