/*
 * Checks the bitmap font: how Font::make numbers the listed characters from a first glyph number,
 * how per-character width factors fall back to the letter spacing, how a glyph number maps to a
 * texture cell, and how decode_utf8 turns bytes into characters. A second group draws text with
 * draw_text into a recording renderer. It compares each glyph's quad corner with advances worked
 * out from the 16 by 32 pixel glyph size, the width factors and the line spacing.
 */
#include "util/font.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zandrel::Font;

// The shared font has 38 characters numbered from 160 on a 32 by 16 sheet grid, drawn as 16 by 32
// pixel quads on sheet 1. Ordinary characters advance 0.9375 × 16 = 15 pixels, and 'i' and 'l'
// advance 0.5 × 16 = 8.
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

// 'a' sits at positions 0 and 3 of "abca", so with first glyph 10 it ends at 13 while 'b' stays
// 11, and the map holds three entries.
TEST(Font, ACharacterListedTwiceKeepsItsLaterNumber) {
    const Font f = Font::make("abca", 1, 8, 8, 10, 8.0f, 8.0f);
    EXPECT_EQ(f.glyphs.size(), 3u);
    EXPECT_EQ(f.glyphs.at(U'a'), 13u);
    EXPECT_EQ(f.glyphs.at(U'b'), 11u);
}

// Numbering follows decoded characters, not bytes: the two bytes of é take one number, so 'b' gets
// 2 rather than 3.
TEST(Font, CharactersCountAsUnicodeScalarValues) {
    const Font f = Font::make("a\xc3\xa9"
                              "b",
                              1, 8, 8, 0, 8.0f, 8.0f); // "aéb"
    EXPECT_EQ(f.glyphs.at(U'\u00e9'), 1u);
    EXPECT_EQ(f.glyphs.at(U'b'), 2u);
}

// Characters without a factor of their own, including ones outside the font such as the blank, use
// letter_spacing, and a later set_width_factor replaces an earlier one.
TEST(Font, WidthFactorFallsBackToLetterSpacing) {
    Font f = text_font();
    EXPECT_FLOAT_EQ(f.width_factor(U'i'), 0.5f);
    EXPECT_FLOAT_EQ(f.width_factor(U'a'), 0.9375f);
    EXPECT_FLOAT_EQ(f.width_factor(U' '), 0.9375f);
    f.set_width_factor(U'i', 0.25f);
    EXPECT_FLOAT_EQ(f.width_factor(U'i'), 0.25f);
}

// A glyph's cell is column n % 32 and row n / 32, each cell 1/32 by 1/16 of the texture: 160 = 5 ×
// 32 + 0 and 197 = 6 × 32 + 5.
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

// glyph_rect must end the process, with a message naming 0 columns, when the grid has no columns.
TEST(Font, ZeroColumnsIsFatal) {
    Font f = text_font();
    f.columns = 0;
    EXPECT_DEATH(f.glyph_rect(3), "0 columns");
}

// Each call replaces the contents of out rather than appending, since every expectation stands
// alone. Each malformed case yields one replacement character per byte it rejects.
TEST(Utf8, MalformedBytesReadAsReplacementCharacters) {
    std::u32string out;
    zandrel::decode_utf8("a\xe2\x82\xac"
                         "b",
                         out); // a€b
    EXPECT_EQ(out, U"a\u20acb");
    zandrel::decode_utf8("\xff"
                         "a\xc3",
                         out); // stray byte, truncated sequence
    EXPECT_EQ(out, U"\ufffda\ufffd");
    zandrel::decode_utf8("\xc0\xaf", out); // overlong '/'
    EXPECT_EQ(out, U"\ufffd\ufffd");
    zandrel::decode_utf8("\xed\xa0\x80", out); // a surrogate
    EXPECT_EQ(out, U"\ufffd\ufffd\ufffd");
}

} // namespace

#include "recording_renderer.hpp"

#include <orvane/draw_control.hpp>

namespace {

using orvane::Transform;
using orvane::testing::RecordingRenderer;
using zandrel::TextStyle;

struct DrawTextFixture : ::testing::Test {
    orvane::DrawControl control;
    RecordingRenderer* recorder = nullptr;
    Font font = text_font();

    // The renderer is moved into control, which owns it from then on; recorder keeps a raw pointer
    // for reading the quads back.
    void SetUp() override {
        auto r = std::make_unique<RecordingRenderer>();
        recorder = r.get();
        control.renderer = std::move(r);
    }

    // Top-left corner of each drawn glyph.
    std::vector<std::pair<float, float>> draw(std::string_view text, Transform m,
                                              bool centred = false) {
        // Clearing first makes the result hold only this call's glyphs.
        recorder->sprites.clear();
        TextStyle style;
        style.centred = centred;
        zandrel::draw_text(font, text, control, m, style);
        std::vector<std::pair<float, float>> corners;
        for (const auto& s : recorder->sprites)
            corners.push_back(RecordingRenderer::corner(s, 0, 0));
        return corners;
    }
};

using Corners = std::vector<std::pair<float, float>>;

TEST_F(DrawTextFixture, AdvancesByWidthFactors) {
    // 'i' advances 0.5 × 16 = 8 pixels and 'a' advances 0.9375 × 16 = 15.
    EXPECT_EQ(draw("il", Transform::identity()), (Corners{{0, 0}, {8, 0}}));
    EXPECT_EQ(draw("ab", Transform::identity()), (Corners{{0, 0}, {15, 0}}));
    // A blank and a capital have no glyph but advance by the letter spacing.
    EXPECT_EQ(draw("a b", Transform::identity()), (Corners{{0, 0}, {30, 0}}));
    EXPECT_EQ(draw("aAb", Transform::identity()), (Corners{{0, 0}, {30, 0}}));
}

TEST_F(DrawTextFixture, GlyphQuadsCoverTheGlyphSizeWithTheirCell) {
    const Transform m = Transform::translation(100, 50);
    draw("a.", m);
    ASSERT_EQ(recorder->sprites.size(), 2u);
    const auto& a = recorder->sprites[0];
    EXPECT_EQ(RecordingRenderer::corner(a, 1, 1), (std::pair<float, float>{116, 82}));
    EXPECT_EQ(a.sheet, 1u);
    EXPECT_EQ(a.shader, 0u);
    EXPECT_FLOAT_EQ(a.texture_rect[1], 5.0f / 16.0f);
    EXPECT_FLOAT_EQ(recorder->sprites[1].texture_rect[0], 5.0f / 32.0f);
}

// "12" is 2 × 15 = 30 wide, so it starts 15 left of the anchor, at 225. "i" is 8 wide, so it
// starts at 240 − 4 = 236, and two line feeds put it 2 × 32 = 64 lower, at 76.
TEST_F(DrawTextFixture, CentredTextCentresEachLine) {
    EXPECT_EQ(draw("12", Transform::translation(240, 12), true), (Corners{{225, 12}, {240, 12}}));
    // Line two ("i", width 0.5) is centred on its own width, one line lower;
    // the empty line between moves down without drawing.
    EXPECT_EQ(draw("12\n\ni", Transform::translation(240, 12), true),
              (Corners{{225, 12}, {240, 12}, {236, 76}}));
}

TEST_F(DrawTextFixture, LineSpacingAndStyleReachTheQuads) {
    // Line spacing scales the 32-pixel glyph height: 0.53125 × 32 = 17, which is the second line's
    // top.
    font.line_spacing = 0.53125f;
    recorder->sprites.clear();
    TextStyle style;
    style.color = {1.0f, 0.0f, 0.0f};
    style.alpha = 0.75f;
    zandrel::draw_text(font, "a\nb", control, Transform::identity(), style);
    ASSERT_EQ(recorder->sprites.size(), 2u);
    EXPECT_EQ(RecordingRenderer::corner(recorder->sprites[1], 0, 0),
              (std::pair<float, float>{0, 17}));
    EXPECT_EQ(recorder->sprites[1].color, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(recorder->sprites[1].alpha, 0.75f);
}

} // namespace
