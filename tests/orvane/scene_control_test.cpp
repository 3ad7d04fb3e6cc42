/*
 * Tests how a GenericScene applies queued changes: control() hands out spawn builders and takes
 * despawns, and nothing reaches the entity table or the component stores until flush(). Entity
 * handles pair an id with a generation. Freed ids return first in first out with the next
 * generation, while handles of dropped builders return at once with their generation unchanged.
 * The tests also cover components given twice or under the wrong type, despawns naming dead
 * entities, generation overflow and the fatal checks on flush invariants, with log lines captured
 * from SetUp on.
 */
#include <orvane/generic_scene.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture_logger.hpp"

namespace scene_control_test {

using orvane::Entity;
using orvane::GenericScene;
using orvane::type_id;
using test_support::LogLine;
using Level = orvane::log::Level;

struct Position {
    int x = 0;
};
struct Velocity {
    int x = 0;
};
struct Health {
    int points = 0;
};

// A scene type without systems: the tests drive spawn, despawn and flush.
struct Bare {
    // The scene type has no thinkers or drawers, so only the tests' own calls change the scene.
    void init(orvane::GameControl&) {}
    orvane::ThinkerList thinkers() { return {}; }
    orvane::DrawerList drawers() { return {}; }
};

class SceneControlTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::start_log_capture(); }

    Entity spawn_with_position(int x) { return scene.control().spawn().with(Position{x}).build(); }
    // A handle counts as alive only if its id is inside the table, the slot is filled and the
    // stored generation equals the handle's; a stale handle of a reused id fails the last check.
    bool alive(Entity e) {
        const auto& table = scene.entity_table();
        return e.id < table.size() && table[e.id] && table[e.id]->generation == e.generation;
    }
    // Takes shared access, which leaves removed entries uncompacted in the store.
    const Position* position(Entity e) { return scene.components().store<Position>()->lookup(e); }

    GenericScene<Bare> scene;
};

TEST_F(SceneControlTest, EntitiesExistOnlyAfterTheFlush) {
    const Entity first = spawn_with_position(1);
    const Entity second = spawn_with_position(2);
    // Handles are given out at build time, counting ids from 0 and generations from 1, though the
    // entities do not exist yet.
    EXPECT_EQ(first, (Entity{0, 1}));
    EXPECT_EQ(second, (Entity{1, 1}));
    EXPECT_TRUE(scene.control().pending());
    EXPECT_FALSE(alive(first));
    EXPECT_EQ(scene.entity_count(), 0u);

    scene.flush();
    EXPECT_FALSE(scene.control().pending());
    EXPECT_TRUE(alive(first));
    EXPECT_TRUE(alive(second));
    EXPECT_EQ(position(second)->x, 2);
    EXPECT_EQ(scene.entity_count(), 2u);
    // The component count sums over all stores; each entity here has one Position.
    EXPECT_EQ(scene.component_count(), 2u);

    // A flush with nothing queued changes nothing.
    scene.flush();
    EXPECT_EQ(scene.entity_count(), 2u);
    EXPECT_EQ(scene.components().store<Position>()->element_count(), 2u);
}

TEST_F(SceneControlTest, FreedIdsComeBackFirstInFirstOutWithNextGeneration) {
    std::vector<Entity> entities;
    for (int i = 0; i < 5; ++i)
        entities.push_back(spawn_with_position(i));
    scene.flush();
    // Ids 3 and 1 are freed in that order, so the next spawns get 3 and then 1, each with
    // generation 2, before the fresh id 5.
    scene.control().remove_entity(entities[3]);
    scene.control().remove_entity(entities[1]);
    scene.flush();
    EXPECT_FALSE(alive(entities[3]));
    EXPECT_EQ(position(entities[3]), nullptr);
    EXPECT_EQ(scene.entity_count(), 3u);
    EXPECT_EQ(scene.component_count(), 3u);

    EXPECT_EQ(spawn_with_position(30), (Entity{3, 2}));
    EXPECT_EQ(spawn_with_position(10), (Entity{1, 2}));
    EXPECT_EQ(spawn_with_position(50), (Entity{5, 1}));
    scene.flush();
    EXPECT_EQ(position({3, 2})->x, 30);
    EXPECT_EQ(position({3, 1}), nullptr) << "a handle of the earlier life finds nothing";
    EXPECT_EQ(scene.entity_count(), 6u);
}

TEST_F(SceneControlTest, DespawnsThatNameNoLiveEntityAreDropped) {
    const Entity e = spawn_with_position(1);
    scene.flush();
    scene.control().remove_entity(e);
    // The second despawn finds the entity already gone and is dropped.
    scene.control().remove_entity(e);        // queued twice: applied once
    scene.control().remove_entity({7, 1});   // never handed out
    // A default handle has generation 0, which does not match the generation 1 stored for id 0.
    scene.control().remove_entity(Entity{}); // id 0, generation 0
    scene.flush();
    EXPECT_EQ(scene.entity_count(), 0u);
    EXPECT_EQ(scene.component_count(), 0u);

    const Entity reused = spawn_with_position(2);
    ASSERT_EQ(reused, (Entity{0, 2}));
    scene.flush();
    // Id 0 now holds generation 2, so this generation 1 handle names nothing and the reused entity
    // survives.
    scene.control().remove_entity(e); // the older generation of the reused id
    scene.flush();
    EXPECT_TRUE(alive(reused));
    EXPECT_EQ(position(reused)->x, 2);
    EXPECT_EQ(scene.entity_count(), 1u);
    // Only the second life's id went back: the next spawn gets a fresh id.
    EXPECT_EQ(spawn_with_position(3), (Entity{1, 1}));
    // Dropped despawns log nothing.
    EXPECT_TRUE(test_support::log_lines().empty());
}

TEST_F(SceneControlTest, SpawnAndDespawnBetweenTwoFlushes) {
    // Spawned and despawned in one batch, the entity is never counted. Id 0 still goes to the free
    // list, as the last spawn shows by getting generation 2.
    const Entity e = scene.control().spawn().with(Position{1}).with(Health{2}).build();
    scene.control().remove_entity(e);
    scene.flush();
    EXPECT_EQ(scene.entity_count(), 0u);
    EXPECT_EQ(scene.component_count(), 0u);
    EXPECT_FALSE(alive(e));
    // The removed component waits in its store until exclusive access compacts it.
    EXPECT_EQ(scene.components().store<Position>()->element_count(), 1u);
    EXPECT_EQ(scene.components().store<Position>()->lookup(e), nullptr);
    EXPECT_EQ(scene.components().store_mut<Position>()->element_count(), 0u);
    EXPECT_EQ(scene.components().store<Position>()->element_count(), 0u);
    EXPECT_EQ(spawn_with_position(3), (Entity{0, 2}));
}

TEST_F(SceneControlTest, ComponentsGoToStoresLastGivenFirst) {
    const Entity e =
        scene.control().spawn().with(Position{1}).with(Velocity{2}).with(Health{3}).build();
    scene.flush();
    const auto& slots = scene.components().registered_types();
    ASSERT_EQ(slots.size(), 3u);
    // Components are applied last given first, so Health is the first to register a slot and
    // Position the last.
    EXPECT_EQ(slots[0], type_id<Health>());
    EXPECT_EQ(slots[1], type_id<Velocity>());
    EXPECT_EQ(slots[2], type_id<Position>());
    const orvane::BitArraySet& mask = scene.entity_table()[e.id]->component_mask;
    // Each of the three slots sets its bit, 0 to 2, in the entity's mask.
    EXPECT_EQ(mask.words()[0], 0b111u);
    EXPECT_EQ(scene.component_count(), 3u);
}

TEST_F(SceneControlTest, SecondComponentOfOneTypeIsRefusedAndTheLastGivenKept) {
    // Position{2}, given last, is applied first; Position{1} then finds the entry taken and is
    // refused with an error log.
    const Entity e = scene.control().spawn().with(Position{1}).with(Position{2}).build();
    scene.flush();
    EXPECT_EQ(position(e)->x, 2);
    EXPECT_EQ(scene.component_count(), 1u);
    EXPECT_EQ(scene.components().store<Position>()->element_count(), 1u);
    const std::string refused =
        "Component " + std::string(orvane::type_name<Position>()) + " already exists at ID 0";
    EXPECT_EQ(test_support::log_lines(),
              (std::vector<LogLine>{{Level::Error, "orvane::scene", refused}}));
    // The despawn still finds the component through the mask and counts its removal.
    scene.control().remove_entity(e);
    scene.flush();
    EXPECT_EQ(scene.component_count(), 0u);
}

TEST_F(SceneControlTest, RefusedComponentStillSetsTheMaskBit) {
    const Entity e = spawn_with_position(1);
    scene.flush();
    // The store already holds a Position for e: refused, but the mask bit is set.
    scene.components().register_type<Velocity>();
    // A Health value goes in under Velocity's type id, so the store's downcast fails and is
    // logged. The entity's mask bit for Velocity's slot is set anyway: that is bit 1, since
    // Position holds slot 0.
    scene.add_component(e, orvane::make_component(Health{1}), type_id<Velocity>());
    EXPECT_EQ(scene.component_count(), 1u);
    EXPECT_TRUE(scene.entity_table()[0]->component_mask.contains(1));
    ASSERT_EQ(test_support::log_lines().size(), 1u);
    EXPECT_EQ(test_support::log_lines()[0].message,
              "Bad component downcast to " + std::string(orvane::type_name<Velocity>()));
}

TEST_F(SceneControlTest, ComponentsForMissingEntitiesAreDestroyedSilently) {
    const Entity e = spawn_with_position(1);
    scene.flush();
    // Id 4 is outside the table, and generation 9 does not match id 0's generation 1, so both
    // components are discarded without a log line.
    scene.add_component({4, 1}, orvane::make_component(Position{}), type_id<Position>());
    scene.add_component({0, 9}, orvane::make_component(Position{}), type_id<Position>());
    EXPECT_EQ(scene.component_count(), 1u);
    EXPECT_EQ(scene.components().store<Position>()->element_count(), 1u);
    EXPECT_TRUE(alive(e));
    EXPECT_TRUE(test_support::log_lines().empty());
}

TEST_F(SceneControlTest, GenerationOverflowStartsTheIdAgainAtOne) {
    constexpr std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
    // insert_entity places an entity directly, bypassing the queue; its id may not exceed the
    // table size.
    scene.insert_entity({0, last});
    scene.control().remove_entity({0, last});
    // Incrementing the generation would wrap to 0, so the flush warns and the id comes back with
    // generation 1.
    scene.flush();
    EXPECT_EQ(test_support::log_lines(),
              (std::vector<LogLine>{
                  {Level::Warn, "orvane::scene", "Generation overflow for entity ID 0!"}}));
    EXPECT_EQ(scene.control().spawn().build(), (Entity{0, 1}));
}

TEST_F(SceneControlTest, BuilderDroppedWithoutBuildGivesItsHandleBack) {
    spawn_with_position(0);
    {
        auto abandoned = scene.control().spawn();
        // The builder goes out of scope without build(), so its handle {1, 1} is returned and
        // handed to the next spawn.
        abandoned.with(Position{1});
    }
    EXPECT_EQ(spawn_with_position(2), (Entity{1, 1}));
    scene.flush(); // the table has no gap at id 1
    EXPECT_EQ(scene.entity_count(), 2u);
    EXPECT_EQ(position({1, 1})->x, 2);

    scene.control().remove_entity({0, 1});
    scene.flush();
    {
        auto first = scene.control().spawn();
        auto moved = std::move(first); // only the builder moved to gives the handle back
        EXPECT_EQ(moved.entity(), (Entity{0, 2}));
    }
    // The handle {0, 2} came back once, so the spawn after it takes the fresh id 2.
    EXPECT_EQ(spawn_with_position(3), (Entity{0, 2}));
    EXPECT_EQ(spawn_with_position(4), (Entity{2, 1}));
}

// Two builders alive at once: a taken first, b second. In any order of
// building and dropping, with or without a flush between, every flush works,
// the built entities are there with their components, and the dropped handles
// are the next spawns' handles (the last dropped first) before a fresh id.
TEST_F(SceneControlTest, TwoBuildersWorkInAnyOrderOfBuildingAndDropping) {
    enum Step { build_a, build_b, drop_a, drop_b, flush };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Entity> next;
    };
    const Case cases[] = {
        {"a built, then b", {build_a, build_b}, {{2, 1}}},
        {"b built, then a", {build_b, build_a}, {{2, 1}}},
        {"b built, then a dropped", {build_b, drop_a}, {{0, 1}, {2, 1}}},
        {"a dropped, then b built", {drop_a, build_b}, {{0, 1}, {2, 1}}},
        {"a built, then b dropped", {build_a, drop_b}, {{1, 1}, {2, 1}}},
        {"both dropped, b first", {drop_b, drop_a}, {{0, 1}, {1, 1}, {2, 1}}},
        {"b built and flushed, then a built", {build_b, flush, build_a}, {{2, 1}}},
        {"b built and flushed, then a dropped", {build_b, flush, drop_a}, {{0, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenericScene<Bare> fresh;
        // std::optional lets a case drop a builder at a chosen step through reset().
        std::optional<orvane::SpawnBuilder> a(fresh.control().spawn());
        std::optional<orvane::SpawnBuilder> b(fresh.control().spawn());
        ASSERT_EQ(a->entity(), (Entity{0, 1}));
        ASSERT_EQ(b->entity(), (Entity{1, 1}));
        a->with(Position{10});
        b->with(Position{20}).with(Health{2});
        std::vector<Entity> built;
        // Tracks the component count expected after the flush: building a adds one, building b
        // adds two.
        std::uint64_t components = 0; // a has one component, b two
        for (Step step : c.steps) {
            switch (step) {
            case build_a:
                built.push_back(a->build());
                components += 1;
                break;
            case build_b:
                built.push_back(b->build());
                components += 2;
                break;
            case drop_a: a.reset(); break;
            case drop_b: b.reset(); break;
            case flush: fresh.flush(); break;
            }
        }
        fresh.flush();
        EXPECT_EQ(fresh.entity_count(), built.size());
        for (const Entity e : built) {
            const Position* position = fresh.components().store<Position>()->lookup(e);
            ASSERT_NE(position, nullptr) << "entity " << e.id;
            // a holds id 0 with Position 10 and b holds id 1 with Position 20, whichever was built
            // first.
            EXPECT_EQ(position->x, e.id == 0 ? 10 : 20);
        }
        EXPECT_EQ(fresh.component_count(), components);

        std::vector<Entity> next;
        for (std::size_t i = 0; i < c.next.size(); ++i)
            next.push_back(fresh.control().spawn().with(Position{30}).build());
        EXPECT_EQ(next, c.next);
        fresh.flush();
        EXPECT_EQ(fresh.entity_count(), built.size() + next.size());
        for (const Entity e : next)
            EXPECT_NE(fresh.components().store<Position>()->lookup(e), nullptr);
    }
}

TEST_F(SceneControlTest, BuilderUsedAfterBuildIsFatal) {
    auto builder = scene.control().spawn();
    builder.with(Position{1}).build();
    // The death message is a regular expression, so the parentheses are escaped.
    EXPECT_DEATH(builder.build(), "SpawnBuilder used after build\\(\\)");
    EXPECT_DEATH(builder.with(Position{2}), "SpawnBuilder used after build\\(\\)");
}

TEST_F(SceneControlTest, SceneDataIsTheSceneTypesValue) {
    // scene_data<T> checks T against the scene type: it returns the Bare the scene owns, or dies
    // naming both types.
    Bare& data = scene.control().scene_data<Bare>();
    EXPECT_EQ(&data, &scene.scene_data());
    EXPECT_DEATH(scene.control().scene_data<Position>(),
                 "Scene data of this scene is scene_control_test::Bare, not "
                 "scene_control_test::Position");
}

TEST_F(SceneControlTest, BrokenFlushInvariantsAreFatal) {
    // The table is empty, so only id 0 could be inserted.
    EXPECT_DEATH(scene.insert_entity({5, 1}),
                 "Unexpected entity ID number. Got 5, expected 0 or lower");
    // Nothing has registered Health with the scene's stores, so add_component finds no factory and
    // dies.
    EXPECT_DEATH(
        {
            scene.insert_entity({0, 1});
            scene.add_component({0, 1}, orvane::make_component(Health{}), type_id<Health>());
        },
        "No StoreFactory for component type scene_control_test::Health");
    // The shared guard still held blocks the exclusive access the despawn needs during flush,
    // which is fatal.
    EXPECT_DEATH(
        {
            const Entity e = spawn_with_position(1);
            scene.flush();
            auto held = scene.components().store<Position>();
            scene.control().remove_entity(e);
            scene.flush();
        },
        "ComponentStore of scene_control_test::Position is already borrowed!");
}

} // namespace scene_control_test
