#pragma once
// The round director: sets a game up (world, tile map, player, world banner)
// and runs its phases: fruit appear one by one, a short pause, the clock runs
// while the player eats, a cleared field earns a time bonus and leads to the
// next layout, and the game ends when the clock runs out. "cancel" goes back
// to the title from any phase. All its state lives in the GameState.

#include <orvane/systems.hpp>

namespace zandrel::objects::round_director {

class RoundDirector final : public orvane::ThinkerSystem {
public:
    void start(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
    void think(orvane::SceneComponents& components, orvane::SceneControl& control,
               orvane::GameControl& game) override;
};

} // namespace zandrel::objects::round_director
