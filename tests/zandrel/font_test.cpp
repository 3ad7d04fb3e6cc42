#include "util/font.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zandrel::Font;

Font text_font() {
    Font f = Font::make("abcdefghijklmnopqrstuvwxyz0123456789-.", 1, 32, 16, 160, 16.0f, 32.0f);
    f.letter_spacing = 0.9375f;
    f.set_width_factor(U'i', 0.5f);
    f.set_width_factor(U'l', 0.5f);
    return f;
}

TEST(Font, CharactersNumberFromTheFirstGlyph) {
    const Font f = text_font();
    EXPECT_EQ(f.glyphs.size(), 38u);
    EXPECT_EQ(f.glyphs.at(U'a'), 160u);
    EXPECT_EQ(f.glyphs.at(U'z'), 185u);
    EXPECT_EQ(f.glyphs.at(U'0'), 186u);
    EXPECT_EQ(f.glyphs.at(U'.'), 197u);
    EXPECT_FALSE(f.glyphs.contains(U' '));
    EXPECT_EQ(f.line_spacing, 1.0f);
}

TEST(Font, ACharacterListedTwiceKeepsItsLaterNumber) {
    const Font f = Font::make("abca", 1, 8, 8, 10, 8.0f, 8.0f);
    EXPECT_EQ(f.glyphs.size(), 3u);
    EXPECT_EQ(f.glyphs.at(U'a'), 13u);
    EXPECT_EQ(f.glyphs.at(U'b'), 11u);
}

TEST(Font, CharactersCountAsUnicodeScalarValues) {
    const Font f = Font::make("a\xc3\xa9" "b", 1, 8, 8, 0, 8.0f, 8.0f); // "aéb"
    EXPECT_EQ(f.glyphs.at(U'\u00e9'), 1u);
    EXPECT_EQ(f.glyphs.at(U'b'), 2u);
}

TEST(Font, WidthFactorFallsBackToLetterSpacing) {
    Font f = text_font();
    EXPECT_FLOAT_EQ(f.width_factor(U'i'), 0.5f);
    EXPECT_FLOAT_EQ(f.width_factor(U'a'), 0.9375f);
    EXPECT_FLOAT_EQ(f.width_factor(U' '), 0.9375f);
    f.set_width_factor(U'i', 0.25f);
    EXPECT_FLOAT_EQ(f.width_factor(U'i'), 0.25f);
}

TEST(Font, GlyphRectanglesFollowTheGrid) {
    const Font f = text_font();
    const auto a = f.glyph_rect(160); // column 0, row 5 of a 32 x 16 grid
    EXPECT_FLOAT_EQ(a[0], 0.0f);
    EXPECT_FLOAT_EQ(a[1], 5.0f / 16.0f);
    EXPECT_FLOAT_EQ(a[2], 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(a[3], 1.0f / 16.0f);
    const auto dot = f.glyph_rect(197); // column 5, row 6
    EXPECT_FLOAT_EQ(dot[0], 5.0f / 32.0f);
    EXPECT_FLOAT_EQ(dot[1], 6.0f / 16.0f);
}

TEST(Font, ZeroColumnsIsFatal) {
    Font f = text_font();
    f.columns = 0;
    EXPECT_DEATH(f.glyph_rect(3), "0 columns");
}

TEST(Utf8, MalformedBytesReadAsReplacementCharacters) {
    std::u32string out;
    zandrel::decode_utf8("a\xe2\x82\xac" "b", out); // a€b
    EXPECT_EQ(out, U"a\u20acb");
    zandrel::decode_utf8("\xff" "a\xc3", out); // stray byte, truncated sequence
    EXPECT_EQ(out, U"\ufffda\ufffd");
    zandrel::decode_utf8("\xc0\xaf", out); // overlong '/'
    EXPECT_EQ(out, U"\ufffd\ufffd");
    zandrel::decode_utf8("\xed\xa0\x80", out); // a surrogate
    EXPECT_EQ(out, U"\ufffd\ufffd\ufffd");
}

} // namespace
