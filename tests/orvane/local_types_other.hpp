#pragma once
// The second file of the same-named local types test. It has a Pos of its
// own in its anonymous namespace, with the same printed name as the test
// file's Pos but a larger layout; the test reaches it only through these
// functions, as a second library using the same registries would.

#include <optional>
#include <string_view>

#include <orvane/game_control.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/scene_control.hpp>

namespace local_types_test::other {

std::string_view pos_name();
orvane::TypeId pos_id();
orvane::TypeId pos_store_id();

// Stores this file's Pos for `owner` through exclusive access.
void put_pos(orvane::SceneComponents& components, orvane::Entity owner, double value);
// This file's Pos of `owner`, read through shared access; absent when none.
std::optional<double> pos_of(orvane::SceneComponents& components, orvane::Entity owner);
// Gives this file's Pos to an entity being built.
void with_pos(orvane::SpawnBuilder& builder, double value);
// This file's Pos kept as global data.
double& global_pos(orvane::GlobalData& globals);

} // namespace local_types_test::other
