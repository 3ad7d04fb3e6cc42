/*
 * Drives a round through its phases, all held in the GameState singleton. start creates that
 * singleton when it is missing, along with the tile map, the player and the world banner. Each
 * think handles the current phase and then adds one to phase_counter. Fruit spawns from the queue
 * and a short wait leads to play. Play counts the timer down until the field is cleared or time
 * runs out, and a cleared field leads to the next layout after a pause. Cancel in any phase
 * returns to the title scene.
 */
#include "objects/round_director.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane_core/panic.hpp>

#include "game_state.hpp"
#include "objects/fruit.hpp"
#include "objects/tilemap.hpp"
#include "scenetypes/titlescene.hpp"
#include "spawn.hpp"
#include "util/layout_generator.hpp"

namespace zandrel::objects::round_director {

namespace {

// Ticks the phases wait, counted by phase_counter.
constexpr std::int32_t get_ready_ticks = 21;
constexpr std::int32_t cleared_ticks_before_variation = 60; // varied when above
constexpr std::int32_t cleared_ticks_before_base = 31;
constexpr std::int32_t await_base_ticks = 61;
constexpr std::int32_t new_base_ticks = 61;
constexpr std::int32_t continue_banner_interval = 120;
// The clock counts the last ten seconds aloud.
constexpr std::int32_t countdown_ticks = 600;
constexpr std::int32_t ticks_per_second = 60;
constexpr std::int32_t max_time_bonus = 900;
// Points of a layout that earn no time: 10 per layout generated so far.
constexpr std::int32_t bonus_threshold_per_layout = 10;

void play(orvane::GameControl& game, DataId sound) {
    if (game.sound_player) game.sound_player->play_sound(sound);
}

// Makes the next layout on the scene's first tile map; without one the
// phase waits.
void next_layout(GameState& state, orvane::SceneComponents& components,
                 orvane::SceneControl& control) {
    auto tilemaps = components.store_mut<tilemap::Tilemap>();
    // With no tile map nothing is generated and the phase is unchanged, so the caller's phase
    // tries again on its next tick.
    if (tilemaps->element_count() == 0) return;
    generate_layout(state, tilemaps->elements_mut()[0].component, components, control);
}

void spawn_next_fruit(GameState& state, orvane::SceneControl& control, orvane::GameControl& game) {
    // Taken from the back, so the queue is spawned last entry first.
    const QueuedFruit item = state.spawn_queue.back();
    state.spawn_queue.pop_back();
    const SpawnParam params[] = {SpawnParam(state.tilemap), SpawnParam(item.kind_plus_one - 1)};
    spawn_object(control, ObjectKind::Fruit, game, static_cast<double>(item.x),
                 static_cast<double>(item.y), params);
}

void set_phase(GameState& state, RoundPhase phase) {
    state.phase = phase;
    // think adds one right after this, so the first tick handled in the new phase sees a counter
    // of 1.
    state.phase_counter = 0;
}

// The field is cleared: the points of this layout beyond the threshold come
// back as time, up to 15 seconds.
void clear_round(GameState& state, orvane::SceneControl& control, orvane::GameControl& game) {
    set_phase(state, RoundPhase::RoundCleared);
    play(game, state.new_layout_sound);
    // Take 3 layouts generated and 100 points this layout: 70 points become 70 ticks, shown as
    // about 1.17 seconds. Above 900 the bonus is capped at 15 seconds.
    const std::int32_t points =
        state.round_score - bonus_threshold_per_layout * state.layouts_generated;
    const std::int32_t bonus = std::clamp(points, 0, max_time_bonus);
    state.timer += bonus;
    // No banner appears when the layout scored at or below the threshold.
    if (points > 0) {
        const SpawnParam params[] = {SpawnParam(static_cast<double>(bonus) / ticks_per_second)};
        spawn_object(control, ObjectKind::TimeBonusBanner, game, 0.0, 0.0, params);
    }
    state.round_score = 0;
}

void play_round(GameState& state, orvane::SceneComponents& components,
                orvane::SceneControl& control, orvane::GameControl& game) {
    // Fruit eaten this tick still count until a later system compacts the
    // store, so a clear shows one tick after the last fruit goes.
    state.fruit_count = components.store<fruit::Fruit>()->element_count();
    state.timer -= 1;
    // A clear is tested before the timeout, so clearing the field on the last tick still counts.
    if (state.fruit_count == 0) {
        clear_round(state, control, game);
    } else if (state.timer < 1) {
        set_phase(state, RoundPhase::GameOver);
    } else if (state.timer <= countdown_ticks && state.timer % ticks_per_second == 0) {
        const bool odd_second = (state.timer / ticks_per_second) % 2 == 1;
        play(game, odd_second ? state.tock_sound : state.tick_sound);
    }
}

} // namespace

void RoundDirector::start(orvane::SceneComponents& components, orvane::SceneControl& control,
                          orvane::GameControl& game) {
    const std::int32_t world = game.global_data<std::int32_t>();
    auto states = components.store_mut<GameState>();
    // An existing state is kept; only a missing one is generated.
    if (states->get_singleton_mut() == nullptr) {
        states->set_singleton(GameState::generate(world, game));
    }
    GameState& state = *states->get_singleton_mut();

    // The tile map's entity is kept in the state, so the player and every fruit are tied to it.
    state.tilemap = spawn_object(control, ObjectKind::Tilemap, game, 0.0, 0.0);
    const SpawnParam player_params[] = {SpawnParam(state.tilemap)};
    spawn_object(control, ObjectKind::Player, game, static_cast<double>(start_cell_x),
                 static_cast<double>(start_cell_y), player_params);
    const SpawnParam banner_params[] = {SpawnParam(world)};
    spawn_object(control, ObjectKind::WorldBanner, game, 0.0, 0.0, banner_params);
}

void RoundDirector::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                          orvane::GameControl& game) {
    auto states = components.store_mut<GameState>();
    GameState* found = states->get_singleton_mut();
    if (found == nullptr) ORVANE_PANIC("GameState not created!");
    GameState& state = *found;

    switch (state.phase) {
    case RoundPhase::SpawningFruit:
        // One fruit every second tick; the phase ends on the tick the queue
        // is found empty.
        if (state.spawn_queue.empty()) {
            set_phase(state, RoundPhase::GetReady);
        } else if (state.phase_counter % 2 == 0) {
            spawn_next_fruit(state, control, game);
        }
        break;
    case RoundPhase::GetReady:
        // The phase is entered with counter 0, so play starts on the 21st think of this phase.
        if (state.phase_counter >= get_ready_ticks) set_phase(state, RoundPhase::Playing);
        break;
    case RoundPhase::Playing: play_round(state, components, control, game); break;
    case RoundPhase::RoundCleared:
        // With variation rounds left, next_layout is called on every think once the counter passes
        // 60, for as long as the phase stays RoundCleared. Otherwise the base path waits 31 ticks,
        // then 61 more.
        if (state.variation_rounds_left != 0) {
            if (state.phase_counter > cleared_ticks_before_variation) {
                next_layout(state, components, control);
            }
        } else if (state.phase_counter >= cleared_ticks_before_base) {
            set_phase(state, RoundPhase::AwaitBaseLayout);
        }
        break;
    case RoundPhase::AwaitBaseLayout:
        if (state.phase_counter >= await_base_ticks) next_layout(state, components, control);
        break;
    case RoundPhase::NewBaseLayout:
        // Counter 1 is the first think after the phase was set with a zeroed counter, so the sound
        // plays once.
        if (state.phase_counter == 1) play(game, state.new_base_layout_sound);
        if (state.phase_counter >= new_base_ticks) set_phase(state, RoundPhase::SpawningFruit);
        break;
    case RoundPhase::GameOver:
        if (state.phase_counter == 1) play(game, state.end_sound);
        // A continue banner appears every 120 ticks, at counters 120, 240 and on.
        if (state.phase_counter % continue_banner_interval == 0) {
            spawn_object(control, ObjectKind::ContinueBanner, game, 0.0, 0.0);
        }
        break;
    }
    state.phase_counter += 1;
    // The state store handle is given back before the input check and any scene change.
    states.release();

    if (game.input.action_pressed("cancel")) {
        game.goto_new_scene(std::make_unique<orvane::GenericScene<TitleScene>>());
    }
}

} // namespace zandrel::objects::round_director
