#pragma once
// A fruit on the field.

#include <cstdint>

#include <orvane/systems.hpp>

#include "components.hpp"

namespace zandrel::objects::fruit {

inline constexpr std::int32_t spawn_effect_ticks = 20;
inline constexpr std::int32_t age_limit = 99999; // age grows while at most this

struct Fruit {
    std::int32_t spawn_timer = spawn_effect_ticks; // ticks of the appearing effect left
    std::int32_t age = 0;                          // ticks of play since the effect ended
    std::uint8_t kind = fruit_kind::raspberry;
};

// Plays every new fruit's appearing effect with its sound, and ages the fruit
// while the layout is played, which ripens bananas.
class FruitSystem final : public orvane::ThinkerSystem {
public:
    explicit FruitSystem(DataId spawn_sound) : spawn_sound_(spawn_sound) {}
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;

private:
    DataId spawn_sound_;
};

} // namespace zandrel::objects::fruit
