// What one logic tick of a game costs: every thinker of the game scene while
// a layout is played on a field full of fruit, with the silent back-ends.
// The tick must stay a small fraction of the 16.6 ms tick budget.

#include <benchmark/benchmark.h>

#include <memory>

#include <orvane/game_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "game_state.hpp"
#include "objects/fruit.hpp"
#include "objects/player.hpp"
#include "objects/tilemap.hpp"
#include "scenetypes/gamescene.hpp"
#include "spawn.hpp"

namespace {

using namespace zandrel;

constexpr double tick_budget_s = 1.0 / 60.0;

struct PlayingGame {
    std::unique_ptr<orvane::GameControl> game;
    std::unique_ptr<orvane::GenericScene<GameScene>> scene;
    GameState* state = nullptr;
};

// A game of world 0 run up to play, then every open cell without fruit given
// one, and the player stopped where it stands.
PlayingGame start_playing() {
    orvane::GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    PlayingGame g;
    g.game =
        std::make_unique<orvane::GameControl>(orvane::create_game_control(info, nullptr).value());
    g.game->package_sources->add_source(
        std::make_unique<orvane::datapack::FilesystemSource>(ORVANE_SOURCE_DIR "/data"));
    g.scene = std::make_unique<orvane::GenericScene<GameScene>>();
    auto& scene = *g.scene;
    scene.start(*g.game);
    for (int t = 0; t < 2000; ++t) {
        scene.think(*g.game);
        g.state = scene.components().store_mut<GameState>()->get_singleton_mut();
        if (g.state->phase == RoundPhase::Playing) break;
    }
    {
        auto players = scene.components().store_mut<objects::player::Player>();
        for (auto [owner, player] : players->elements_mut())
            player.moving = false;
    }
    const Grid taken = g.state->fruit_cells;
    const Grid grid =
        scene.components().store<objects::tilemap::Tilemap>()->elements()[0].component.grid;
    for (std::size_t y = 0; y < grid.rows(); ++y) {
        for (std::size_t x = 0; x < grid.cols(); ++x) {
            if (grid.at(x, y) == cell_wall || taken.at(x, y) > 0 || (x == 10 && y == 8)) continue;
            const SpawnParam params[] = {SpawnParam(g.state->tilemap),
                                         SpawnParam(static_cast<std::int32_t>((x + y) % 8))};
            spawn_object(scene.control(), ObjectKind::Fruit, *g.game, static_cast<double>(x),
                         static_cast<double>(y), params);
        }
    }
    scene.flush();
    return g;
}

// Baseline: one pass over the fruit store, the least a tick does with it.
void BM_WalkFruitStore(benchmark::State& bench) {
    PlayingGame g = start_playing();
    for (auto _ : bench) {
        auto fruits = g.scene->components().store_mut<objects::fruit::Fruit>();
        for (auto [owner, fruit] : fruits->elements_mut())
            benchmark::DoNotOptimize(fruit.age);
    }
}
BENCHMARK(BM_WalkFruitStore);

void BM_GameTick(benchmark::State& bench) {
    PlayingGame g = start_playing();
    for (auto _ : bench) {
        g.state->timer = 1800; // the clock never runs out
        g.scene->think(*g.game);
    }
    bench.counters["fruit"] = static_cast<double>(g.state->fruit_count);
    // Share of one tick's time: total time / (iterations x tick time).
    bench.counters["of_tick"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * tick_budget_s,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameTick);

} // namespace

BENCHMARK_MAIN();
