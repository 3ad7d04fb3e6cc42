#include "util/font.hpp"

#include <string>

#include <orvane/draw_control.hpp>
#include <orvane/renderer.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>

namespace zandrel {

void decode_utf8(std::string_view text, std::u32string& out) {
    constexpr char32_t replacement = 0xFFFD;
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        }
        bool ok = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            value = (value << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            ok = false;
        if (ok) {
            out.push_back(value);
            i += length;
        } else {
            out.push_back(replacement);
            ++i;
        }
    }
}

Font Font::make(std::string_view characters, DataId sheet, std::uint32_t columns,
                std::uint32_t rows, std::uint32_t first, float glyph_width, float glyph_height) {
    Font font;
    font.sheet = sheet;
    font.columns = columns;
    font.rows = rows;
    font.glyph_width = glyph_width;
    font.glyph_height = glyph_height;
    std::u32string decoded;
    decode_utf8(characters, decoded);
    for (std::size_t k = 0; k < decoded.size(); ++k)
        font.glyphs[decoded[k]] = first + static_cast<std::uint32_t>(k);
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
    if (columns == 0) ORVANE_PANIC("Font has a glyph grid of 0 columns");
    const auto cols = static_cast<float>(columns);
    const auto rws = static_cast<float>(rows);
    return {static_cast<float>(glyph % columns) / cols, static_cast<float>(glyph / columns) / rws,
            1.0f / cols, 1.0f / rws};
}

void draw_text(const Font& font, std::string_view text, orvane::DrawControl& control,
               const orvane::Transform& transform, const TextStyle& style) {
    using orvane::Transform;
    std::u32string characters;
    decode_utf8(text, characters);

    // From here on one unit is one glyph: a glyph is the unit quad at the pen.
    Transform line = transform * Transform::scaling(font.glyph_width, font.glyph_height);
    Transform pen = line;
    orvane::DrawSpriteInfo info;
    info.sheet = font.sheet;
    info.shader = 0;
    info.offset = {0.0f, 0.0f};
    info.color = style.color;
    info.alpha = style.alpha;

    bool line_begun = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (!line_begun && style.centred) {
            float width = 0.0f;
            for (std::size_t k = i; k < characters.size() && characters[k] != U'\n'; ++k)
                width += font.width_factor(characters[k]);
            pen = pen * Transform::translation(-0.5f * width, 0.0f);
        }
        if (c == U'\n') {
            line = line * Transform::translation(0.0f, font.line_spacing);
            pen = line;
            line_begun = false;
            continue;
        }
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
