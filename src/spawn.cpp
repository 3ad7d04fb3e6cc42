/*
 * Assembles every game object kind from components through the scene's spawn builder. Small
 * helpers build a Physical, a TileToken, an Actor and banner entities, and spawn_object picks the
 * components by kind, reading its parameters through SpawnParam. Objects placed by cell get a
 * Physical at 0, 0, because TileTokenSystem derives their pixel position from the token and their
 * tile map.
 */
#include "spawn.hpp"

#include <memory>
#include <string>

#include <fmt/format.h>

#include <orvane/game_control.hpp>
#include <orvane/scene_control.hpp>
#include <orvane_core/panic.hpp>

#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/pointmarker.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "scenetypes/gamescene.hpp"
#include "util/resources.hpp"

namespace zandrel {

using components::Actor;
using components::Physical;
using components::Sprite;
using objects::tiletoken::TileToken;

namespace {

Physical physical_at(double x, double y, double size) {
    Physical p;
    p.position_x = x;
    p.position_y = y;
    p.size_w = size;
    p.size_h = size;
    return p;
}

TileToken token_at(double x, double y, Entity tilemap) {
    TileToken t;
    t.tile_x = x;
    t.tile_y = y;
    t.tilemap = tilemap;
    return t;
}

// The actor starts with animation and next_animation on the same index and shares the set with
// every other actor built from it.
Actor actor_on(std::shared_ptr<const AnimationSet> set, std::uint64_t animation) {
    Actor a;
    a.animation_set = std::move(set);
    a.animation = animation;
    a.next_animation = animation;
    return a;
}

Entity spawn_banner(orvane::SceneControl& control, double x, double y, std::string text,
                    std::uint32_t tick) {
    return control.spawn()
        .with(physical_at(x, y, 0.0))
        .with(objects::banner::Banner{std::move(text), tick})
        .build();
}

} // namespace

Entity spawn_object(orvane::SceneControl& control, ObjectKind kind, orvane::GameControl& game,
                    double x, double y, std::span<const SpawnParam> params) {
    switch (kind) {
    case ObjectKind::Player: {
        // The scene data is read as a GameScene, so players and fruit may only be spawned from a
        // game scene.
        const auto& scene = control.scene_data<scenetypes::gamescene::GameScene>();
        return control.spawn()
            .with(objects::player::Player{})
            .with(physical_at(0.0, 0.0, 24.0))
            .with(token_at(x, y, SpawnParam::entity_at(params, 0)))
            .with(Sprite{})
            .with(actor_on(scene.player_animations, 0))
            .build();
    }
    case ObjectKind::Tilemap: {
        objects::tilemap::Tilemap map;
        // The tile map uses the same objects sheet that the game scene loads.
        map.sheet = load_sheet(game, package, objects_sheet);
        return control.spawn().with(physical_at(x, y, 0.0)).with(std::move(map)).build();
    }
    case ObjectKind::Fruit: {
        const auto& scene = control.scene_data<scenetypes::gamescene::GameScene>();
        const std::int32_t k = SpawnParam::int_at(params, 1);
        // A negative kind is refused like one past the last kind.
        if (k < 0 || k >= fruit_kind::count) ORVANE_PANIC("Bad fruit type");
        const auto& set = scene.fruit_animations;
        // Kind k selects animation k when the set exists and has more than k animations, otherwise
        // animation 0. For example, kind 6 with the game scene's ten-animation set picks
        // blueberry.
        const std::uint64_t animation =
            set && static_cast<std::uint64_t>(k) < set->size() ? static_cast<std::uint64_t>(k) : 0;
        objects::fruit::Fruit fruit;
        fruit.kind = static_cast<std::uint8_t>(k);
        return control.spawn()
            .with(physical_at(0.0, 0.0, 24.0))
            .with(token_at(x, y, SpawnParam::entity_at(params, 0)))
            .with(Sprite{})
            .with(actor_on(set, animation))
            .with(fruit)
            .build();
    }
    case ObjectKind::PointMarker:
        // The marker's text is its points in decimal, so 150 becomes "150".
        return control.spawn()
            .with(physical_at(0.0, 0.0, 24.0))
            .with(token_at(x, y, SpawnParam::entity_at(params, 0)))
            .with(objects::pointmarker::PointMarker{
                fmt::format("{}", SpawnParam::int_at(params, 1)), 0})
            .build();
    case ObjectKind::TimeBonusBanner:
        // Banners ignore x and y and sit at x 240: the time bonus and world banners at y 100, the
        // others at y 132. The seconds show one decimal, so 3.14 reads "time bonus 3.1s".
        return spawn_banner(control, 240.0, 100.0,
                            fmt::format("time bonus {:.1f}s", SpawnParam::float_at(params, 0)), 0);
    case ObjectKind::GrapeBonusBanner: return spawn_banner(control, 240.0, 132.0, "grape bonus", 0);
    // The pear bonus and continue banners start with 30 in Banner's second field; the others start
    // with 0.
    case ObjectKind::PearBonusBanner: return spawn_banner(control, 240.0, 132.0, "pear bonus", 30);
    case ObjectKind::WorldBanner:
        return spawn_banner(control, 240.0, 100.0,
                            fmt::format("world {}", SpawnParam::int_at(params, 0)), 0);
    case ObjectKind::ContinueBanner:
        return spawn_banner(control, 240.0, 132.0, "esc to continue", 30);
    case ObjectKind::Burst:
        // A burst keeps a default-constructed Physical.
        return control.spawn()
            .with(Physical{})
            .with(token_at(x, y, SpawnParam::entity_at(params, 0)))
            .with(Sprite{})
            .with(objects::burst::Burst{})
            .build();
    }
    // Reached only for a kind value that no case above matches; the message gives it as an
    // integer.
    ORVANE_PANIC("Unknown object kind {}", static_cast<int>(kind));
}

} // namespace zandrel
