#pragma once
// The built-in image drawn for sprites whose sheet has no texture: a 128 x 128
// pink and purple checkerboard, embedded in the program as PNG bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct FallbackImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, top row first

    // Why decoding failed: a header failure gives "Failed to read PNG: ...",
    // a pixel failure "Failed to decode PNG: ...". Empty on success.
    std::string error;
};

// Decodes PNG bytes to 8-bit RGBA: palettes expanded, tRNS becomes alpha,
// 16-bit samples reduced to 8 bits.
FallbackImage decode_png_rgba(const unsigned char* bytes, std::size_t size);

// The embedded fallback image, decoded.
FallbackImage decode_fallback_image();

} // namespace orvane
