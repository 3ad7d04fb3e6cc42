#include "orvane_datapack/sheet.hpp"

#include <csetjmp>
#include <optional>
#include <string>

#include <png.h>

#include "orvane_datapack/data_item.hpp"

namespace orvane::datapack {
namespace {

// What the PNG callbacks share with the loader. libpng reports failures by a
// long jump, so the callbacks keep only trivially destructible locals alive
// when they raise one.
struct PngRead {
    PackageFile* file = nullptr;
    png_infop info = nullptr;
    bool size_checked = false;
    // Set once the header (signature and the chunks before the image data)
    // has been read: from then on a failed read is bad data too.
    bool in_image_data = false;
    std::optional<IoError> io_error;
    std::string message;
};

// Fills `data` completely; false with `read.message` (and, for a failed read,
// `read.io_error`) set otherwise.
bool fill(PngRead& read, png_bytep data, std::size_t length) {
    auto got = read.file->read_full({data, length});
    if (!got) {
        read.message = got.error().description;
        read.io_error = std::move(got).error();
        return false;
    }
    if (*got < length) {
        read.message = "unexpected EOF";
        return false;
    }
    return true;
}

bool too_many_pixels(png_uint_32 width, png_uint_32 height) {
    return static_cast<std::uint64_t>(width) * height > Sheet::pixel_limit;
}

void read_callback(png_structp png, png_bytep data, std::size_t length) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    // The size is checked as soon as the image header chunk has been parsed,
    // before anything after it is read.
    if (!read->size_checked && png_get_image_width(png, read->info) != 0) {
        read->size_checked = true;
        if (too_many_pixels(png_get_image_width(png, read->info),
                            png_get_image_height(png, read->info))) {
            png_error(png, "pixels limit exceeded");
        }
    }
    if (!fill(*read, data, length)) png_longjmp(png, 1);
}

void error_callback(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    // A failure raised by read_callback has its message already.
    if (read->message.empty()) read->message = message;
    png_longjmp(png, 1);
}

void warning_callback(png_structp, png_const_charp) {
    // Warnings (a bad ancillary chunk, for example) do not stop the decode and
    // are not reported.
}

// Decodes the whole image into `sheet`. Holds no object with a destructor of
// its own across the jump target; `sheet` lives in the caller.
bool decode(png_structp png, png_infop info, PngRead& read, Sheet& sheet) {
    if (setjmp(png_jmpbuf(png))) return false;

    read.info = info;
    png_set_read_fn(png, &read, &read_callback);
    // The pixel limit below governs the size, not libpng's default width and
    // height caps.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (too_many_pixels(width, height)) png_error(png, "pixels limit exceeded");

    const int color_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // The decoder settings: palettes and low bit depths expanded, a
    // transparency chunk turned into alpha, 16-bit samples cut to their high
    // byte, interlaced images de-interlaced.
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (has_trns) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);

    // The renderer uploads every sheet as 8-bit RGBA, so images that decode to
    // fewer than four samples per pixel (grey, grey with alpha, RGB, palette
    // without a transparency chunk) are converted here, at load: grey is
    // copied into red, green and blue, and a missing alpha is opaque.
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(color_type & PNG_COLOR_MASK_ALPHA) && !has_trns) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);

    const std::size_t row_bytes = png_get_rowbytes(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        row_bytes != static_cast<std::size_t>(width) * 4) {
        png_error(png, "unexpected decoded pixel format");
    }

    read.in_image_data = true;
    sheet.width = width;
    sheet.height = height;
    const std::size_t total = row_bytes * height;
    sheet.pixels.clear();
    if (passes == 1) {
        // Rows are appended as they are decoded, so a file that claims a large
        // image but ends early touches no more memory than it delivered.
        sheet.pixels.reserve(total);
        for (png_uint_32 y = 0; y < height; ++y) {
            sheet.pixels.resize(sheet.pixels.size() + row_bytes);
            png_read_row(png, sheet.pixels.data() + sheet.pixels.size() - row_bytes, nullptr);
        }
    } else {
        // De-interlacing revisits every row in each pass.
        sheet.pixels.resize(total);
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, sheet.pixels.data() + y * row_bytes, nullptr);
            }
        }
    }
    return true;
}

// Whether the file at `path` can be opened; its content is never read.
bool marker_present(PackageSource& source, const std::string& path) {
    return source.open_file(path).has_value();
}

} // namespace

bool Sheet::accepts(std::string_view path) {
    return has_suffix(path, ".png");
}

Result<Sheet, DataError> Sheet::load(PackageSource& source, std::string_view package,
                                     std::string_view path) {
    const std::string full_path = item_file_path(package, folder_name(), path);
    Sheet sheet;
    {
        auto file = source.open_file(full_path);
        if (!file) return fail(DataError::package_list(std::move(file).error()));

        PngRead read;
        read.file = file->get();
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, &error_callback,
                                                 &warning_callback);
        if (!png) return fail(DataError::bad_data(full_path + ": out of memory"));
        png_infop info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            return fail(DataError::bad_data(full_path + ": out of memory"));
        }
        const bool decoded = decode(png, info, read, sheet);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!decoded) {
            if (read.io_error && !read.in_image_data) {
                return fail(DataError::io(std::move(*read.io_error)));
            }
            return fail(DataError::bad_data(full_path + ": " + read.message));
        }
    }

    const bool filtered = marker_present(source, full_path + ".filtered");
    const bool unfiltered = marker_present(source, full_path + ".unfiltered");
    if (filtered || unfiltered) sheet.texture_filtering = !unfiltered;
    return sheet;
}

} // namespace orvane::datapack
