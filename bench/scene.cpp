// The scene store against plain std::vector loops over the same component
// type, measured in the same run: walking a store for writing, looking
// components up by handle, and spawning and despawning entities.

#include <orvane/generic_scene.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Components walked per iteration; the lookup tests take their counts from Arg instead.
constexpr std::size_t walk_count = 100'000;
// Entities spawned and despawned per iteration; also the divisor of the per_entity counter.
constexpr std::size_t spawn_count = 10'000;

// Sixteen bytes each; the walks add vx (1) to x.
struct Motion {
    float x = 0, y = 0, vx = 1, vy = 2;
};
struct Health {
    int points = 3;
};
struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
};

// A scene type with no thinkers or drawers, so the scene benchmark measures only spawning,
// flushing and store access.
struct Bare {
    void init(orvane::GameControl&) {}
    orvane::ThinkerList thinkers() { return {}; }
    orvane::DrawerList drawers() { return {}; }
};

// Ids 0 to n - 1, each with generation 1, the same handles the lookup benchmarks build; Motion{id}
// sets only x.
void fill(orvane::ComponentStore<Motion>& store, std::size_t n) {
    for (std::uint64_t id = 0; id < n; ++id)
        store.add({id, 1}, orvane::make_component(Motion{static_cast<float>(id)}));
}

// --- Walking every component for writing -------------------------------------

void BM_WalkVector(benchmark::State& state) {
    // Default Motions, so every step adds 1 to x.
    std::vector<Motion> motions(walk_count);
    for (auto _ : state) {
        for (Motion& m : motions)
            m.x += m.vx;
        // Forces the writes to memory, so the walk cannot be removed as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * walk_count));
}
BENCHMARK(BM_WalkVector);

void BM_WalkStoreElementsMut(benchmark::State& state) {
    orvane::ComponentStore<Motion> store;
    fill(store, walk_count);
    for (auto _ : state) {
        for (auto [owner, m] : store.elements_mut())
            m.x += m.vx;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * walk_count));
}
BENCHMARK(BM_WalkStoreElementsMut);

// --- Lookup of random live components ----------------------------------------

std::vector<std::uint64_t> shuffled_ids(std::size_t n) {
    // Every id from 0 to n - 1 appears exactly once; the fixed seed 7 gives the same order on
    // every run.
    std::vector<std::uint64_t> ids(n);
    std::iota(ids.begin(), ids.end(), std::uint64_t{0});
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(7));
    return ids;
}

void BM_LookupVectorIndex(benchmark::State& state) {
    // The count comes from Arg: 10,000 or 100,000.
    const auto lookup_count = static_cast<std::size_t>(state.range(0));
    std::vector<Motion> motions(lookup_count);
    const std::vector<std::uint64_t> ids = shuffled_ids(lookup_count);
    for (auto _ : state) {
        float sum = 0;
        // Indices are visited in shuffled order, so successive reads land at scattered addresses.
        for (std::uint64_t id : ids)
            sum += motions[id].vy;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookup_count));
}
// 100,000 is the figure that counts; 10,000 shows the same walk within cache.
BENCHMARK(BM_LookupVectorIndex)->Arg(10'000)->Arg(100'000);

// The same handles as the store gets, their ids indexing the plain vector.
void BM_LookupVectorByHandleId(benchmark::State& state) {
    const auto lookup_count = static_cast<std::size_t>(state.range(0));
    std::vector<Motion> motions(lookup_count);
    // Generation 1 matches the handles that fill gives the store, though only the id is used here.
    std::vector<orvane::Entity> handles;
    for (std::uint64_t id : shuffled_ids(lookup_count))
        handles.push_back({id, 1});
    for (auto _ : state) {
        float sum = 0;
        for (orvane::Entity handle : handles)
            sum += motions[handle.id].vy;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookup_count));
}
BENCHMARK(BM_LookupVectorByHandleId)->Arg(10'000)->Arg(100'000);

void BM_LookupStoreByHandle(benchmark::State& state) {
    const auto lookup_count = static_cast<std::size_t>(state.range(0));
    orvane::ComponentStore<Motion> store;
    fill(store, lookup_count);
    std::vector<orvane::Entity> handles;
    for (std::uint64_t id : shuffled_ids(lookup_count))
        handles.push_back({id, 1});
    for (auto _ : state) {
        float sum = 0;
        for (orvane::Entity handle : handles)
            if (const Motion* m = store.lookup(handle)) sum += m->vy;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookup_count));
}
BENCHMARK(BM_LookupStoreByHandle)->Arg(10'000)->Arg(100'000);

// --- Spawning and despawning -------------------------------------------------

void set_per_entity(benchmark::State& state) {
    // The iteration-invariant rate multiplies by iterations and the invert turns it into time per
    // entity: total time / (iterations x 10,000).
    state.counters["per_entity"] = benchmark::Counter(
        static_cast<double>(spawn_count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The plain baseline: three vectors filled and emptied.
void BM_SpawnDespawnVectors(benchmark::State& state) {
    // The vectors live outside the loop; clear keeps their capacity, so after the first iteration
    // push_back does not reallocate.
    std::vector<Motion> motions;
    std::vector<Health> healths;
    std::vector<Tint> tints;
    for (auto _ : state) {
        for (std::size_t i = 0; i < spawn_count; ++i) {
            motions.push_back(Motion{static_cast<float>(i)});
            healths.push_back(Health{});
            tints.push_back(Tint{});
        }
        benchmark::ClobberMemory();
        motions.clear();
        healths.clear();
        tints.clear();
    }
    set_per_entity(state);
}
BENCHMARK(BM_SpawnDespawnVectors);

// 10,000 entities with three components each: spawn, flush, despawn, flush,
// and the compaction the next exclusive access of each store runs.
void BM_SpawnDespawnScene(benchmark::State& state) {
    orvane::GenericScene<Bare> scene;
    std::vector<orvane::Entity> entities;
    // Reserved once, and cleared at the end of each iteration so the capacity carries over.
    entities.reserve(spawn_count);
    for (auto _ : state) {
        orvane::SceneControl& control = scene.control();
        for (std::size_t i = 0; i < spawn_count; ++i)
            entities.push_back(control.spawn()
                                   .with(Motion{static_cast<float>(i)})
                                   .with(Health{})
                                   .with(Tint{})
                                   .build());
        scene.flush();
        for (orvane::Entity e : entities)
            control.remove_entity(e);
        scene.flush();
        // The returned stores are discarded; each call is there only for the compaction it runs.
        scene.components().store_mut<Motion>();
        scene.components().store_mut<Health>();
        scene.components().store_mut<Tint>();
        entities.clear();
    }
    // After the last iteration every entity and component must be gone, otherwise the result is
    // reported as an error.
    if (scene.entity_count() != 0 || scene.component_count() != 0)
        state.SkipWithError("the scene did not empty");
    set_per_entity(state);
}
BENCHMARK(BM_SpawnDespawnScene);

} // namespace

BENCHMARK_MAIN();
