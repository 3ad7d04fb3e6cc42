// What making a layout costs: the generator runs between rounds inside one
// logic tick, so it must stay a small fraction of the 16.6 ms tick budget.
// Baseline: copying the field grid once, the cheapest step it takes; the
// tick budget is the other yardstick.

#include <benchmark/benchmark.h>

#include "game_state.hpp"
#include "util/layout_generator.hpp"

namespace {

using zandrel::GameState;
using zandrel::Grid;

GameState world(std::int32_t number) {
    return GameState::generate(number, [](std::string_view) { return zandrel::DataId{1}; });
}

void BM_CopyFieldGrid(benchmark::State& bench) {
    const Grid from = Grid::field();
    Grid to = Grid::field();
    for (auto _ : bench) {
        to = from;
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFieldGrid);

void BM_GenerateWorld(benchmark::State& bench) {
    std::int32_t number = 0;
    for (auto _ : bench) {
        GameState state = world(number++ & 0xFF);
        benchmark::DoNotOptimize(state.fruit_bag.data());
    }
}
BENCHMARK(BM_GenerateWorld);

// One layout after another, as a game cycles through base layouts and
// variations.
void BM_MakeNextLayout(benchmark::State& bench) {
    GameState state = world(0);
    Grid grid = Grid::field(), corners = Grid::field();
    for (auto _ : bench) {
        state.spawn_queue.clear();
        zandrel::make_next_layout(state, grid, corners);
        benchmark::DoNotOptimize(corners.data());
    }
}
BENCHMARK(BM_MakeNextLayout);

} // namespace

BENCHMARK_MAIN();
