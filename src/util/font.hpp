#pragma once
// Bitmap fonts cut out of a sprite sheet: each character maps to a cell of a
// grid laid over the whole sheet, and draw_text puts one sprite quad per glyph
// into the renderer's queue.

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include <orvane_datapack/data_id.hpp>

namespace orvane {
struct DrawControl;
struct Transform;
} // namespace orvane

namespace zandrel {

using orvane::datapack::DataId;

struct Font {
    std::unordered_map<char32_t, std::uint32_t> glyphs; // character -> glyph number
    DataId sheet = 0;
    std::unordered_map<char32_t, float> width_factors; // own advance, in glyph widths
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    float glyph_width = 0.0f;    // pixels
    float glyph_height = 0.0f;   // pixels
    float letter_spacing = 1.0f; // advance of other characters, in glyph widths
    float line_spacing = 1.0f;   // distance between lines, in glyph heights

    // The k-th character of `characters` (UTF-8) gets glyph number first + k;
    // a character listed twice keeps the later number.
    static Font make(std::string_view characters, DataId sheet, std::uint32_t columns,
                     std::uint32_t rows, std::uint32_t first, float glyph_width,
                     float glyph_height);

    void set_width_factor(char32_t character, float factor);
    // The character's own width factor, else the letter spacing.
    float width_factor(char32_t character) const;
    // Texture rectangle (x, y, w, h as fractions of the sheet) of a glyph number.
    std::array<float, 4> glyph_rect(std::uint32_t glyph) const;
};

struct TextStyle {
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    bool centred = false;
};

// Decodes UTF-8 text; each maximal ill-formed subsequence reads as one U+FFFD.
void decode_utf8(std::string_view text, std::u32string& out);

// Draws the text glyph by glyph. `transform` places the top-left corner of the
// first line, or with `centred` the middle of the first line's top edge; each
// line is centred on its own width.
void draw_text(const Font& font, std::string_view text, orvane::DrawControl& control,
               const orvane::Transform& transform, const TextStyle& style);

} // namespace zandrel
