#pragma once
// The eating rules: how a fruit extends or restarts the eating chain, what it
// scores by kind, and which sounds go with it. The player system applies them
// to every fruit on the player's cell.

#include <cstdint>

#include <orvane/component_store.hpp>

#include "components.hpp"

namespace orvane {
struct GameControl;
class SceneControl;
} // namespace orvane

namespace zandrel::scenetypes::gamescene {
struct GameState;
}
namespace zandrel::objects::fruit {
struct Fruit;
}
namespace zandrel::objects::tiletoken {
struct TileToken;
}

namespace zandrel::objects::eating {

// Which eat sound goes with an eat.
enum class EatSound : std::uint8_t { Normal, OddCherry, Penalty, Bonus };

// The eating chain, kept in the game state across layouts.
struct Chain {
    std::int32_t combo = 0;
    std::uint8_t last_eaten_kind = fruit_kind::none;
};

struct EatScore {
    std::int32_t points = 0; // grape bonus included
    EatSound sound = EatSound::Normal;
    std::int32_t combo = 0;   // chain length after this eat
    bool pear_bonus = false;  // three pears ended by another kind
    bool grape_bonus = false; // a grape chain eaten as the last fruit
};

inline constexpr std::int32_t pear_bonus_points = 200;
inline constexpr std::int32_t pear_bonus_chain = 3;
inline constexpr std::int32_t banana_ripe_age = 120;
inline constexpr std::int32_t banana_overripe_age = 360;

// Scores one fruit of `kind` and `age` and moves the chain on. `fruit_count`
// is the number of fruit the round director last counted on the field.
EatScore score_eat(Chain& chain, std::uint8_t kind, std::int32_t age, std::uint64_t fruit_count);

// Gain and pitch of the combo sound at chain length c (played from c = 2 on).
struct ComboVoice {
    float gain;
    float pitch;
};
ComboVoice combo_voice(std::int32_t combo);

// a + b, held within the i32 range, and never below 0: scores do not go
// negative.
std::int32_t add_score(std::int32_t score, std::int32_t points);

// Eats every fruit whose token lies on the cell of (x, y): moves the chain on,
// scores, plays the sounds, shows the points and the bonuses, shows the burst
// for the last fruit of the field and removes the fruit.
void eat_fruit_at(double x, double y, scenetypes::gamescene::GameState& state,
                  const orvane::ComponentStore<fruit::Fruit>& fruits,
                  const orvane::ComponentStore<tiletoken::TileToken>& tokens,
                  orvane::SceneControl& control, orvane::GameControl& game);

} // namespace zandrel::objects::eating
