#pragma once
// spawn_object: the one place where the game's objects are put together from
// their components. The entity and its components appear at the next flush.

#include <span>

#include "components.hpp"

namespace orvane {
struct GameControl;
class SceneControl;
} // namespace orvane

namespace zandrel {

// Parameters by kind (missing or mistyped ones read as 0, 0.0 or the null
// handle):
//   Player, Burst:     [Entity tile map]; x, y are the cell
//   Fruit:             [Entity tile map, Int kind]; x, y are the cell
//   PointMarker:       [Entity tile map, Int points]; x, y are the cell
//   TimeBonusBanner:   [Float seconds]
//   WorldBanner:       [Int world]
//   Tilemap:           none; x, y are its pixel position
//   the other banners: none
// Player and fruit actors share the animation sets of the game scene that
// owns `control`.
Entity spawn_object(orvane::SceneControl& control, ObjectKind kind, orvane::GameControl& game,
                    double x, double y, std::span<const SpawnParam> params = {});

} // namespace zandrel
