#pragma once
// The game's shared codes and its general-purpose component types: where an
// object is (Physical), how it looks (Sprite), how its picture is animated
// (Actor) and the view (Camera). Object-specific component types live beside
// their systems under objects/.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include <orvane/entity.hpp>
#include <orvane_datapack/data_id.hpp>

#include "util/animation.hpp"

namespace zandrel {

using orvane::Entity;
using orvane::datapack::DataId;

// Headings on the grid; none only appears as "no buffered turn".
namespace direction {
inline constexpr std::uint8_t left = 0;
inline constexpr std::uint8_t up = 1;
inline constexpr std::uint8_t right = 2;
inline constexpr std::uint8_t down = 3;
inline constexpr std::uint8_t none = 4;
} // namespace direction

// Fruit kinds; a kind is also the index of its animation in the fruit set.
// none only appears as "nothing eaten yet".
namespace fruit_kind {
inline constexpr std::uint8_t raspberry = 0;
inline constexpr std::uint8_t cherry = 1;
inline constexpr std::uint8_t lemon = 2;
inline constexpr std::uint8_t banana = 3;
inline constexpr std::uint8_t pear = 4;
inline constexpr std::uint8_t apple = 5;
inline constexpr std::uint8_t blueberry = 6;
inline constexpr std::uint8_t grapes = 7;
inline constexpr std::uint8_t none = 8;
inline constexpr std::uint8_t count = 8;
} // namespace fruit_kind

// What spawn_object puts together.
enum class ObjectKind : std::uint8_t {
    Player = 0,
    Tilemap = 1,
    Fruit = 2,
    PointMarker = 3,
    TimeBonusBanner = 4,
    GrapeBonusBanner = 5,
    PearBonusBanner = 6,
    WorldBanner = 7,
    ContinueBanner = 8,
    Burst = 9,
};

// One parameter of spawn_object. Which position means what depends on the
// kind; a missing parameter, or one of another variant, reads as 0, 0.0 or the
// null handle.
struct SpawnParam {
    std::variant<std::int32_t, double, Entity> value;

    SpawnParam(std::int32_t v) : value(v) {}
    SpawnParam(double v) : value(v) {}
    SpawnParam(Entity v) : value(v) {}

    static std::int32_t int_at(std::span<const SpawnParam> params, std::size_t n);
    static double float_at(std::span<const SpawnParam> params, std::size_t n);
    static Entity entity_at(std::span<const SpawnParam> params, std::size_t n);
};

} // namespace zandrel

namespace zandrel::components {

// World position and extent in base-resolution pixels; the velocity (pixels
// per tick) lets the drawers place the object between ticks.
struct Physical {
    double position_x = 0.0;
    double position_y = 0.0;
    double velocity_x = 0.0;
    double velocity_y = 0.0;
    double size_w = 0.0;
    double size_h = 0.0;
};

// One textured quad. Lower depth draws first.
struct Sprite {
    DataId sheet = 0;
    float width = 0.0f; // a negative width mirrors the picture
    float height = 0.0f;
    float angle = 0.0f;
    std::array<float, 4> texture_rect{};
    float origin_x = 0.5f; // the point of the quad on the object's position
    float origin_y = 0.5f;
    float depth = 0.0f;
    float alpha = 1.0f;
    bool visible = true;
    bool shadow = true;
};

// Animation state of an object; the actor system copies the current frame of
// its animation into the entity's Sprite every tick.
struct Actor {
    std::shared_ptr<const AnimationSet> animation_set;
    std::uint64_t animation = 0;
    std::uint64_t frame = 0;
    double timer = 0.0; // ticks spent on the current frame
    double speed = 1.0; // ticks added to timer per tick; 0 freezes the animation
    std::uint64_t next_animation = 0;
    std::uint64_t next_frame = 0;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    float angle_offset = 0.0f;

    // Switches to the named animation from its first frame. The animation the
    // actor already shows, or an unknown name, changes nothing, so calling it
    // every tick does not restart the animation.
    void set_animation(std::string_view name);

    // One animation step: shows the frame named by next_frame, advances the
    // timer and at most one frame, then copies the shown frame into the sprite
    // (when there is one). Out-of-range indexes are skipped.
    void step(Sprite* sprite);
};

// The view's top-left corner in scene pixels, clamped to its bounds; kept as
// the singleton of its store.
struct Camera {
    double x = 0.0;
    double y = 0.0;
    double last_x = 0.0;
    double last_y = 0.0;
    double previous_x = 0.0;
    double previous_y = 0.0;
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
};

} // namespace zandrel::components
