/*
 * Builds fonts from a UTF-8 list of characters mapped to consecutive glyph cells, finds each
 * glyph's texture rectangle and its advance, and draws text. draw_text scales the given transform
 * so one unit is one glyph, then moves a pen along each line. The pen queues one sprite per known
 * character and advances by that character's width factor.
 */
#include "util/font.hpp"

#include <string>

#include <orvane/draw_control.hpp>
#include <orvane/renderer.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>
#include <orvane_core/utf8.hpp>

namespace zandrel {

void decode_utf8(std::string_view text, std::u32string& out) {
    // out is cleared first, so a reused buffer holds only this text.
    out.clear();
    orvane::utf8::for_each(text, [&](char32_t c) { out.push_back(c); });
}

Font Font::make(std::string_view characters, DataId sheet, std::uint32_t columns,
                std::uint32_t rows, std::uint32_t first, float glyph_width, float glyph_height) {
    Font font;
    font.sheet = sheet;
    font.columns = columns;
    font.rows = rows;
    font.glyph_width = glyph_width;
    font.glyph_height = glyph_height;
    std::uint32_t glyph = first;
    // Assigning through operator[] makes a repeated character overwrite its earlier glyph number.
    orvane::utf8::for_each(characters, [&](char32_t c) { font.glyphs[c] = glyph++; });
    return font;
}

void Font::set_width_factor(char32_t character, float factor) {
    width_factors[character] = factor;
}

float Font::width_factor(char32_t character) const {
    const auto it = width_factors.find(character);
    return it == width_factors.end() ? letter_spacing : it->second;
}

std::array<float, 4> Font::glyph_rect(std::uint32_t glyph) const {
    // The cell's column and row are glyph % columns and glyph / columns. Example: 16 columns, 8
    // rows, glyph 35 give x 3/16, y 2/8, w 1/16, h 1/8.
    if (columns == 0) ORVANE_PANIC("Font has a glyph grid of 0 columns");
    const auto cols = static_cast<float>(columns);
    const auto rws = static_cast<float>(rows);
    return {static_cast<float>(glyph % columns) / cols, static_cast<float>(glyph / columns) / rws,
            1.0f / cols, 1.0f / rws};
}

void draw_text(const Font& font, std::string_view text, orvane::DrawControl& control,
               const orvane::Transform& transform, const TextStyle& style) {
    using orvane::Transform;
    namespace utf8 = orvane::utf8;

    // From here on one unit is one glyph: a glyph is the unit quad at the pen.
    Transform line = transform * Transform::scaling(font.glyph_width, font.glyph_height);
    Transform pen = line;
    orvane::DrawSpriteInfo info;
    info.sheet = font.sheet;
    info.shader = 0;
    info.offset = {0.0f, 0.0f};
    info.color = style.color;
    info.alpha = style.alpha;

    // The text is decoded as it is drawn: nothing is allocated per call.
    bool line_begun = false;
    for (std::size_t pos = 0; pos < text.size();) {
        // At the start of each line the rest of the line is measured ahead without moving pos, and
        // the pen is shifted back by half of that width.
        if (!line_begun && style.centred) {
            float width = 0.0f;
            for (std::size_t k = pos; k < text.size();) {
                const char32_t ahead = utf8::next(text, k);
                if (ahead == U'\n') break;
                width += font.width_factor(ahead);
            }
            pen = pen * Transform::translation(-0.5f * width, 0.0f);
        }
        const char32_t c = utf8::next(text, pos);
        if (c == U'\n') {
            // Because line is already scaled to glyph units, line_spacing 1 moves down exactly one
            // glyph height; the pen returns to the line's left edge.
            line = line * Transform::translation(0.0f, font.line_spacing);
            pen = line;
            line_begun = false;
            continue;
        }
        // A character with no glyph draws nothing but still advances the pen below, so it behaves
        // as a blank of its width factor.
        if (const auto glyph = font.glyphs.find(c); glyph != font.glyphs.end()) {
            info.transform = pen;
            info.texture_rect = font.glyph_rect(glyph->second);
            control.renderer->draw_sprite(info);
        }
        pen = pen * Transform::translation(font.width_factor(c), 0.0f);
        line_begun = true;
    }
}

} // namespace zandrel
