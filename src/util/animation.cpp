/*
 * Keeps animations in a vector in insertion order and maps each name to its index, so the first
 * name added gets 0 and a repeated name is ignored.
 */
#include "util/animation.hpp"

#include <utility>

namespace zandrel {

void AnimationSet::add_animation(std::string_view name, Animation animation) {
    if (names_.find(name) != names_.end()) return;
    names_.emplace(std::string(name), animations_.size());
    animations_.push_back(std::move(animation));
}

std::optional<std::size_t> AnimationSet::find(std::string_view name) const {
    const auto it = names_.find(name);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

} // namespace zandrel
