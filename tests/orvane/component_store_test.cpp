/*
 * Tests ComponentStore through its public calls. These cover adding by entity handle, look-up
 * matched on both id and full generation, deferred removal that compact or elements_mut carries
 * out, stable sorting, and a singleton kept apart from the element list. A fixture adds Health
 * components and reads the list back as (id, points) pairs, while captured log lines show which
 * refusals were logged. The placeholder store, the store factory, and the word layout and capacity
 * limit of BitArraySet are tested last.
 */
#include <orvane/bit_array_set.hpp>
#include <orvane/component_store.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_logger.hpp"

namespace {

using orvane::ComponentStore;
using orvane::Entity;
using orvane::make_component;
using test_support::LogLine;
using Level = orvane::log::Level;

// key gives the sort tests a field to order by that is separate from points, so stability can be
// seen.
struct Health {
    int points = 0;
    int key = 0;
};
struct Tag {};

class ComponentStoreTest : public ::testing::Test {
protected:
    // Log capture starts before each test so the refusal tests can compare the exact lines logged.
    void SetUp() override { test_support::start_log_capture(); }

    // key defaults to 0, which only the sort tests change.
    bool add(Entity owner, int points, int key = 0) {
        return store.add(owner, make_component(Health{points, key}));
    }

    // The element list as (owner id, points), in order.
    std::vector<std::pair<std::uint64_t, int>> listing() const {
        std::vector<std::pair<std::uint64_t, int>> out;
        for (auto [owner, health] : store.elements())
            out.emplace_back(owner.id, health.points);
        return out;
    }

    ComponentStore<Health> store;
};

using Listing = std::vector<std::pair<std::uint64_t, int>>;

// Entities are {id, generation}; a look-up hits only when both match a stored component, and
// misses write no log line.
TEST_F(ComponentStoreTest, AddThenLookupByHandle) {
    EXPECT_TRUE(add({0, 1}, 10));
    EXPECT_TRUE(add({5, 3}, 50));
    ASSERT_NE(store.lookup({5, 3}), nullptr);
    EXPECT_EQ(store.lookup({5, 3})->points, 50);
    EXPECT_EQ(store.lookup({5, 2}), nullptr) << "another life of the id";
    EXPECT_EQ(store.lookup({3, 1}), nullptr) << "an id inside the index without a component";
    EXPECT_EQ(store.lookup({99, 1}), nullptr) << "an id beyond the index";
    EXPECT_EQ(store.lookup(Entity{}), nullptr);
    EXPECT_EQ(store.lookup({3, 0}), nullptr) << "generation 0 on an empty index entry";
    store.lookup_mut({0, 1})->points = 11;
    EXPECT_EQ(listing(), (Listing{{0, 11}, {5, 50}}));
    EXPECT_TRUE(test_support::log_lines().empty());
}

// A generation of 2^32 + 5 shares its low 32 bits with 5, so a store that cut generations to 32
// bits would confuse {1, 5} with {1, wide}.
TEST_F(ComponentStoreTest, GenerationsBeyond32BitsAreComparedInFull) {
    constexpr std::uint64_t wide = (std::uint64_t{1} << 32) + 5;
    add({0, 5}, 1);
    EXPECT_EQ(store.lookup({0, wide}), nullptr);
    EXPECT_FALSE(store.remove({0, wide}));
    add({1, wide}, 2);
    EXPECT_EQ(store.lookup({1, 5}), nullptr) << "same low half, other generation";
    EXPECT_FALSE(store.remove({1, 5}));
    ASSERT_NE(store.lookup({1, wide}), nullptr);
    EXPECT_EQ(store.lookup({1, wide})->points, 2);
    EXPECT_EQ(store.lookup({0, 5})->points, 1);
    EXPECT_TRUE(store.remove({1, wide}));
    EXPECT_EQ(store.lookup({1, wide}), nullptr);
}

// The store holds one component per id: a second add is refused whatever the generation, and each
// refusal logs the same error.
TEST_F(ComponentStoreTest, SecondAddForLiveEntityIsRefused) {
    EXPECT_TRUE(add({2, 1}, 1));
    EXPECT_FALSE(add({2, 1}, 2));
    EXPECT_FALSE(add({2, 7}, 3)) << "the id is taken, whatever the generation";
    EXPECT_EQ(store.lookup({2, 1})->points, 1);
    EXPECT_EQ(store.element_count(), 1u);
    const LogLine refused{Level::Error, "orvane::scene",
                          "Component " + std::string(orvane::type_name<Health>()) +
                              " already exists at ID 2"};
    EXPECT_EQ(test_support::log_lines(), (std::vector<LogLine>{refused, refused}));
}

// A null component and one of the wrong type both fail the downcast and log the same line.
TEST_F(ComponentStoreTest, ComponentOfAnotherTypeIsRefused) {
    EXPECT_FALSE(store.add({0, 1}, make_component(Tag{})));
    EXPECT_FALSE(store.add({0, 1}, nullptr));
    EXPECT_EQ(store.element_count(), 0u);
    const LogLine bad{Level::Error, "orvane::scene",
                      "Bad component downcast to " + std::string(orvane::type_name<Health>())};
    EXPECT_EQ(test_support::log_lines(), (std::vector<LogLine>{bad, bad}));
}

// remove only marks the element: until compact runs, lookup misses it but elements() and
// element_count still include it.
TEST_F(ComponentStoreTest, RemoveMatchesGenerationAndIsDeferred) {
    add({0, 2}, 10);
    add({1, 1}, 20);
    EXPECT_FALSE(store.remove({0, 1})) << "older generation";
    EXPECT_FALSE(store.remove({0, 3})) << "newer generation";
    EXPECT_FALSE(store.remove({40, 1})) << "beyond the index";
    EXPECT_NE(store.lookup({0, 2}), nullptr);

    EXPECT_TRUE(store.remove({0, 2}));
    EXPECT_FALSE(store.remove({0, 2})) << "second remove";
    EXPECT_EQ(store.lookup({0, 2}), nullptr);
    // Still walked and counted until compaction.
    EXPECT_EQ(store.element_count(), 2u);
    EXPECT_EQ(listing(), (Listing{{0, 10}, {1, 20}}));

    store.compact();
    EXPECT_EQ(listing(), (Listing{{1, 20}}));
    EXPECT_EQ(store.lookup({1, 1})->points, 20) << "index follows the move";

    // A remove beyond the index does not grow it: a later add there still works.
    EXPECT_TRUE(add({40, 1}, 40));
}

// An element that was removed but not yet compacted stays in the list beside its re-added
// successor, which goes at the end; compaction drops only the marked one.
TEST_F(ComponentStoreTest, ReAddBeforeCompactionKeepsOnlyTheNewComponent) {
    add({3, 1}, 30);
    add({4, 1}, 40);
    ASSERT_TRUE(store.remove({3, 1}));
    ASSERT_TRUE(add({3, 2}, 31));
    EXPECT_EQ(store.lookup({3, 2})->points, 31);
    EXPECT_EQ(store.lookup({3, 1}), nullptr);
    EXPECT_EQ(listing(), (Listing{{3, 30}, {4, 40}, {3, 31}}));

    store.compact();
    EXPECT_EQ(listing(), (Listing{{4, 40}, {3, 31}}));
    EXPECT_EQ(store.lookup({3, 2})->points, 31);
    EXPECT_EQ(store.lookup({4, 1})->points, 40);

    // Re-added and removed again before compaction: both go.
    ASSERT_TRUE(store.remove({4, 1}));
    ASSERT_TRUE(add({4, 2}, 41));
    ASSERT_TRUE(store.remove({4, 2}));
    store.compact();
    EXPECT_EQ(listing(), (Listing{{3, 31}}));
    EXPECT_EQ(store.lookup({3, 2})->points, 31);
}

// Removing ids 0, 3, 4 and 7 out of 0 to 7 must leave the survivors in their old relative order,
// with their index entries repointed.
TEST_F(ComponentStoreTest, CompactionKeepsOrderAndRepointsIndex) {
    for (std::uint64_t id = 0; id < 8; ++id)
        add({id, 1}, static_cast<int>(id) * 10);
    store.compact(); // nothing marked: nothing moves
    EXPECT_EQ(listing().size(), 8u);
    for (std::uint64_t id : {0u, 3u, 4u, 7u})
        ASSERT_TRUE(store.remove({id, 1}));
    store.compact();
    EXPECT_EQ(listing(), (Listing{{1, 10}, {2, 20}, {5, 50}, {6, 60}}));
    for (std::uint64_t id : {1u, 2u, 5u, 6u})
        EXPECT_EQ(store.lookup({id, 1})->points, static_cast<int>(id) * 10);
    for (std::uint64_t id : {0u, 3u, 4u, 7u})
        EXPECT_EQ(store.lookup({id, 1}), nullptr);
    // The marks were cleared: ids removed before can be given new components.
    EXPECT_TRUE(add({3, 2}, 33));
    store.compact();
    EXPECT_EQ(listing().back(), (std::pair<std::uint64_t, int>{3, 33}));
}

// elements_mut compacts before handing out the list, so the removed id 0 is never visited.
TEST_F(ComponentStoreTest, ElementsMutCompactsFirst) {
    add({0, 1}, 1);
    add({1, 1}, 2);
    store.remove({0, 1});
    int seen = 0;
    for (auto [owner, health] : store.elements_mut()) {
        EXPECT_EQ(owner, (Entity{1, 1}));
        health.points = 5;
        ++seen;
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(store.lookup({1, 1})->points, 5);
}

// With keys 3,1,2,1,3,0 for ids 0 to 5 and id 5 removed, the sorted order is ids 1 and 3 (key 1),
// then 2, then 0 and 4 (key 3), so equal keys keep their insertion order.
TEST_F(ComponentStoreTest, SortIsStableAndRebuildsIndex) {
    const int keys[] = {3, 1, 2, 1, 3, 0};
    for (std::uint64_t id = 0; id < 6; ++id)
        add({id, 1}, static_cast<int>(id), keys[id]);
    store.remove({5, 1}); // waiting for removal: not sorted back into the list
    store.sort_elements([](const Health& a, const Health& b) { return a.key < b.key; });
    EXPECT_EQ(listing(), (Listing{{1, 1}, {3, 3}, {2, 2}, {0, 0}, {4, 4}}));
    for (std::uint64_t id = 0; id < 5; ++id)
        EXPECT_EQ(store.lookup({id, 1})->points, static_cast<int>(id));
    EXPECT_EQ(store.lookup({5, 1}), nullptr);
}

TEST_F(ComponentStoreTest, SortKeepsTheOrderOfEqualKeysInALongList) {
    // Long enough, with few keys, that an unstable sort would mix up the
    // elements of one key.
    constexpr std::uint64_t count = 600;
    // (id * 7919) % 5 spreads the ids over keys 0 to 4 out of order, 120 ids per key.
    for (std::uint64_t id = 0; id < count; ++id)
        add({id, 1}, static_cast<int>(id), static_cast<int>((id * 7919) % 5));
    store.sort_elements([](const Health& a, const Health& b) { return a.key < b.key; });
    ASSERT_EQ(store.element_count(), count);
    const Health* previous = nullptr;
    for (auto [owner, health] : store.elements()) {
        EXPECT_EQ(health.points, static_cast<int>(owner.id));
        if (previous != nullptr) {
            ASSERT_LE(previous->key, health.key);
            // Within one key, points equal the id, so a stable sort keeps them rising.
            if (previous->key == health.key) {
                ASSERT_LT(previous->points, health.points);
            }
        }
        previous = &health;
    }
}

// The singleton is set from Health{7} and raised to 8 through the returned reference; compacting
// and sorting the elements must not touch it, and it is not counted in element_count.
TEST_F(ComponentStoreTest, SingletonIsApartFromElements) {
    EXPECT_EQ(store.get_singleton(), nullptr);
    EXPECT_EQ(store.get_singleton_mut(), nullptr);
    store.set_singleton(Health{7}).points += 1;
    add({0, 1}, 1);
    add({1, 1}, 2);
    store.remove({0, 1});
    store.compact();
    store.sort_elements([](const Health& a, const Health& b) { return a.points > b.points; });
    ASSERT_NE(store.get_singleton(), nullptr);
    EXPECT_EQ(store.get_singleton()->points, 8);
    EXPECT_EQ(store.element_count(), 1u);
    store.set_singleton(Health{9});
    EXPECT_EQ(store.get_singleton_mut()->points, 9);
}

// The placeholder store refuses adds and removes and has no type to downcast to.
TEST(PlaceholderStore, RefusesEverything) {
    orvane::PlaceholderStore placeholder;
    EXPECT_FALSE(placeholder.add({0, 1}, make_component(Health{1})));
    EXPECT_FALSE(placeholder.remove({0, 1}));
    EXPECT_EQ(placeholder.downcast<Health>(), nullptr);
}

TEST(StoreFactory, CreatesEmptyStoreOfItsType) {
    auto store = orvane::StoreFactory::of<Health>().create();
    ASSERT_NE(store->downcast<Health>(), nullptr);
    EXPECT_EQ(store->downcast<Tag>(), nullptr);
    EXPECT_EQ(store->downcast<Health>()->element_count(), 0u);
    // store_type names the store's own type, not the component type it holds.
    EXPECT_EQ(store->store_type(), orvane::type_id<ComponentStore<Health>>());
    EXPECT_NE(store->store_type(), orvane::type_id<Health>());
}

// Number n is bit n%32 of word n/32, so 1023 is the top bit of word 31, and 32 and 33 make word 1
// equal to 3. Inserting 33 twice leaves a single bit, and for_each reports the bits in rising
// order.
TEST(BitArraySet, BitsLiveInWordsLeastSignificantFirst) {
    orvane::BitArraySet set;
    EXPECT_TRUE(set.empty());
    for (std::uint64_t n : {1023u, 0u, 33u, 32u, 33u})
        set.insert(n);
    EXPECT_EQ(set.words()[31], 0x80000000u);
    EXPECT_EQ(set.words()[0], 1u);
    EXPECT_EQ(set.words()[1], 3u);
    std::vector<std::size_t> bits;
    set.for_each([&](std::size_t n) { bits.push_back(n); });
    EXPECT_EQ(bits, (std::vector<std::size_t>{0, 32, 33, 1023}));
    EXPECT_TRUE(set.contains(1023));
    EXPECT_FALSE(set.contains(1024));
}

// The set holds 1024 bits, numbers 0 to 1023; inserting 1024 ends the process with this message.
TEST(BitArraySetDeathTest, InsertBeyondCapacityIsFatal) {
    orvane::BitArraySet set;
    EXPECT_DEATH(set.insert(1024),
                 "BitArraySet can only handle 1024 entries. Insert to 1024 requested.");
}

} // namespace
