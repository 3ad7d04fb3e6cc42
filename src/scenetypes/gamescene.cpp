/*
 * Builds what a game scene needs on the one objects sheet: the player and fruit animation sets,
 * the point-marker and banner fonts, and the thinker and drawer lists. init loads the sheet and
 * the fruit-spawn sound once and passes them to the systems that use them. Thinkers are pushed in
 * the order they think in. Drawers are pushed in the order they paint, so later drawers cover
 * earlier ones.
 */
#include "scenetypes/gamescene.hpp"

#include <orvane/game_control.hpp>
#include <orvane_core/log.hpp>

#include "objects/background.hpp"
#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/hud.hpp"
#include "objects/player.hpp"
#include "objects/pointmarker.hpp"
#include "objects/round_director.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "systems.hpp"
#include "util/resources.hpp"

namespace zandrel::scenetypes::gamescene {

namespace {

constexpr const char* log_target = "zandrel::scenetypes::gamescene";

} // namespace

std::shared_ptr<const AnimationSet> player_animation_set(DataId sheet) {
    struct Heading {
        const char* name;
        float width;
        float angle;
    };
    // The picture faces right; left mirrors it, up and down turn it.
    const Heading headings[] = {{"right", 64.0f, 0.0f},
                                {"left", -64.0f, 0.0f},
                                {"up", 64.0f, -1.5707964f},
                                {"down", 64.0f, 1.5707964f}};
    // Animations are added in heading order, so right is index 0, the one spawn_object starts the
    // player on.
    auto set = std::make_shared<AnimationSet>();
    for (const Heading& h : headings) {
        Animation walk;
        walk.looping = true;
        // Four walking frames: the first lasts 4 and the other three 2 each, so one loop lasts 10.
        for (int i = 0; i < 4; ++i) {
            AnimationFrame f;
            f.duration = i == 0 ? 4.0 : 2.0;
            f.sheet = sheet;
            f.width = h.width;
            f.height = 32.0f;
            f.angle = h.angle;
            // Frame i is the i-th 0.125-wide cell of the band starting at v 0.125; each cell is
            // half as tall as it is wide in sheet units.
            f.texture_rect = {0.125f * static_cast<float>(i), 0.125f, 0.125f, 0.0625f};
            // The origin sits three quarters of the way along the picture's width rather than at
            // its middle.
            f.origin_x = 0.75f;
            f.origin_y = 0.5f;
            f.depth = 10.0f;
            walk.frames.push_back(f);
        }
        set->add_animation(h.name, std::move(walk));
    }
    return set;
}

std::shared_ptr<const AnimationSet> fruit_animation_set(DataId sheet) {
    struct Picture {
        const char* name;
        int column;
    };
    // Kinds 0 to 7 are animations 0 to 7; a banana starts unripe.
    const Picture pictures[] = {{"raspberry", 0}, {"cherry", 1},  {"lemon", 2},     {"unripe", 8},
                                {"pear", 4},      {"apple", 5},   {"blueberry", 6}, {"grapes", 7},
                                {"banana", 3},    {"overripe", 9}};
    // The array order fixes the animation indices, which spawn_object uses as fruit kinds. Kind 3,
    // the banana, gets the unripe picture from column 8. The ripe banana (column 3) and overripe
    // (column 9) follow at indices 8 and 9, so reordering the array changes which picture each
    // kind spawns with.
    auto set = std::make_shared<AnimationSet>();
    for (const Picture& p : pictures) {
        AnimationFrame f;
        f.duration = 5.0;
        f.sheet = sheet;
        f.width = 32.0f;
        f.height = 32.0f;
        // Each picture is one cell of the second row of a 16 by 16 grid, the row the title screen
        // also takes its fruit from.
        f.texture_rect = {0.0625f * static_cast<float>(p.column), 0.0625f, 0.0625f, 0.0625f};
        f.origin_x = 0.5f;
        f.origin_y = 0.5f;
        Animation still;
        still.looping = true;
        still.frames.push_back(f);
        set->add_animation(p.name, std::move(still));
    }
    return set;
}

Font point_marker_font(DataId sheet) {
    Font font = Font::make("abcdefghijklmnopqrstuvwxyz0123456789-", sheet, 64, 64, 768, 8.0f, 8.0f);
    // Letter spacing 0.625 packs these small glyphs tighter than the banner font's 0.9375.
    font.letter_spacing = 0.625f;
    return font;
}

Font banner_font(DataId sheet) {
    Font font =
        Font::make("abcdefghijklmnopqrstuvwxyz0123456789-.", sheet, 32, 16, 160, 16.0f, 32.0f);
    font.letter_spacing = 0.9375f;
    // i and l are drawn at half width.
    font.set_width_factor(U'i', 0.5f);
    font.set_width_factor(U'l', 0.5f);
    return font;
}

void GameScene::init(orvane::GameControl& game) {
    ORVANE_INFO(log_target, "GameScene init");
    // Every picture of the scene is on the one sheet.
    const DataId sheet = load_sheet(game, package, objects_sheet);
    // spawn_object reads these two fields through the scene data whenever it builds a player or a
    // fruit.
    player_animations = player_animation_set(sheet);
    fruit_animations = fruit_animation_set(sheet);

    // The spawn sound goes only to the fruit system.
    const DataId spawn_sound = load_sound(game, package, "fruit_spawn.ogg");
    thinkers_.push_back(std::make_unique<objects::background::BackgroundSystem>());
    thinkers_.push_back(std::make_unique<objects::player::PlayerSystem>());
    thinkers_.push_back(std::make_unique<CameraSystem>());
    thinkers_.push_back(std::make_unique<objects::round_director::RoundDirector>());
    // TileTokenSystem runs after the player and round director and before the fruit, actor and
    // sprite-sort systems, so moving it changes which of them see this tick's pixel positions.
    thinkers_.push_back(std::make_unique<objects::tiletoken::TileTokenSystem>());
    thinkers_.push_back(std::make_unique<objects::fruit::FruitSystem>(spawn_sound));
    thinkers_.push_back(std::make_unique<objects::pointmarker::PointMarkerSystem>());
    thinkers_.push_back(std::make_unique<objects::burst::BurstSystem>(sheet));
    thinkers_.push_back(std::make_unique<ActorSystem>());
    thinkers_.push_back(std::make_unique<SpriteSortSystem>());
    thinkers_.push_back(std::make_unique<objects::hud::HudSystem>());
    thinkers_.push_back(std::make_unique<objects::banner::BannerSystem>());

    Font marker_font = point_marker_font(sheet);
    Font text_font = banner_font(sheet);

    // Shadows first, under every wall and sprite; then the walls, the
    // sprites over them, and the texts on top.
    constexpr DrawerSettings shadow_pass{true, true, true};
    // The two settings differ only in the last field, the shadow flag: the tile-map drawer draws
    // black at shadow alpha when it is true and hue-tinted tiles when it is false.
    constexpr DrawerSettings normal_pass{true, true, false};
    drawers_.push_back(std::make_unique<objects::background::BackgroundDrawer>());
    // The tile-map and sprite drawers each appear twice, once per pass, as separate systems with
    // their own settings.
    drawers_.push_back(std::make_unique<objects::tilemap::TilemapDrawer>(shadow_pass));
    drawers_.push_back(std::make_unique<SpriteDrawer>(shadow_pass));
    drawers_.push_back(std::make_unique<objects::tilemap::TilemapDrawer>(normal_pass));
    drawers_.push_back(std::make_unique<SpriteDrawer>(normal_pass));
    // Each font is moved into the drawer that uses it.
    drawers_.push_back(
        std::make_unique<objects::pointmarker::PointMarkerDrawer>(std::move(marker_font)));
    drawers_.push_back(std::make_unique<objects::hud::HudDrawer>());
    drawers_.push_back(std::make_unique<objects::banner::BannerDrawer>(std::move(text_font)));
}

} // namespace zandrel::scenetypes::gamescene
