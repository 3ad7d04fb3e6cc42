/*
 * Runs each fruit through two stages per tick. First comes its appearing effect, which counts
 * spawn_timer down while shrinking and unturning the actor. Then, only in the Playing phase, comes
 * aging, which ripens bananas. The GameState singleton supplies the phase and the random pitch of
 * the spawn sound.
 */
#include "objects/fruit.hpp"

#include <orvane/game_control.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/sound_player.hpp>
#include <orvane_core/panic.hpp>

#include "game_state.hpp"
#include "objects/eating.hpp"

namespace zandrel::objects::fruit {

void FruitSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                        orvane::GameControl& game) {
    auto fruits = components.store_mut<Fruit>();
    auto actors = components.store_mut<components::Actor>();
    auto states = components.store_mut<GameState>();
    GameState* state = states->get_singleton_mut();
    if (!state) ORVANE_PANIC("GameState not created!");

    for (auto [owner, fruit] : fruits->elements_mut()) {
        // The timer holds its starting value only on the fruit's first tick, because it is
        // decremented just below, so the sound plays once.
        if (fruit.spawn_timer == spawn_effect_ticks) {
            orvane::SoundProperties voice;
            voice.gain = 0.5f;
            voice.pitch = state->fx_rng.float32(0.7f, 1.0f);
            game.sound_player->play_sound_with(spawn_sound_, voice);
        }
        if (fruit.spawn_timer > 0) {
            // A shrinking, unwinding pop: large and turned at first.
            fruit.spawn_timer -= 1;
            if (components::Actor* actor = actors->lookup_mut(owner)) {
                // The timer is read after the decrement. At 19 the scale is 6.7 and the angle 1.9;
                // at 0 they are 1 and 0, the resting pose.
                const float t = static_cast<float>(fruit.spawn_timer);
                actor->scale_x = actor->scale_y = t * 0.3f + 1.0f;
                actor->angle_offset = t * 0.1f;
            }
            // Skipping the rest means a fruit does not age while its effect runs.
            continue;
        }
        if (state->phase != RoundPhase::Playing) continue;
        // Age stops at age_limit + 1, so it cannot keep growing.
        if (fruit.age <= age_limit) fruit.age += 1;
        components::Actor* actor = actors->lookup_mut(owner);
        if (actor && fruit.kind == fruit_kind::banana) {
            // Testing for equality sets each animation once, on the tick the age reaches 120 or
            // 360.
            if (fruit.age == eating::banana_overripe_age)
                actor->set_animation("overripe");
            else if (fruit.age == eating::banana_ripe_age)
                actor->set_animation("banana");
        }
    }
}

} // namespace zandrel::objects::fruit
