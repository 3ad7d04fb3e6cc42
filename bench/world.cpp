// What making a layout costs: the generator runs between rounds inside one
// logic tick, so it must stay a small fraction of the 16.6 ms tick budget.
// Baseline: copying the field grid once, the cheapest step it takes.

#include <benchmark/benchmark.h>

#include "game_state.hpp"
#include "util/layout_generator.hpp"

namespace {

using zandrel::GameState;
using zandrel::Grid;

constexpr double tick_budget_s = 1.0 / 60.0;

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
// variations, over several worlds.
void BM_MakeNextLayout(benchmark::State& bench) {
    std::int32_t number = 0;
    GameState state = world(number);
    Grid grid = Grid::field(), corners = Grid::field();
    std::int64_t layouts = 0;
    for (auto _ : bench) {
        if (++layouts % 64 == 0) {
            bench.PauseTiming();
            state = world(++number & 0xFF);
            grid = Grid::field();
            bench.ResumeTiming();
        }
        state.spawn_queue.clear();
        zandrel::make_next_layout(state, grid, corners);
        benchmark::DoNotOptimize(corners.data());
    }
    // Share of one tick's time: total time / (iterations x tick time).
    bench.counters["of_tick"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * tick_budget_s,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MakeNextLayout);

} // namespace

BENCHMARK_MAIN();
