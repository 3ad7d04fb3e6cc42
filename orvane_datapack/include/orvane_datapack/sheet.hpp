#pragma once
// A decoded sprite sheet, loaded from a PNG file in a package's "sheets"
// folder, with the filtering asked for by a marker file beside it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

struct Sheet {
    // Rows top to bottom, left to right, no gaps: 8-bit red, green, blue and
    // alpha per pixel (width * height * 4 bytes). The sheet preparer takes the
    // list out when it uploads it.
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Present when a marker file stands beside the sheet: true for smooth
    // (linear) filtering (".filtered"), false for nearest (".unfiltered", which
    // wins when both stand there). Absent keeps the renderer's default.
    std::optional<bool> texture_filtering;

    // Images with more pixels (width * height) are refused.
    static constexpr std::uint64_t pixel_limit = 67'108'864;

    static constexpr std::string_view folder_name() { return "sheets"; }
    static bool accepts(std::string_view path);
    static Result<Sheet, DataError> load(PackageSource& source, std::string_view package,
                                         std::string_view path);
};

} // namespace orvane::datapack
