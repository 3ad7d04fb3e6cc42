// Font::make and draw_text on arbitrary UTF-8, against a renderer that
// records every sprite. The first input byte picks the font (one of the
// game's three, or one built from the input) and the centring; the rest is
// the text. Every sprite is checked against a plain model of the layout:
// the glyph's cell, the style, and the pen position in double precision.
//
// Input layout: [config] [text...]; with the built-in font (config & 3 == 3):
// [config] [columns] [rows] [first lo] [first hi] [characters...] 0x00 [text...]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <orvane/draw_control.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/utf8.hpp>

#include "recording_renderer.hpp"
#include "util/font.hpp"

namespace {

using zandrel::Font;

[[noreturn]] void fail(const char* what, std::size_t index) {
    std::fprintf(stderr, "draw_text: %s (character %zu)\n", what, index);
    std::abort();
}

// The game's three fonts: point markers, the HUD and banner text, the marquee.
Font game_font(unsigned which) {
    constexpr zandrel::DataId sheet = 7;
    if (which == 0) {
        Font f = Font::make("abcdefghijklmnopqrstuvwxyz0123456789-", sheet, 64, 64, 768, 8, 8);
        f.letter_spacing = 0.625f;
        return f;
    }
    if (which == 1) {
        Font f = Font::make("abcdefghijklmnopqrstuvwxyz0123456789-.", sheet, 32, 16, 160, 16, 32);
        f.letter_spacing = 0.9375f;
        f.set_width_factor(U'i', 0.5f);
        f.set_width_factor(U'l', 0.5f);
        return f;
    }
    Font f = Font::make("abcdefghijklmnopqrstuvwxyz0123456789.,'!?:-+/", sheet, 64, 16, 256, 8, 32);
    f.letter_spacing = 0.875f;
    for (char32_t c : {U'c', U'f', U'r', U'z'})
        f.set_width_factor(c, 0.75f);
    f.set_width_factor(U'i', 0.375f);
    f.set_width_factor(U'l', 0.5f);
    f.line_spacing = 0.53125f;
    return f;
}

// Decoding yields only scalar values, at most one per byte; re-encoding gives
// back the input whenever nothing was replaced, and decoding that again gives
// the same characters.
void check_decoding(std::string_view text, const std::u32string& chars) {
    if (chars.size() > text.size()) fail("more characters than bytes", chars.size());
    std::string encoded;
    bool replaced = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) fail("decoded a non-character", i);
        replaced = replaced || c == 0xFFFD;
        orvane::utf8::append(encoded, c);
    }
    if (!replaced && encoded != text) fail("valid UTF-8 did not decode to itself", 0);
    std::u32string again;
    zandrel::decode_utf8(encoded, again);
    if (again != chars) fail("re-encoded text decodes differently", 0);
}

// The renderer's pen moves by f32 products, one per character, so its
// rounding error grows with the distance and the number of steps taken.
bool near(double actual, double expected, std::size_t steps) {
    const double scale = std::fabs(expected) + 256.0;
    return std::fabs(actual - expected) <= 1e-3 + 4.0 * 0x1p-24 * scale * double(steps + 1);
}

void check_sprites(const Font& font, const std::u32string& chars, const zandrel::TextStyle& style,
                   const orvane::testing::RecordingRenderer& renderer, float origin_x,
                   float origin_y) {
    const double gw = font.glyph_width;
    const double gh = font.glyph_height;
    std::size_t next = 0; // next recorded sprite
    double x = 0.0;       // pen, in glyph widths from the line start
    double line_y = 0.0;  // line start, in glyph heights
    bool line_begun = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (!line_begun && style.centred) {
            double width = 0.0;
            for (std::size_t k = i; k < chars.size() && chars[k] != U'\n'; ++k)
                width += font.width_factor(chars[k]);
            x -= 0.5 * width;
        }
        if (c == U'\n') {
            line_y += font.line_spacing;
            x = 0.0;
            line_begun = false;
            continue;
        }
        if (const auto glyph = font.glyphs.find(c); glyph != font.glyphs.end()) {
            if (next == renderer.sprites.size()) fail("a glyph was not drawn", i);
            const orvane::DrawSpriteInfo& s = renderer.sprites[next++];
            if (s.sheet != font.sheet || s.shader != 0) fail("wrong sheet or shader", i);
            if (s.color != style.color || s.alpha != style.alpha) fail("style not passed on", i);
            if (s.texture_rect != font.glyph_rect(glyph->second)) fail("wrong glyph cell", i);
            for (float v : s.transform.m)
                if (!std::isfinite(v)) fail("transform not finite", i);
            const auto [left, top] = orvane::testing::RecordingRenderer::corner(s, 0.0f, 0.0f);
            const auto [right, bottom] = orvane::testing::RecordingRenderer::corner(s, 1.0f, 1.0f);
            if (!near(left, origin_x + x * gw, i) || !near(top, origin_y + line_y * gh, i))
                fail("glyph placed off the pen", i);
            if (!near(right - left, gw, i) || !near(bottom - top, gh, i))
                fail("glyph size wrong", i);
        }
        x += font.width_factor(c);
        line_begun = true;
    }
    if (next != renderer.sprites.size()) fail("sprites drawn for characters without a glyph", next);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t config = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    Font font;
    if ((config & 3) == 3) {
        if (rest.size() < 4) return 0;
        // A grid of at least one column; 0 columns is a fatal error by design.
        const auto columns = static_cast<std::uint32_t>(static_cast<unsigned char>(rest[0])) + 1;
        const auto rows = static_cast<std::uint32_t>(static_cast<unsigned char>(rest[1])) + 1;
        const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(rest[2]) |
                                                      static_cast<unsigned char>(rest[3]) << 8);
        rest.remove_prefix(4);
        const std::size_t end = rest.find('\0');
        const std::string_view characters = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        font = Font::make(characters, 7, columns, rows, first, 12.0f, 20.0f);
        font.letter_spacing = 0.75f;
        font.line_spacing = 1.25f;

        std::u32string decoded;
        zandrel::decode_utf8(characters, decoded);
        check_decoding(characters, decoded);
        // The k-th character gets first + k; a repeated one keeps its later number.
        for (std::size_t k = 0; k < decoded.size(); ++k) {
            bool later = false;
            for (std::size_t j = k + 1; j < decoded.size() && !later; ++j)
                later = decoded[j] == decoded[k];
            if (!later && font.glyphs.at(decoded[k]) != first + k)
                fail("glyph number is not first + position", k);
        }
    } else {
        font = game_font(config & 3);
    }

    zandrel::TextStyle style;
    style.centred = (config & 4) != 0;
    style.color = {0.25f, 0.5f, 0.75f};
    style.alpha = 0.5f;

    orvane::DrawControl control;
    auto renderer = std::make_unique<orvane::testing::RecordingRenderer>();
    const auto& recorded = *renderer;
    control.renderer = std::move(renderer);

    constexpr float origin_x = 240.0f;
    constexpr float origin_y = 12.0f;
    zandrel::draw_text(font, rest, control, orvane::Transform::translation(origin_x, origin_y),
                       style);

    std::u32string chars;
    zandrel::decode_utf8(rest, chars);
    check_decoding(rest, chars);
    check_sprites(font, chars, style, recorded, origin_x, origin_y);
    return 0;
}
