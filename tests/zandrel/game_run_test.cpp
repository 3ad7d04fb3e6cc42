// A whole game on a real game scene with the silent back-ends, driven by a
// scripted player that heads for the nearest fruit: it clears layout after
// layout (base layouts and variations) until the clock runs out.

#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/null_sound_player.hpp>

#include "fruit_seeker.hpp"
#include "game_fixture.hpp"
#include "game_state.hpp"
#include "scenetypes/gamescene.hpp"

namespace zandrel {
namespace {

// The direction actions follow the index order that fruit_heading returns, and each is bound to
// the key at the same position.
constexpr const char* action_names[] = {"left", "up", "right", "down"};
constexpr const char* action_keys[] = {"a", "w", "d", "s"};

// The game control and the scene live as long as the run; the world number is stored in the game's
// global data before any tick.
struct ScriptedGame {
    std::unique_ptr<orvane::GameControl> game = testing::make_game();
    std::unique_ptr<orvane::GenericScene<GameScene>> scene =
        std::make_unique<orvane::GenericScene<GameScene>>();
    std::uint64_t ticks = 0;

    explicit ScriptedGame(std::int32_t world) {
        game->sound_player = std::make_unique<orvane::NullSoundPlayer>();
        game->global_data<std::int32_t>() = world;
        for (int d = 0; d < 4; ++d)
            game->input.add_binding(action_names[d], action_keys[d]);
    }

    const GameState* state() { return scene->components().store<GameState>()->get_singleton(); }

    // Holds only the key for the heading toward the nearest fruit, or no key when there is no
    // heading, then updates the actions so the scene's think sees them.
    void tick() {
        const std::optional<int> d = testing::fruit_heading(scene->components());
        for (int i = 0; i < 4; ++i)
            game->input.set_source_held(action_keys[i], d && *d == i);
        game->input.update_actions();
        scene->think(*game);
        ++ticks;
    }
};

TEST(GameRun, AScriptedPlayerClearsLayoutsUntilTheGameIsOver) {
    ScriptedGame run(0);
    int cleared = 0;
    RoundPhase last = RoundPhase::RoundCleared;
    // The loop stops at GameOver or after 60000 ticks; state() may be null before the first tick,
    // so the condition checks it first.
    for (int i = 0; i < 60000 && (!run.state() || run.state()->phase != RoundPhase::GameOver);
         ++i) {
        run.tick();
        const RoundPhase phase = run.state()->phase;
        // A layout counts as cleared only on a step from Playing to RoundCleared; last starts at
        // RoundCleared so that the opening phase is not counted.
        if (last == RoundPhase::Playing && phase == RoundPhase::RoundCleared) ++cleared;
        last = phase;
    }
    ASSERT_EQ(run.state()->phase, RoundPhase::GameOver);
    EXPECT_EQ(run.state()->timer, 0);
    EXPECT_GT(cleared, 3);
    EXPECT_GT(run.state()->score, 0);
    EXPECT_GT(run.state()->layouts_generated, cleared);
}

} // namespace
} // namespace zandrel
