#include "renderer/opengl/fallback_image.hpp"

#include <png.h>

#include "fallback_png.inc"

namespace orvane {

FallbackImage decode_png_rgba(const unsigned char* bytes, std::size_t size) {
    FallbackImage result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        result.error = std::string("Failed to read PNG: ") + image.message;
        png_image_free(&image);
        return result;
    }
    // The simplified reader expands palettes and low bit depths, turns tRNS
    // into alpha and reduces 16-bit samples to 8 bits for this format.
    image.format = PNG_FORMAT_RGBA;
    result.width = image.width;
    result.height = image.height;
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        result.error = std::string("Failed to decode PNG: ") + image.message;
        result.rgba.clear();
    }
    png_image_free(&image);
    return result;
}

FallbackImage decode_fallback_image() {
    return decode_png_rgba(fallback_png, sizeof fallback_png);
}

} // namespace orvane
