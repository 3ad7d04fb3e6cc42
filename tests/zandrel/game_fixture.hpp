#pragma once
// A game scene with the silent back-ends, the game's data folder and a sound
// player that records what is played, for driving the game's systems one by
// one. The scene is not started: tests run the systems they look at.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <orvane/game_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "components.hpp"
#include "game_state.hpp"
#include "recording_sound_player.hpp"
#include "scenetypes/gamescene.hpp"
#include "spawn.hpp"
#include "util/resources.hpp"

namespace zandrel::testing {

// A GameControl with the silent back-ends whose package sources hold the
// game's data folder (tests run in the source tree).
inline std::unique_ptr<orvane::GameControl> make_game(bool with_data = true) {
    orvane::GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    auto game = std::make_unique<orvane::GameControl>(
        orvane::create_game_control(info, nullptr).value());
    if (with_data)
        game->package_sources->add_source(
            std::make_unique<orvane::datapack::FilesystemSource>("data"));
    return game;
}

struct GameSceneFixture : ::testing::Test {
    std::unique_ptr<orvane::GameControl> game = make_game();
    orvane::testing::RecordingSoundPlayer* sounds = nullptr;
    orvane::GenericScene<GameScene> scene;
    // Actors' sheet; the tile map's comes from the data folder.
    DataId sheet = 1;

    GameSceneFixture() {
        auto recorder = std::make_unique<orvane::testing::RecordingSoundPlayer>();
        sounds = recorder.get();
        game->sound_player = std::move(recorder);
        scene.scene_data().player_animations = scenetypes::gamescene::player_animation_set(sheet);
        scene.scene_data().fruit_animations = scenetypes::gamescene::fruit_animation_set(sheet);
    }

    orvane::SceneComponents& components() { return scene.components(); }
    orvane::SceneControl& control() { return scene.control(); }

    Entity spawn(ObjectKind kind, double x, double y, std::vector<SpawnParam> params = {}) {
        return spawn_object(control(), kind, *game, x, y, params);
    }
    Entity spawn_flushed(ObjectKind kind, double x, double y, std::vector<SpawnParam> params = {}) {
        const Entity e = spawn(kind, x, y, std::move(params));
        scene.flush();
        return e;
    }

    // Runs one system's think, then the flush that follows it in a scene.
    void think(orvane::ThinkerSystem& system) {
        system.think(components(), control(), *game);
        scene.flush();
    }

    // A copy of the entity's component, or nothing.
    template <typename T> std::optional<T> get(Entity e) {
        auto store = components().store<T>();
        const T* c = store->lookup(e);
        return c ? std::optional<T>(*c) : std::nullopt;
    }
    template <typename T> std::size_t count() {
        return components().store_mut<T>()->element_count();
    }
    template <typename T, typename F> void change(Entity e, F f) {
        auto store = components().store_mut<T>();
        T* c = store->lookup_mut(e);
        ASSERT_NE(c, nullptr);
        f(*c);
    }

    // The game state singleton, made (as a plain value, not generated) when
    // absent.
    GameState& state() {
        auto states = components().store_mut<GameState>();
        if (!states->get_singleton_mut()) states->set_singleton(GameState{});
        return *states->get_singleton_mut();
    }
};

} // namespace zandrel::testing
