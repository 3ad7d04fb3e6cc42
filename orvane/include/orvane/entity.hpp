#pragma once
// Entity handles and the rows of a scene's entity table.

#include <cstdint>

#include "orvane/bit_array_set.hpp"

namespace orvane {

// The handle of an entity. Ids are handed out from 0 upward and reused after
// a despawn; each reuse carries the previous generation plus 1, so a handle
// kept past its entity's despawn never finds the entity that took its id.
// Generation 0 never names an entity, so a default handle names nothing.
struct Entity {
    std::uint64_t id = 0;
    std::uint64_t generation = 0;

    friend bool operator==(const Entity&, const Entity&) = default;
};

// A present row of the entity table (an empty row is a free id).
struct EntityRecord {
    // Bit s is set when the entity was given a component of the type in
    // registry slot s.
    BitArraySet component_mask;
    // The generation of the live handle with this row's id.
    std::uint64_t generation = 0;
};

} // namespace orvane
