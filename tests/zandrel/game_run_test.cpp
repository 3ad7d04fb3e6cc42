// A whole game on a real game scene with the silent back-ends, driven by a
// scripted player that heads for the nearest fruit: it clears layout after
// layout (base layouts and variations) until the clock runs out.

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/null_sound_player.hpp>

#include "game_fixture.hpp"
#include "game_state.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "scenetypes/gamescene.hpp"

namespace zandrel {
namespace {

using objects::tiletoken::TileToken;

constexpr const char* action_names[] = {"left", "up", "right", "down"};
constexpr const char* action_keys[] = {"a", "w", "d", "s"};
constexpr int steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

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

    // The first step (a direction) of a shortest path to a fruit, through
    // open cells and the wrapping edges, from the next cell centre the player
    // reaches (so that it never turns back and forth between two cells);
    // none without a path.
    std::optional<int> heading() {
        auto& components = scene->components();
        auto players = components.store<objects::player::Player>();
        auto tokens = components.store<TileToken>();
        auto fruits = components.store<objects::fruit::Fruit>();
        auto tilemaps = components.store<objects::tilemap::Tilemap>();
        if (players->element_count() == 0 || tilemaps->element_count() == 0) return std::nullopt;
        const TileToken* me = tokens->lookup(players->elements()[0].owner);
        const objects::player::Player& player = players->elements()[0].component;
        const Grid& grid = tilemaps->elements()[0].component.grid;
        std::vector<char> goal(grid.size(), 0);
        for (auto element : fruits->elements()) {
            if (const TileToken* t = tokens->lookup(element.owner)) {
                goal[static_cast<std::size_t>(std::lround(t->tile_y)) * grid.cols() +
                     static_cast<std::size_t>(std::lround(t->tile_x))] = 1;
            }
        }
        const long cols = static_cast<long>(grid.cols()), rows = static_cast<long>(grid.rows());
        double ahead_x = me->tile_x, ahead_y = me->tile_y;
        if (player.moving) {
            switch (player.direction) {
            case 0: ahead_x = std::floor(ahead_x); break;
            case 1: ahead_y = std::floor(ahead_y); break;
            case 2: ahead_x = std::ceil(ahead_x); break;
            default: ahead_y = std::ceil(ahead_y); break;
            }
        }
        const long start = (std::lround(ahead_y) % rows) * cols + std::lround(ahead_x) % cols;
        // Turns are only taken close to a centre: keep going until then, and
        // into a fruit straight ahead.
        const double to_centre = std::abs(ahead_x - me->tile_x) + std::abs(ahead_y - me->tile_y);
        if (player.moving && (to_centre > 0.25 || goal[static_cast<std::size_t>(start)])) {
            return player.direction;
        }
        std::vector<int> first(grid.size(), -1);
        std::vector<char> seen(grid.size(), 0);
        std::deque<long> queue{start};
        seen[static_cast<std::size_t>(start)] = 1;
        while (!queue.empty()) {
            const long cell = queue.front();
            queue.pop_front();
            if (goal[static_cast<std::size_t>(cell)] && cell != start) {
                return first[static_cast<std::size_t>(cell)];
            }
            for (int d = 0; d < 4; ++d) {
                const long x = (cell % cols + steps[d][0] + cols) % cols;
                const long y = (cell / cols + steps[d][1] + rows) % rows;
                const long next = y * cols + x;
                if (seen[static_cast<std::size_t>(next)] ||
                    grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) == cell_wall)
                    continue;
                seen[static_cast<std::size_t>(next)] = 1;
                first[static_cast<std::size_t>(next)] =
                    cell == start ? d : first[static_cast<std::size_t>(cell)];
                queue.push_back(next);
            }
        }
        return std::nullopt;
    }

    void tick() {
        const std::optional<int> d = heading();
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
    for (int i = 0; i < 60000 && (!run.state() || run.state()->phase != RoundPhase::GameOver);
         ++i) {
        run.tick();
        const RoundPhase phase = run.state()->phase;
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
