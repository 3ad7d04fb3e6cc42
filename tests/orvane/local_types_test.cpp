// Two component types of the same name, each in its own file's anonymous
// namespace, used side by side in one registry. Their printed names are the
// same, so only their identities can tell them apart.

#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>

#include <gtest/gtest.h>

#include "local_types_other.hpp"

namespace local_types_test {
namespace {

using orvane::Entity;
using orvane::type_id;

// One int, unlike the other file's four doubles: handing a value or store of one out as the other
// would misread memory.
struct Pos {
    int x = 0;
};

// A definition with no systems, so the scene serves only to own components and a spawn control.
struct Bare {
    void init(orvane::GameControl&) {}
    orvane::ThinkerList thinkers() { return {}; }
    orvane::DrawerList drawers() { return {}; }
};

TEST(SameNamedLocalTypes, HaveDistinctIdentities) {
    // A precondition: if the printed names differed, the test would show nothing.
    ASSERT_EQ(orvane::type_name<Pos>(), other::pos_name());
    EXPECT_NE(type_id<Pos>(), other::pos_id());
    EXPECT_NE(type_id<orvane::ComponentStore<Pos>>(), other::pos_store_id());
    // One type's identity stays the same from call to call.
    EXPECT_EQ(type_id<Pos>(), type_id<Pos>());
}

TEST(SameNamedLocalTypes, GetStoresOfTheirOwnInOneRegistry) {
    orvane::SceneComponents components;
    const Entity owner{0, 1};
    ASSERT_TRUE(components.store_mut<Pos>()->add(owner, orvane::make_component(Pos{7})));
    other::put_pos(components, owner, 2.5);
    // Each Pos gets a store of its own, so two types are registered for the same owner.
    EXPECT_EQ(components.registered_types().size(), 2u);
    EXPECT_EQ(components.store<Pos>()->lookup(owner)->x, 7);
    EXPECT_EQ(other::pos_of(components, owner), 2.5);
}

TEST(SameNamedLocalTypes, SpawnIntoStoresOfTheirOwn) {
    orvane::GenericScene<Bare> scene;
    auto builder = scene.control().spawn();
    builder.with(Pos{3});
    other::with_pos(builder, 4.5);
    const Entity e = builder.build();
    // The build only queues; flush applies it, giving one entity with one component of each Pos.
    scene.flush();
    EXPECT_EQ(scene.component_count(), 2u);
    EXPECT_EQ(scene.components().registered_types().size(), 2u);
    ASSERT_NE(scene.components().store<Pos>()->lookup(e), nullptr);
    EXPECT_EQ(scene.components().store<Pos>()->lookup(e)->x, 3);
    EXPECT_EQ(other::pos_of(scene.components(), e), 4.5);
}

TEST(SameNamedLocalTypes, KeepGlobalValuesOfTheirOwn) {
    orvane::GlobalData globals;
    globals.get<Pos>().x = 5;
    other::global_pos(globals) = 1.5;
    // Global data is keyed by type identity as well, so two separate values exist.
    EXPECT_EQ(globals.size(), 2u);
    EXPECT_EQ(globals.get<Pos>().x, 5);
    EXPECT_EQ(other::global_pos(globals), 1.5);
}

} // namespace
} // namespace local_types_test
