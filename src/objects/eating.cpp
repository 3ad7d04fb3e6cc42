/*
 * Scores a fruit being eaten and applies the result to the game. score_eat updates the chain of
 * matching kinds and computes points, bonuses and the sound category from the fruit's kind, age
 * and the remaining fruit count. eat_fruit_at finds every fruit whose tile matches a position,
 * scores it, writes the chain back to GameState, spawns banners, the point marker and, for the
 * last fruit, a burst, then adds the points and removes the fruit. It reads state.fruit_count but
 * does not change it.
 */
#include "objects/eating.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <orvane/game_control.hpp>
#include <orvane/scene_control.hpp>
#include <orvane/sound_player.hpp>

#include "components.hpp"
#include "game_state.hpp"
#include "objects/fruit.hpp"
#include "objects/tiletoken.hpp"
#include "spawn.hpp"

namespace zandrel::objects::eating {

namespace {

// Products and powers of a chain length, held within the i32 range.
std::int32_t clamp_i32(double v) {
    // Both limits are exactly representable as doubles, so the clamp bounds are exact.
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// Raspberry and blueberry chain with each other. A chain is never continued from none.
bool chains_with(std::uint8_t kind, std::uint8_t last) {
    if (last != fruit_kind::none && kind == last) return true;
    return (kind == fruit_kind::raspberry && last == fruit_kind::blueberry) ||
           (kind == fruit_kind::blueberry && last == fruit_kind::raspberry);
}

} // namespace

EatScore score_eat(Chain& chain, std::uint8_t kind, std::int32_t age, std::uint64_t fruit_count) {
    EatScore eat;
    std::int32_t bonus = 0;
    // A continuing chain only raises combo, saturating at the i32 maximum. last_eaten_kind stays
    // put, so raspberry, blueberry, raspberry is one chain kept as raspberry.
    if (chains_with(kind, chain.last_eaten_kind)) {
        // The kind that started the chain stays its kind.
        chain.combo =
            chain.combo == std::numeric_limits<std::int32_t>::max() ? chain.combo : chain.combo + 1;
    } else {
        // Breaking a pear chain of exactly pear_bonus_chain earns the bonus, and those points are
        // added to the fruit that broke it.
        if (chain.last_eaten_kind == fruit_kind::pear && chain.combo == pear_bonus_chain) {
            eat.pear_bonus = true;
            bonus = pear_bonus_points;
        }
        chain.combo = 1;
        chain.last_eaten_kind = kind;
    }
    const std::int32_t c = chain.combo;
    const double cd = c;
    eat.combo = c;
    eat.sound = eat.pear_bonus ? EatSound::Bonus : EatSound::Normal;

    double v = 0.0;
    switch (kind) {
    case fruit_kind::raspberry: v = bonus + 5.0 * cd; break;
    case fruit_kind::cherry:
        if (eat.pear_bonus) {
            v = bonus + 20.0 * cd;
        } else if (c % 2 == 0) {
            v = 20.0 * cd;
        } else {
            v = 0.0;
            eat.sound = EatSound::OddCherry;
        }
        break;
    case fruit_kind::lemon: {
        static constexpr double small_chain[4] = {25, 50, 100, 200};
        // The first four lemons of a chain give 25, 50, 100 and 200. The fifth gives 40 − 50 = −10
        // with the penalty sound, and add_score keeps totals from going below 0.
        if (c >= 1 && c <= 4) {
            v = bonus + small_chain[c - 1];
        } else {
            v = bonus + 40.0 - 10.0 * cd;
            eat.sound = EatSound::Penalty;
        }
        break;
    }
    case fruit_kind::banana:
        // Only a banana aged in the ripe window scores 15 × combo; otherwise only the bonus
        // counts.
        if (age >= banana_ripe_age && age < banana_overripe_age) {
            v = bonus + 15.0 * cd;
        } else {
            v = bonus;
            eat.sound = EatSound::Penalty;
        }
        break;
    case fruit_kind::pear: v = bonus + 5.0 * cd; break;
    case fruit_kind::apple: v = bonus + 10.0 * cd; break;
    // The third blueberry in a chain gives 2 × ceil(3^1.6) = 2 × ceil(5.80) = 12.
    case fruit_kind::blueberry: v = bonus + 2.0 * std::ceil(std::pow(cd, 1.6)); break;
    case fruit_kind::grapes: v = bonus + 10.0 * cd; break;
    default: v = bonus; break;
    }
    std::int32_t points = clamp_i32(v);

    // The grape bonus needs a chain of at least two and the eaten grape being the layout's last
    // fruit. Two grapes give 20, then 20 + ceil(20^0.6 / 10) × 10 + 200 = 20 + 10 + 200 = 230.
    if (kind == fruit_kind::grapes && c >= 2 && fruit_count == 1) {
        eat.grape_bonus = true;
        const double p = points;
        points = clamp_i32(p + std::ceil(std::pow(p, 0.6) / 10.0) * 10.0 + 200.0);
    }
    eat.points = points;
    return eat;
}

ComboVoice combo_voice(std::int32_t combo) {
    // Gain is 0 at combo 2, rises by 0.05 per link and reaches its 0.7 cap at combo 16. Pitch
    // stops rising at combo 27, at about 2.502.
    const float gain = std::min(static_cast<float>(combo - 2) * 0.05f, 0.7f);
    const float pitch = static_cast<float>(std::min(combo, 27) - 1) * 0.05777895f + 1.0f;
    return {gain, pitch};
}

std::int32_t add_score(std::int32_t score, std::int32_t points) {
    // The sum is taken in 64 bits so it cannot overflow before being clamped between 0 and the i32
    // maximum.
    const std::int64_t sum = static_cast<std::int64_t>(score) + points;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
}

namespace {

// The cell of a position, with negative coordinates on 0.
std::uint64_t cell_of(double v) {
    // Positions round to the nearest cell, and anything at or below zero maps to cell 0.
    const double r = std::round(v);
    return r <= 0.0 ? 0 : static_cast<std::uint64_t>(r);
}

void play_eat_sounds(const EatScore& eat, GameState& state, orvane::GameControl& game) {
    orvane::SoundPlayer& sound = *game.sound_player;
    // A penalty plays only its own sound, with no combo voice.
    if (eat.sound == EatSound::Penalty) {
        sound.play_sound(state.eat_penalty_sound);
        return;
    }
    if (eat.combo >= 2) {
        const ComboVoice v = combo_voice(eat.combo);
        orvane::SoundProperties voice;
        voice.gain = v.gain;
        voice.pitch = v.pitch;
        sound.play_sound_with(state.combo_sound, voice);
    }
    switch (eat.sound) {
    case EatSound::Normal: {
        const DataId variants[3] = {state.eat_1_sound, state.eat_2_sound, state.eat_3_sound};
        // A normal eat draws from fx_rng to pick one of three variants.
        sound.play_sound(variants[state.fx_rng.int32(0, 3)]);
        break;
    }
    case EatSound::OddCherry: sound.play_sound(state.eat_odd_cherry_sound); break;
    case EatSound::Bonus: sound.play_sound(state.eat_bonus_sound); break;
    case EatSound::Penalty: break;
    }
}

} // namespace

void eat_fruit_at(double x, double y, GameState& state,
                  const orvane::ComponentStore<fruit::Fruit>& fruits,
                  const orvane::ComponentStore<tiletoken::TileToken>& tokens,
                  orvane::SceneControl& control, orvane::GameControl& game) {
    const std::uint64_t cx = cell_of(x);
    const std::uint64_t cy = cell_of(y);
    // The loop does not stop at the first match, so every fruit on the cell is scored in turn. A
    // fruit without a tile token is skipped.
    for (const auto [owner, fruit] : fruits.elements()) {
        const tiletoken::TileToken* token = tokens.lookup(owner);
        if (!token || cell_of(token->tile_x) != cx || cell_of(token->tile_y) != cy) continue;

        // The chain is copied out and written back, so score_eat works on GameState's combo and
        // last kind.
        Chain chain{state.combo, state.last_eaten_kind};
        const EatScore eat = score_eat(chain, fruit.kind, fruit.age, state.fruit_count);
        state.combo = chain.combo;
        state.last_eaten_kind = chain.last_eaten_kind;
        if (eat.pear_bonus) spawn_object(control, ObjectKind::PearBonusBanner, game, 0.0, 0.0);
        if (eat.grape_bonus) {
            game.sound_player->play_sound(state.grape_bonus_sound);
            spawn_object(control, ObjectKind::GrapeBonusBanner, game, 0.0, 0.0);
        }
        play_eat_sounds(eat, state, game);

        // The marker's parameters are the tilemap entity first, then the points.
        const SpawnParam marker[] = {SpawnParam(state.tilemap), SpawnParam(eat.points)};
        spawn_object(control, ObjectKind::PointMarker, game, token->tile_x, token->tile_y, marker);
        // A fruit count of 1 means this fruit is the last one of the layout.
        if (state.fruit_count == 1) {
            const SpawnParam burst[] = {SpawnParam(state.tilemap)};
            spawn_object(control, ObjectKind::Burst, game, token->tile_x, token->tile_y, burst);
        }
        state.score = add_score(state.score, eat.points);
        state.round_score = add_score(state.round_score, eat.points);
        control.remove_entity(owner);
    }
}

} // namespace zandrel::objects::eating
