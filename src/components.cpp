/*
 * Reads typed spawn parameters and advances actor animations. The three SpawnParam accessors share
 * one template that returns the type's zero value when a slot is missing or holds another
 * alternative. Actor::set_animation writes both the current and the pending animation and frame.
 * Actor::step first commits the pending values and then advances the timer, so a frame change
 * decided in one step is shown in the next step.
 */
#include "components.hpp"

namespace zandrel {

namespace {

// The parameter at n when it holds a T; otherwise T's zero (0, 0.0 or the
// null handle).
template <typename T> T param_at(std::span<const SpawnParam> params, std::size_t n) {
    // An index past the end gives the zero value rather than failing.
    if (n >= params.size()) return T{};
    // get_if yields null when the variant holds a different alternative, so no conversion happens:
    // a double stored at n read through int_at gives 0.
    const auto* v = std::get_if<T>(&params[n].value);
    return v ? *v : T{};
}

} // namespace

std::int32_t SpawnParam::int_at(std::span<const SpawnParam> params, std::size_t n) {
    return param_at<std::int32_t>(params, n);
}

double SpawnParam::float_at(std::span<const SpawnParam> params, std::size_t n) {
    return param_at<double>(params, n);
}

Entity SpawnParam::entity_at(std::span<const SpawnParam> params, std::size_t n) {
    return param_at<Entity>(params, n);
}

} // namespace zandrel

namespace zandrel::components {

void Actor::set_animation(std::string_view name) {
    if (!animation_set) return;
    const auto index = animation_set->find(name);
    // The bounds check also rejects an index that find reports but the set does not hold.
    if (!index || *index == animation || *index >= animation_set->size()) return;
    // Setting the next fields too keeps the next step from committing the old pending values over
    // the switch.
    animation = next_animation = *index;
    frame = next_frame = 0;
    timer = 0.0;
}

void Actor::step(Sprite* sprite) {
    // Pending values from the previous step become the shown ones here.
    animation = next_animation;
    frame = next_frame;
    if (!animation_set || animation >= animation_set->size()) return;
    const Animation& current = (*animation_set)[animation];
    const std::size_t count = current.frames.size();
    // An empty animation leaves the sprite untouched.
    if (count == 0) return;
    if (frame >= count) {
        // A non-looping animation ran past its end: it stays on its last frame.
        frame = next_frame = count - 1;
    }
    const AnimationFrame& shown = current.frames[frame];
    timer += speed;
    // The remainder carries over: with duration 4 and speed 1.5, the timer reads 1.5, 3.0, then
    // 4.5, which advances one frame and leaves 0.5. At most one frame is advanced per step, even
    // when speed exceeds the duration.
    if (timer >= shown.duration) {
        timer -= shown.duration;
        next_frame += 1;
        // A non-looping animation lets next_frame reach count, and the clamp above pulls it back
        // to the last frame on the next step.
        if (next_frame >= count && current.looping) next_frame = 0;
    }
    if (!sprite) return;
    // A negative scale_x yields a negative width, which mirrors the picture.
    sprite->width = scale_x * shown.width;
    sprite->height = scale_y * shown.height;
    sprite->angle = shown.angle + angle_offset;
    sprite->sheet = shown.sheet;
    sprite->texture_rect = shown.texture_rect;
    sprite->origin_x = shown.origin_x;
    sprite->origin_y = shown.origin_y;
    // The sprite keeps its own depth unless the frame sets one.
    if (shown.depth) sprite->depth = *shown.depth;
}

} // namespace zandrel::components
