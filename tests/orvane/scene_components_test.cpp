/*
 * Tests the per-scene table of component stores. store<T>() hands out a shared guard and
 * store_mut<T>() an exclusive one, and either call registers T into the next free slot on first
 * use. Guards count holds per slot, so shared guards combine while any exclusive hold conflicts
 * fatally, and a slot's store keeps its address as further types arrive. Removing from a store
 * only marks the entry, and compaction happens when exclusive access is next taken. The slot table
 * holds at most 1024 types, and the death tests pin the exact fatal messages.
 */
#include <orvane/scene_components.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scene_components_test {

using orvane::ComponentStore;
using orvane::SceneComponents;
using orvane::type_id;

struct Position {
    float x = 0;
    float y = 0;
};
struct Velocity {
    float x = 0;
};

// A component type's store seen from outside: filled through exclusive access.
void put(SceneComponents& components, orvane::Entity owner, Position value) {
    // ASSERT_TRUE inside a helper only ends this function, not the calling test.
    ASSERT_TRUE(components.store_mut<Position>()->add(owner, orvane::make_component(value)));
}

TEST(SceneComponents, NewTypeGetsNextFreeSlotAndKeepsItsStore) {
    SceneComponents components;
    EXPECT_TRUE(components.registered_types().empty());
    // Shared access alone registers Position, so its store exists and is empty before anything is
    // added.
    const ComponentStore<Position>* first = &*components.store<Position>();
    EXPECT_EQ(first->element_count(), 0u);
    components.store_mut<Velocity>();
    // Registering Velocity into a second slot must not move Position's store: both kinds of access
    // still reach the same address.
    EXPECT_EQ(&*components.store<Position>(), first);
    EXPECT_EQ(&*components.store_mut<Position>(), first);
    const std::vector<orvane::TypeId> slots(components.registered_types().begin(),
                                            components.registered_types().end());
    // Slots follow the order of first access, whether shared or exclusive.
    EXPECT_EQ(slots, (std::vector{type_id<Position>(), type_id<Velocity>()}));
}

TEST(SceneComponents, SharedAccessesCombineAndGuardsGiveAccessBack) {
    SceneComponents components;
    {
        auto a = components.store<Position>();
        auto b = components.store<Position>();
        auto other = components.store_mut<Velocity>(); // another slot: no conflict
        // After this scope ends, the exclusive access below only succeeds if a, the moved guard
        // and other have all given their holds back.
        auto moved = std::move(b);
        EXPECT_EQ(&*a, &*moved);
    }
    // Every guard is gone, so exclusive access works again, and again after release().
    auto exclusive = components.store_mut<Position>();
    // release() gives the hold back before the guard is destroyed, so the next store_mut on the
    // same slot does not conflict.
    exclusive.release();
    auto again = components.store_mut<Position>();
    again = orvane::StoreMut<Position>(std::move(again)); // self-move keeps the access
    again = std::move(again);
    // Velocity is another slot, so this works while again still holds Position exclusively.
    components.store<Velocity>();
}

TEST(SceneComponents, RegisterStoreForRegisteredTypeKeepsTheOldStore) {
    SceneComponents components;
    put(components, {0, 1}, {1, 2});
    // The fresh empty store is not installed: the lookup below still finds the value put in, with
    // y equal to 2, and no second slot appears.
    components.register_store(type_id<Position>(), std::make_unique<ComponentStore<Position>>());
    components.register_type<Position>();
    EXPECT_EQ(components.registered_types().size(), 1u);
    ASSERT_NE(components.store<Position>()->lookup({0, 1}), nullptr);
    EXPECT_EQ(components.store<Position>()->lookup({0, 1})->y, 2);
}

TEST(SceneComponents, SharedAccessDoesNotCompactExclusiveAccessDoes) {
    SceneComponents components;
    put(components, {0, 1}, {});
    put(components, {1, 1}, {});
    // The remove happens after this store_mut was taken, so the entry is only marked and the count
    // stays 2 under shared access.
    EXPECT_TRUE(components.store_mut<Position>()->remove({0, 1}));
    EXPECT_EQ(components.store<Position>()->element_count(), 2u);
    EXPECT_EQ(components.store<Position>()->lookup({0, 1}), nullptr);
    // Taking exclusive access compacts the store, and the result stays visible through later
    // shared access.
    EXPECT_EQ(components.store_mut<Position>()->element_count(), 1u);
    EXPECT_EQ(components.store<Position>()->element_count(), 1u);
}

TEST(SceneComponentsDeathTest, FillsAllSlotsUpToTheLimit) {
    SceneComponents components;
    // Ids 1 to 1024 fill every slot, each with a Position store under an arbitrary identity;
    // registration does not check which type a store holds.
    for (orvane::TypeId id = 1; id <= SceneComponents::slot_count; ++id)
        components.register_store(id, std::make_unique<ComponentStore<Position>>());
    ASSERT_EQ(components.registered_types().size(), 1024u);
    EXPECT_EQ(components.registered_types()[0], 1u);
    EXPECT_EQ(components.registered_types()[1023], 1024u);
    // With all slots taken, a new type is fatal through either path: here through shared access,
    // below through register_store.
    EXPECT_DEATH(components.store<Velocity>(),
                 "Too many component types in this scene! Limit is 1024");
    EXPECT_DEATH(components.register_store(5000, std::make_unique<ComponentStore<Position>>()),
                 "Too many component types in this scene! Limit is 1024");
}

TEST(SceneComponentsDeathTest, ConflictingAccessIsFatal) {
    const std::string name(orvane::type_name<Position>());
    struct Case {
        const char* what;
        std::function<void(SceneComponents&)> conflict;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"exclusive, then shared",
         [](SceneComponents& c) {
             auto held = c.store_mut<Position>();
             c.store<Position>();
         },
         "ComponentStore of " + name + " is already borrowed mutably!"},
        {"shared, then exclusive",
         [](SceneComponents& c) {
             auto held = c.store<Position>();
             c.store_mut<Position>();
         },
         "ComponentStore of " + name + " is already borrowed!"},
        {"shared twice, one given back, then exclusive",
         [](SceneComponents& c) {
             auto held = c.store<Position>();
             { auto other = c.store<Position>(); }
             c.store_mut<Position>();
         },
         "ComponentStore of " + name + " is already borrowed!"},
        {"exclusive twice",
         [](SceneComponents& c) {
             auto held = c.store_mut<Position>();
             c.store_mut<Position>();
         },
         "ComponentStore of " + name + " is already borrowed!"},
        {"a store of another type under the type's identity",
         [](SceneComponents& c) {
             // Registration accepts a store of the wrong type; the mismatch only shows when access
             // downcasts it.
             c.register_store(type_id<Position>(), std::make_unique<ComponentStore<Velocity>>());
             c.store<Position>();
         },
         "ComponentStore borrow failed!"},
        {"the same, exclusively",
         [](SceneComponents& c) {
             c.register_store(type_id<Position>(), std::make_unique<ComponentStore<Velocity>>());
             c.store_mut<Position>();
         },
         "ComponentStore borrow failed!"},
    };
    for (const Case& c : cases) {
        SceneComponents components;
        // Each case runs against a fresh SceneComponents, and the message is matched as a regular
        // expression against the dying process's output.
        EXPECT_DEATH(c.conflict(components), c.message) << c.what;
    }
}

} // namespace scene_components_test
