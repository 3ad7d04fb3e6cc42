/*
 * Decodes and encodes UTF-8 one scalar value at a time. next consumes either one well-formed
 * sequence or one maximal ill-formed run, and returns U+FFFD for the latter. is_valid and
 * append_lossy walk text with next, while append re-encodes a single value.
 */
#include "orvane_core/utf8.hpp"

namespace orvane::utf8 {

char32_t next(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Length and the allowed range of the second byte, which rules out
    // overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t value = 0;
    // C0 and C1 are left out because they could only encode values below 0x80, which are overlong
    // forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        // For example, E0 80 80 would decode to 0, an overlong form, so E0 needs A0 or more; ED A0
        // 80 would be the surrogate U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        // F4 90 80 80 would be U+110000, so F4's second byte stops at 8F.
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++pos;
        return replacement;
    }
    std::size_t valid = 1;
    for (; valid < length && pos + valid < text.size(); ++valid) {
        const unsigned char next_byte = byte(pos + valid);
        const bool in_range = valid == 1 ? (next_byte >= low && next_byte <= high)
                                         : (next_byte >= 0x80 && next_byte <= 0xBF);
        if (!in_range) break;
        value = (value << 6) | (next_byte & 0x3F);
    }
    // The lead byte and each accepted continuation are consumed, and the offending byte starts the
    // next read. For example, with E2 82 41, E2 and 82 read as one U+FFFD and 41 is read next.
    pos += valid;
    return valid == length ? value : replacement;
}

bool is_valid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        // U+FFFD also stands for ill-formed bytes; only its own encoding is valid.
        if (next(text, pos) == replacement && text.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

void append(std::string& out, char32_t c) {
    // Out-of-range values and surrogates become U+FFFD, so every appended sequence is well-formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // For example, U+1F600 gives F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_lossy(std::string& out, std::string_view text) {
    // Well-formed sequences encode back to the same bytes.
    for_each(text, [&](char32_t c) { append(out, c); });
}

} // namespace orvane::utf8
