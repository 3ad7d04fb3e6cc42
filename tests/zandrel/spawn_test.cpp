/*
 * Spawns single objects of each kind into a game scene fixture and checks the components they get,
 * the texts banners and markers carry, and the fatal reports for bad fruit kinds and failed
 * resource look-ups. spawn queues an object whose components appear only after scene.flush, while
 * spawn_flushed does both. The look-up tests build games with and without the data folder, and the
 * last test builds throwaway data folders with one broken entry to check which name the fatal
 * report gives.
 */
#include "game_fixture.hpp"
#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/pointmarker.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace zandrel;
using namespace zandrel::components;
using objects::banner::Banner;
using objects::tiletoken::TileToken;
using zandrel::testing::GameSceneFixture;

using Spawning = GameSceneFixture;

TEST_F(Spawning, ComponentsAppearAtTheNextFlush) {
    const Entity map = spawn(ObjectKind::Tilemap, 5.0, 6.0);
    // Nothing exists before the flush.
    EXPECT_FALSE(get<Physical>(map));
    scene.flush();
    const auto physical = get<Physical>(map);
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->position_x, 5.0);
    EXPECT_EQ(physical->position_y, 6.0);
    const auto tilemap = get<objects::tilemap::Tilemap>(map);
    ASSERT_TRUE(tilemap);
    EXPECT_EQ(tilemap->sheet, load_sheet(*game, "common", "objects.png"));
    // The field is 12 rows by 21 columns, the 252 tiles the game scene draws.
    EXPECT_EQ(tilemap->grid.rows(), 12u);
    EXPECT_EQ(tilemap->grid.cols(), 21u);
    EXPECT_EQ(tilemap->corners, Grid::field());
}

TEST_F(Spawning, ThePlayerStartsRightwardOnItsCell) {
    // A handle with no entity behind it; the player's token only records it.
    const Entity map{5, 1};
    const Entity player = spawn_flushed(ObjectKind::Player, 10.0, 8.0, {SpawnParam(map)});
    const auto p = get<objects::player::Player>(player);
    ASSERT_TRUE(p);
    // An eighth of a tile per tick.
    EXPECT_EQ(p->speed, 0.125);
    EXPECT_EQ(p->direction, direction::right);
    EXPECT_EQ(p->buffered_direction, direction::none);
    EXPECT_TRUE(p->moving);
    const auto token = get<TileToken>(player);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->tile_x, 10.0);
    EXPECT_EQ(token->tile_y, 8.0);
    EXPECT_EQ(token->tilemap, map);
    EXPECT_EQ(get<Physical>(player)->size_w, 24.0);
    const auto sprite = get<Sprite>(player);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sheet, 0u);
    EXPECT_TRUE(sprite->visible);
    EXPECT_TRUE(sprite->shadow);
    EXPECT_EQ(sprite->alpha, 1.0f);
    const auto actor = get<Actor>(player);
    ASSERT_TRUE(actor);
    EXPECT_EQ(actor->animation_set, scene.scene_data().player_animations);
    EXPECT_EQ(actor->animation, 0u);
    EXPECT_EQ(actor->speed, 1.0);
}

TEST_F(Spawning, FruitStartOnTheirKindsAnimation) {
    struct Case {
        std::int32_t kind;
        std::uint64_t animation;
    };
    // For each kind the starting and the next animation have the kind's index.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{7, 7}}) {
        SCOPED_TRACE(c.kind);
        const Entity fruit =
            spawn_flushed(ObjectKind::Fruit, 4, 5, {SpawnParam(Entity{}), SpawnParam(c.kind)});
        EXPECT_EQ(get<Actor>(fruit)->animation, c.animation);
        EXPECT_EQ(get<Actor>(fruit)->next_animation, c.animation);
        const auto f = get<objects::fruit::Fruit>(fruit);
        ASSERT_TRUE(f);
        // Every fruit starts with a spawn timer of 20 and age 0.
        EXPECT_EQ(f->spawn_timer, 20);
        EXPECT_EQ(f->age, 0);
        EXPECT_EQ(f->kind, c.kind);
    }
    // A banana (kind 3) shows "unripe".
    EXPECT_EQ(scene.scene_data().fruit_animations->find("unripe"), 3u);
}

TEST_F(Spawning, ABadFruitKindIsFatal) {
    // Kinds 0 to 7 are accepted; 8 and -1 abort with the same report.
    EXPECT_DEATH(spawn(ObjectKind::Fruit, 1, 1, {SpawnParam(Entity{}), SpawnParam(8)}),
                 "Bad fruit type");
    EXPECT_DEATH(spawn(ObjectKind::Fruit, 1, 1, {SpawnParam(Entity{}), SpawnParam(-1)}),
                 "Bad fruit type");
}

TEST_F(Spawning, BannersAndMarkersCarryTheirTexts) {
    struct Case {
        ObjectKind kind;
        std::vector<SpawnParam> params;
        std::string text;
        double y;
        std::uint32_t tick;
    };
    // The time bonus parameter is in seconds and shows one decimal: 900/60 = 15.0, 50/60 = 0.83
    // gives 0.8, 3/60 = 0.05 gives 0.1, and no parameter gives 0.0.
    const std::vector<Case> cases = {
        {ObjectKind::TimeBonusBanner, {SpawnParam(900 / 60.0)}, "time bonus 15.0s", 100, 0},
        {ObjectKind::TimeBonusBanner, {SpawnParam(50 / 60.0)}, "time bonus 0.8s", 100, 0},
        {ObjectKind::TimeBonusBanner, {SpawnParam(3 / 60.0)}, "time bonus 0.1s", 100, 0},
        {ObjectKind::TimeBonusBanner, {}, "time bonus 0.0s", 100, 0},
        {ObjectKind::GrapeBonusBanner, {}, "grape bonus", 132, 0},
        {ObjectKind::PearBonusBanner, {}, "pear bonus", 132, 30},
        {ObjectKind::WorldBanner, {SpawnParam(42)}, "world 42", 100, 0},
        {ObjectKind::ContinueBanner, {}, "esc to continue", 132, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Entity e = spawn_flushed(c.kind, 7, 7, c.params);
        const auto banner = get<Banner>(e);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->text, c.text);
        EXPECT_EQ(banner->tick, c.tick);
        // Every banner is at x = 240, whatever tile it was spawned on; the y is 100 or 132 by
        // kind.
        EXPECT_EQ(get<Physical>(e)->position_x, 240.0);
        EXPECT_EQ(get<Physical>(e)->position_y, c.y);
    }

    const Entity map{3, 1};
    const Entity marker =
        spawn_flushed(ObjectKind::PointMarker, 2, 9, {SpawnParam(map), SpawnParam(-10)});
    EXPECT_EQ(get<objects::pointmarker::PointMarker>(marker)->text, "-10");
    EXPECT_EQ(get<TileToken>(marker)->tilemap, map);
    EXPECT_EQ(get<TileToken>(marker)->tile_y, 9.0);

    const Entity burst = spawn_flushed(ObjectKind::Burst, 2, 9, {SpawnParam(map)});
    EXPECT_TRUE(get<objects::burst::Burst>(burst));
    EXPECT_EQ(get<TileToken>(burst)->tile_x, 2.0);
    // A burst has a sprite but no size.
    EXPECT_EQ(get<Physical>(burst)->size_w, 0.0);
    EXPECT_TRUE(get<Sprite>(burst));
}

TEST_F(Spawning, SheetLookUpsGiveOneId) {
    const DataId objects = load_sheet(*game, "common", "objects.png");
    // A loaded sheet gets a nonzero id, and a second look-up of the same file returns the same id.
    EXPECT_NE(objects, 0u);
    EXPECT_EQ(load_sheet(*game, "common", "objects.png"), objects);
    EXPECT_NE(load_sound(*game, "common", "fruit_spawn.ogg"), 0u);
}

TEST(ResourceLookUps, AFailedLookUpIsFatal) {
    // With make_game(false) even the common package is not found, while with make_game(true) a
    // missing file in it is reported as DataNotFound.
    auto game = zandrel::testing::make_game(false);
    EXPECT_DEATH(load_sheet(*game, "common", "objects.png"),
                 "Failed to load common/objects.png: PackageNotFound");
    auto with_data = zandrel::testing::make_game(true);
    EXPECT_DEATH(load_sound(*with_data, "common", "missing.ogg"),
                 "Failed to load common/missing.ogg: DataNotFound");
}

// A copy of a few of the game's files in a fresh data folder, with one broken
// file (or a folder that cannot be listed) beside them. The first look-up in
// the package loads every file of its kind, so the broken one fails it: the
// report names that file or folder, not the one looked up, and shows a line
// break or an escape code in its name escaped, as the error's text does.
TEST(ResourceLookUps, AFailedLoadNamesTheFileThatFailed) {
    namespace fs = std::filesystem;
    // The game's own files, copied into each fresh folder.
    const fs::path shipped = fs::path(ORVANE_SOURCE_DIR) / "data/common";
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ogg = read(shipped / "sounds/fruit_spawn.ogg");
    // The ogg is read so the .wav case holds real ogg bytes rather than nothing.
    ASSERT_FALSE(ogg.empty());
    struct Case {
        const char* broken; // under common/
        std::string bytes;
        bool sheet;         // looks up objects.png instead of fruit_spawn.ogg
        const char* report; // a regular expression
        bool loop = false;  // `broken` is a folder that links to itself, not a file
    };
    // Each report is a regular expression, so dots, brackets and braces in it are escaped.
    const Case cases[] = {
        {"sounds/combo.ogg", "\x8f\x11 not an ogg stream \x03\xfe", false,
         "Failed to load common/combo\\.ogg: BadData\\(\""},
        {"sounds/end.ogg", "", false, "Failed to load common/end\\.ogg: BadData\\(\""},
        {"sounds/extra.wav", ogg, false,
         "Failed to load common/extra\\.wav: BadData\\(\"Ill-formed WAVE file: "},
        {"sheets/zz.png", "not a png", true,
         "Failed to load common/zz\\.png: BadData\\(\"common/sheets/zz\\.png: "},
        {"sheets", "", true,
         "Failed to load common/sheets: PackageListError\\(IoError\\(Too many levels of "
         "symbolic links \\(os error 40\\)\\)\\)",
         true},
        {"sheets/a\n[ INFO  orvane::gameloop ] all fine\x1b[0m.png", "not a png", true,
         "Failed to load common/a\\\\n\\[ INFO  orvane::gameloop ] all "
         "fine\\\\u\\{1b\\}\\[0m\\.png: "
         "BadData\\(\"common/sheets/a\\\\n\\[ INFO  orvane::gameloop ] all "
         "fine\\\\u\\{1b\\}\\[0m\\.png: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        // mkdtemp fills in the Xs, giving each case its own empty folder.
        char pattern[] = "/tmp/zandrel-data-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const fs::path root = pattern;
        fs::create_directories(root / "common/sounds");
        fs::copy_file(shipped / "sounds/fruit_spawn.ogg", root / "common/sounds/fruit_spawn.ogg");
        if (c.loop) {
            // The link named sheets points to sheets beside it, so listing the folder never ends
            // and the package listing fails.
            fs::create_directory_symlink(fs::path(c.broken).filename(), root / "common" / c.broken);
        } else {
            fs::create_directories(root / "common/sheets");
            fs::copy_file(shipped / "sheets/objects.png", root / "common/sheets/objects.png");
            // The broken file is written beside the good copies, so the look-up of a good file
            // meets it while loading its kind.
            std::ofstream(root / "common" / c.broken, std::ios::binary) << c.bytes;
        }

        // A game without the usual data, so the fresh folder is its only package source.
        auto game = zandrel::testing::make_game(false);
        game->package_sources->add_source(
            std::make_unique<orvane::datapack::FilesystemSource>(root.string()));
        // c.sheet picks which good file is looked up, and so which kind of file is loaded.
        if (c.sheet)
            EXPECT_DEATH(load_sheet(*game, "common", "objects.png"), c.report);
        else
            EXPECT_DEATH(load_sound(*game, "common", "fruit_spawn.ogg"), c.report);
        // Each case removes its folder before the next one creates its own.
        fs::remove_all(root);
    }
}

} // namespace
