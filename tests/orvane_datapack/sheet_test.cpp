// Sheets: PNG decoding with the decoder settings (every colour type ends as
// 8-bit RGBA), the pixel limit, broken files and the filtering markers.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/sheet.hpp>

#include "datapack_fixtures.hpp"

namespace od = orvane::datapack;
using datapack_test::Bytes;
using datapack_test::encode_png;
using datapack_test::PngSpec;
using datapack_test::TempDir;

namespace {

// Loads through a bare FilesystemSource under package pkg, skipping the store, so test files go
// under pkg/sheets/ and errors carry that path.
od::Result<od::Sheet, od::DataError> load_sheet(const TempDir& dir, const std::string& path) {
    od::FilesystemSource source(dir.str());
    return od::Sheet::load(source, "pkg", path);
}

// Repeatable pseudo-random bytes from a linear congruential step seeded the same on every call, so
// two calls with one size give equal bytes.
Bytes noise(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte of the state, whose bits vary more than the low bits of this kind of
        // generator.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Both the kind and the full message, path prefix included, must match.
void expect_bad_data(const od::Result<od::Sheet, od::DataError>& sheet, const std::string& text) {
    ASSERT_FALSE(sheet);
    ASSERT_EQ(sheet.error().kind, od::DataError::Kind::BadData) << sheet.error().to_string();
    EXPECT_EQ(*sheet.error().message(), text);
}

} // namespace

// Only a lowercase ".png" ending is taken: ".png" alone passes, while "png" without the dot and
// "a.png.filtered" with more after it do not.
TEST(Sheet, AcceptsOnlyLowerCasePngSuffix) {
    EXPECT_TRUE(od::Sheet::accepts("a.png"));
    EXPECT_TRUE(od::Sheet::accepts(".png"));
    EXPECT_TRUE(od::Sheet::accepts("ui/font.png"));
    EXPECT_FALSE(od::Sheet::accepts("png"));
    EXPECT_FALSE(od::Sheet::accepts("a.PNG"));
    EXPECT_FALSE(od::Sheet::accepts("a.png.filtered"));
    EXPECT_FALSE(od::Sheet::accepts("a.jpg"));
    EXPECT_EQ(od::Sheet::folder_name(), "sheets");
}

// Each case gives the PNG to encode and the expected bytes, four per pixel in R, G, B, A order;
// sources without alpha or tRNS get alpha 255.
TEST(Sheet, EveryColourTypeDecodesToRgba8) {
    struct Case {
        const char* name;
        PngSpec spec;
        Bytes rgba;
    };
    // Worked cases: a 16-bit 0x12ff keeps 0x12. A 2-bit palette row 0b00011000 holds indices 0, 1,
    // 2, and its last two bits are padding. 4-bit grey values 0x1 and 0xf scale by 17 to 0x11 and
    // 0xff. A palette tRNS shorter than the palette leaves the later entries at 255.
    const Case cases[] = {
        {"rgba 8",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_RGB_ALPHA,
          .rows = {1, 2, 3, 4, 5, 6, 7, 8}},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"rgba 16 keeps the high bytes",
         {.width = 1,
          .height = 2,
          .color_type = PNG_COLOR_TYPE_RGB_ALPHA,
          .bit_depth = 16,
          .rows = {0x12, 0xff, 0x34, 0x00, 0x56, 0x80, 0x78, 0x01, 0xab, 0x00, 0xcd, 0x00, 0xef,
                   0x00, 0x01, 0x00}},
         {0x12, 0x34, 0x56, 0x78, 0xab, 0xcd, 0xef, 0x01}},
        {"palette with transparency",
         {.width = 3,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_PALETTE,
          .rows = {0, 1, 2},
          .palette = {10, 20, 30, 40, 50, 60, 70, 80, 90},
          .trns = {0x00, 0x80}},
         {10, 20, 30, 0, 40, 50, 60, 0x80, 70, 80, 90, 255}},
        {"palette without transparency",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_PALETTE,
          .rows = {1, 0},
          .palette = {10, 20, 30, 40, 50, 60}},
         {40, 50, 60, 255, 10, 20, 30, 255}},
        {"palette of 2 bits",
         {.width = 3,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_PALETTE,
          .bit_depth = 2,
          .rows = {0b00011000},
          .palette = {1, 1, 1, 2, 2, 2, 3, 3, 3}},
         {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255}},
        {"grey of 1 bit",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_GRAY,
          .bit_depth = 1,
          .rows = {0b10000000}},
         {255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey of 4 bits",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_GRAY,
          .bit_depth = 4,
          .rows = {0x1f}},
         {0x11, 0x11, 0x11, 255, 0xff, 0xff, 0xff, 255}},
        {"grey with transparency",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_GRAY,
          .rows = {0x10, 0x20},
          .trns = {0x00, 0x10}},
         {0x10, 0x10, 0x10, 0, 0x20, 0x20, 0x20, 255}},
        {"grey with alpha",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_GRAY_ALPHA,
          .rows = {0x10, 0x80, 0x20, 0x40}},
         {0x10, 0x10, 0x10, 0x80, 0x20, 0x20, 0x20, 0x40}},
        {"rgb",
         {.width = 2, .height = 1, .color_type = PNG_COLOR_TYPE_RGB, .rows = {1, 2, 3, 4, 5, 6}},
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgb 16 with transparency",
         {.width = 2,
          .height = 1,
          .color_type = PNG_COLOR_TYPE_RGB,
          .bit_depth = 16,
          .rows = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0},
          .trns = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}},
         {1, 2, 3, 0, 4, 5, 6, 255}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, so no case reads another case's file.
        TempDir dir;
        dir.write("pkg/sheets/image.png", encode_png(c.spec));
        auto sheet = load_sheet(dir, "image.png");
        ASSERT_TRUE(sheet) << sheet.error().to_string();
        EXPECT_EQ(sheet->width, c.spec.width);
        EXPECT_EQ(sheet->height, c.spec.height);
        EXPECT_EQ(sheet->pixels, c.rgba);
        // No marker files exist, so the filtering stays unset.
        EXPECT_FALSE(sheet->texture_filtering.has_value());
    }
}

// Adam7 interlacing stores the rows in passes, and the reader must rebuild them into the same
// bytes as the plain file; the odd 13 x 11 size leaves some passes partly filled.
TEST(Sheet, InterlacedImageDecodesLikeThePlainOne) {
    const PngSpec plain{.width = 13,
                        .height = 11,
                        .color_type = PNG_COLOR_TYPE_RGB_ALPHA,
                        .rows = noise(13 * 11 * 4)};
    PngSpec interlaced = plain;
    interlaced.interlaced = true;
    TempDir dir;
    dir.write("pkg/sheets/plain.png", encode_png(plain));
    dir.write("pkg/sheets/interlaced.png", encode_png(interlaced));
    auto a = load_sheet(dir, "plain.png");
    auto b = load_sheet(dir, "interlaced.png");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b) << b.error().to_string();
    // Both equal the input rows, since 8-bit RGBA needs no conversion.
    EXPECT_EQ(a->pixels, plain.rows);
    EXPECT_EQ(b->pixels, plain.rows);
}

// The limit is on the pixel count: 8192 x 8192 is 67,108,864. 8193 x 8193 is above it, and
// 67,108,865 x 1 is one pixel over even though its height is 1.
TEST(Sheet, PixelLimitIsCheckedOnTheHeader) {
    TempDir dir;
    // Headers only: the size is refused before any image data is read.
    dir.write("pkg/sheets/huge.png",
              encode_png({.width = 8193, .height = 8193, .header_only = true}));
    dir.write("pkg/sheets/wide.png",
              encode_png({.width = 67'108'865, .height = 1, .header_only = true}));
    // The message names the full path within the source, package and folder included.
    expect_bad_data(load_sheet(dir, "huge.png"), "pkg/sheets/huge.png: pixels limit exceeded");
    expect_bad_data(load_sheet(dir, "wide.png"), "pkg/sheets/wide.png: pixels limit exceeded");
}

// Exactly 8192 x 8192 pixels, the largest count the limit allows, loads; the decoded RGBA buffer
// is 256 MiB.
TEST(Sheet, LargestImageIsAccepted) {
    // 8192 x 8192 at one bit per pixel: 8 MiB of rows, compressed to a few KiB.
    PngSpec spec{.width = 8192, .height = 8192, .color_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 1};
    // Each one-bit row packs 8 pixels per byte, which makes 1024 bytes per row.
    spec.rows.assign(std::size_t{8192} / 8 * 8192, 0);
    // Only the first pixel is white.
    spec.rows[0] = 0x80;
    TempDir dir;
    dir.write("pkg/sheets/limit.png", encode_png(spec));
    auto sheet = load_sheet(dir, "limit.png");
    ASSERT_TRUE(sheet) << sheet.error().to_string();
    EXPECT_EQ(sheet->width, 8192u);
    EXPECT_EQ(sheet->height, 8192u);
    ASSERT_EQ(sheet->pixels.size(), std::size_t{8192} * 8192 * 4);
    // Pixel 0 decodes to 255, and pixel 1, at byte 4, decodes to 0.
    EXPECT_EQ(sheet->pixels[0], 255);
    EXPECT_EQ(sheet->pixels[4], 0);
    // The last byte is an alpha value, 255 because grey without tRNS is opaque.
    EXPECT_EQ(sheet->pixels.back(), 255);
}

TEST(Sheet, BrokenFilesAreBadDataWithTheFullPath) {
    // 64 x 64 noisy pixels make a file far longer than its header, so the flips from byte 200 and
    // the halfway cut land past it.
    const Bytes good = encode_png({.width = 64,
                                   .height = 64,
                                   .color_type = PNG_COLOR_TYPE_RGB_ALPHA,
                                   .rows = noise(64 * 64 * 4),
                                   .compression = 0});
    Bytes corrupt = good;
    for (std::size_t i = 200; i < 260; ++i)
        corrupt[i] ^= 0x5a; // inside the image data
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message; // empty: only the path prefix is checked
    };
    // Empty input, a 20-byte cut and a halfway cut all end as unexpected EOF, whichever part is
    // missing.
    const Case cases[] = {
        {"not a png", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, ""},
        {"empty", {}, "unexpected EOF"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), "unexpected EOF"},
        {"cut in the image data", Bytes(good.begin(), good.begin() + good.size() / 2),
         "unexpected EOF"},
        {"corrupt image data", corrupt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("pkg/sheets/sub/bad.png", c.bytes);
        auto sheet = load_sheet(dir, "sub/bad.png");
        ASSERT_FALSE(sheet);
        ASSERT_EQ(sheet.error().kind, od::DataError::Kind::BadData) << sheet.error().to_string();
        const std::string& message = *sheet.error().message();
        // rfind from position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(message.rfind("pkg/sheets/sub/bad.png: ", 0), 0u) << message;
        // Some reason must follow the prefix.
        EXPECT_GT(message.size(), std::string("pkg/sheets/sub/bad.png: ").size());
        if (!c.message.empty()) {
            EXPECT_EQ(message, "pkg/sheets/sub/bad.png: " + c.message);
        }
    }
}

// A directory named folder.png opens, but reading it fails with EISDIR. That failure is reported
// as IoError with the errno code, not as BadData.
TEST(Sheet, ReadFailureInTheHeaderIsAnIoError) {
    TempDir dir;
    // A folder opens for reading but every read fails.
    dir.mkdir("pkg/sheets/folder.png");
    auto sheet = load_sheet(dir, "folder.png");
    ASSERT_FALSE(sheet);
    ASSERT_EQ(sheet.error().kind, od::DataError::Kind::IoError) << sheet.error().to_string();
    EXPECT_EQ(sheet.error().io_error()->code, std::errc::is_a_directory);
}

// The missing file fails on open in the source, before any decoding, so the kind is
// PackageListError carrying a not-found io error.
TEST(Sheet, MissingFileIsAPackageListError) {
    TempDir dir;
    auto sheet = load_sheet(dir, "missing.png");
    ASSERT_FALSE(sheet);
    ASSERT_EQ(sheet.error().kind, od::DataError::Kind::PackageListError);
    EXPECT_TRUE(sheet.error().list_error()->io.is_not_found());
}

// Markers sit next to the sheet, named after it with ".filtered" or ".unfiltered" appended. With
// both present, unfiltered wins, and markers for another sheet or without ".png" are ignored. In
// the case list, a trailing '/' makes the marker a folder and '|' makes it a named pipe.
TEST(Sheet, MarkersChooseTheFiltering) {
    struct Case {
        const char* name;
        std::vector<std::string> markers;
        std::optional<bool> filtering;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"filtered", {"a.png.filtered"}, true},
        {"unfiltered", {"a.png.unfiltered"}, false},
        {"both", {"a.png.filtered", "a.png.unfiltered"}, false},
        {"for another sheet", {"b.png.filtered", "b.png.unfiltered", "a.filtered"}, std::nullopt},
        {"marker is a folder", {"a.png.filtered/"}, true},
        // A pipe opens at once, without a writer, and counts as present.
        {"marker is a named pipe", {"a.png.filtered|"}, true},
        {"both markers are named pipes", {"a.png.filtered|", "a.png.unfiltered|"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("pkg/sheets/a.png", encode_png({}));
        dir.write("pkg/sheets/b.png", encode_png({}));
        // One watchdog per pipe marker; they stay alive until after the load.
        std::vector<std::unique_ptr<datapack_test::PipeWatchdog>> watchdogs;
        for (const std::string& marker : c.markers) {
            if (marker.back() == '/') {
                dir.mkdir("pkg/sheets/" + marker);
            } else if (marker.back() == '|') {
                const auto pipe = dir.path() / "pkg/sheets" / marker.substr(0, marker.size() - 1);
                // mkfifo creates the pipe with owner read and write permission, and a return of 0
                // means success.
                ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
                watchdogs.push_back(std::make_unique<datapack_test::PipeWatchdog>(pipe));
            } else {
                dir.write("pkg/sheets/" + marker, "content is never read");
            }
        }
        // The store is built after the markers exist, so the load sees them.
        auto sources = od::PackageSourceList::create();
        sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
        od::DataStore<od::Sheet> store(sources);
        auto id = store.find_id("pkg", "a.png");
        for (auto& watchdog : watchdogs)
            EXPECT_FALSE(watchdog->dismiss()) << "probing a marker waited for a writer";
        ASSERT_TRUE(id) << id.error().to_string();
        // The chosen filtering lands on the loaded sheet.
        EXPECT_EQ(store.get(*id)->texture_filtering, c.filtering);
        // The markers themselves are no items.
        EXPECT_FALSE(store.find_id("pkg", "a.png.filtered"));
    }
}
