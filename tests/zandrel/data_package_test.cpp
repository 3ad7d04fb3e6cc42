// Loads the shipped package "common" through the data stores, as the game
// does, and checks that its sheet holds a picture at every place the game
// draws from and that its sounds are fit to play.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/sheet.hpp>
#include <orvane_datapack/sound.hpp>

namespace zandrel {
namespace {

using orvane::datapack::DataStore;
using orvane::datapack::FilesystemSource;
using orvane::datapack::PackageSourceList;
using orvane::datapack::Sheet;
using orvane::datapack::Sound;

// Sheet side in pixels. Every fraction is scaled by it, and CommonSheet checks that the loaded
// sheet has exactly this width and height.
constexpr std::uint32_t sheet_size = 512;

// Reads packages from the data folder under the path given by the ORVANE_SOURCE_DIR macro.
std::shared_ptr<PackageSourceList> game_sources() {
    auto sources = PackageSourceList::create();
    sources->add_source(
        std::make_unique<FilesystemSource>(std::string(ORVANE_SOURCE_DIR) + "/data"));
    return sources;
}

// A pixel rectangle of the sheet, from a texture rectangle in sheet fractions.
struct Region {
    std::string name;
    std::uint32_t x0, y0, x1, y1;
};

Region from_fractions(std::string name, double x, double y, double w, double h) {
    // Rounds to the nearest pixel, and the end is x plus w, exclusive. For example, corner tile 1
    // starts at 0.0703125 of 512, which is pixel 36, and spans 24 pixels to 60, with y running
    // from 4 to 28.
    auto px = [](double f) { return static_cast<std::uint32_t>(f * sheet_size + 0.5); };
    return {std::move(name), px(x), px(y), px(x + w), px(y + h)};
}

// A font laid out as a grid of equal cells over the whole sheet. columns and rows count the cells
// per side, and chars[k] sits in cell first + k, counted row by row.
struct FontGrid {
    const char* name;
    std::string chars;
    std::uint32_t columns, rows, first;
};

const FontGrid fonts[] = {
    {"point-marker", "abcdefghijklmnopqrstuvwxyz0123456789-", 64, 64, 768},
    {"text", "abcdefghijklmnopqrstuvwxyz0123456789-.", 32, 16, 160},
    {"marquee", "abcdefghijklmnopqrstuvwxyz0123456789.,'!?:-+/", 64, 16, 256},
};

std::vector<Region> glyph_cells() {
    std::vector<Region> cells;
    for (const FontGrid& font : fonts) {
        std::uint32_t w = sheet_size / font.columns, h = sheet_size / font.rows;
        for (std::uint32_t k = 0; k < font.chars.size(); ++k) {
            std::uint32_t g = font.first + k;
            // For the text font, cells are 16 x 32 pixels, so glyph 160 ('a') is column 0 of row
            // 5, with its top left at pixel (0, 160).
            std::uint32_t x = g % font.columns * w, y = g / font.columns * h;
            cells.push_back(
                {std::string(font.name) + " '" + font.chars[k] + "'", x, y, x + w, y + h});
        }
    }
    return cells;
}

// Every picture the game draws; corner tile 0 (no wall at all) is left out, it
// shows nothing.
std::vector<Region> pictures() {
    std::vector<Region> regions;
    // Corner tiles 1 to 15 sit in the top row of 32-pixel cells, each inset by 4 pixels into a
    // 24-pixel square.
    for (int c = 1; c < 16; ++c)
        regions.push_back(from_fractions("corner tile " + std::to_string(c), c * 0.0625 + 0.0078125,
                                         0.0078125, 0.046875, 0.046875));
    for (int col = 0; col < 10; ++col)
        regions.push_back(from_fractions("fruit column " + std::to_string(col), col * 0.0625,
                                         0.0625, 0.0625, 0.0625));
    for (int f = 0; f < 4; ++f)
        regions.push_back(
            from_fractions("player frame " + std::to_string(f), f * 0.125, 0.125, 0.125, 0.0625));
    regions.push_back(from_fractions("background", 0.0, 0.5, 0.5, 0.5));
    regions.push_back(from_fractions("burst", 0.50390625, 0.50390625, 0.4921875, 0.2421875));
    return regions;
}

class CommonSheet : public ::testing::Test {
protected:
    // Loads the sheet once for the whole suite. A failed lookup ends SetUpTestSuite with sheet_
    // still null, which is why each test asserts on it first.
    static void SetUpTestSuite() {
        DataStore<Sheet> store(game_sources());
        auto id = store.find_id("common", "objects.png");
        ASSERT_TRUE(id) << id.error().to_string();
        // Copies the stored Sheet into the heap, so the pointer outlives the local store.
        // TearDownTestSuite deletes it.
        sheet_ = new Sheet(*store.get(*id));
    }
    static void TearDownTestSuite() {
        delete sheet_;
        sheet_ = nullptr;
    }

    static std::uint8_t alpha(std::uint32_t x, std::uint32_t y) {
        // Pixels are RGBA bytes stored row by row, so the last of each pixel's four bytes is its
        // alpha.
        return sheet_->pixels[(std::size_t{y} * sheet_->width + x) * 4 + 3];
    }
    // Returns true as soon as one pixel in the half-open rectangle is fully opaque. An empty
    // region gives false.
    static bool has_opaque(const Region& r) {
        for (std::uint32_t y = r.y0; y < r.y1; ++y)
            for (std::uint32_t x = r.x0; x < r.x1; ++x)
                if (alpha(x, y) == 255) return true;
        return false;
    }

    static inline Sheet* sheet_ = nullptr;
};

TEST_F(CommonSheet, IsA512SquareRgbaPictureSampledNearest) {
    ASSERT_NE(sheet_, nullptr);
    EXPECT_EQ(sheet_->width, sheet_size);
    EXPECT_EQ(sheet_->height, sheet_size);
    EXPECT_EQ(sheet_->pixels.size(), std::size_t{sheet_size} * sheet_size * 4);
    EXPECT_EQ(sheet_->texture_filtering, std::optional<bool>(false));
}

TEST_F(CommonSheet, EveryPictureAndEveryGlyphCellHasOpaquePixels) {
    ASSERT_NE(sheet_, nullptr);
    for (const Region& r : pictures())
        EXPECT_TRUE(has_opaque(r)) << r.name;
    for (const Region& r : glyph_cells())
        EXPECT_TRUE(has_opaque(r)) << r.name;
}

TEST_F(CommonSheet, NothingIsPaintedOutsideTheRegions) {
    ASSERT_NE(sheet_, nullptr);
    std::vector<bool> covered(std::size_t{sheet_size} * sheet_size, false);
    std::vector<Region> all = pictures();
    for (Region& r : glyph_cells())
        all.push_back(std::move(r));
    // Corner tile 0 draws nothing, but it still owns its place, so it is added here to keep any
    // pixels there from counting as stray.
    all.push_back(from_fractions("corner tile 0", 0.0078125, 0.0078125, 0.046875, 0.046875));
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Region &a = all[i], &b = all[j];
            // The rectangles are half-open, so regions that only share an edge do not count as
            // overlapping.
            bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            EXPECT_FALSE(overlap) << a.name << " overlaps " << b.name;
        }
        for (std::uint32_t y = all[i].y0; y < all[i].y1; ++y)
            for (std::uint32_t x = all[i].x0; x < all[i].x1; ++x)
                covered[y * sheet_size + x] = true;
    }
    int stray = 0;
    for (std::uint32_t y = 0; y < sheet_size; ++y)
        for (std::uint32_t x = 0; x < sheet_size; ++x)
            if (!covered[y * sheet_size + x] && alpha(x, y) != 0) ++stray;
    EXPECT_EQ(stray, 0);
}

TEST(CommonSounds, EverySoundDecodesIsShortAndDoesNotClip) {
    const char* names[] = {
        "fruit_spawn.ogg",    "eat_1.ogg",       "eat_2.ogg",           "eat_3.ogg",
        "eat_odd_cherry.ogg", "eat_penalty.ogg", "eat_bonus.ogg",       "combo.ogg",
        "grape_bonus.ogg",    "new_layout.ogg",  "new_base_layout.ogg", "tick.ogg",
        "tock.ogg",           "end.ogg",
    };
    DataStore<Sound> store(game_sources());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto id = store.find_id("common", name);
        ASSERT_TRUE(id) << id.error().to_string();
        const Sound& sound = *store.get(*id);
        ASSERT_TRUE(sound.channels == 1 || sound.channels == 2) << sound.channels;
        ASSERT_GT(sound.sample_rate, 0u);
        // Samples are interleaved, so dividing the total by channels and rate gives seconds: 88200
        // stereo samples at 44100 Hz make one second.
        double secs = double(sound.samples.size()) / sound.channels / sound.sample_rate;
        EXPECT_GE(secs, 0.05);
        EXPECT_LE(secs, 3.0);
        int peak = 0;
        for (std::int16_t s : sound.samples)
            peak = std::max(peak, std::abs(int{s}));
        // The peak must stay below the int16 maximum; a sample of -32768 gives 32768 and fails as
        // well. It must also be above zero, so the sound is not silent.
        EXPECT_LT(peak, 32767);
        EXPECT_GT(peak, 0);
    }
}

} // namespace
} // namespace zandrel
