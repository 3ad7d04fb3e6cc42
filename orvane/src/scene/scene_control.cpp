/*
 * Hands out entity handles and queues spawns and removals for the scene to apply at its next
 * flush. spawn reuses the front of free_ids_ or, when that is empty, takes the next new id at
 * generation 1. A SpawnBuilder queues its entity on build(). A builder dropped without being built
 * returns its handle to the front of free_ids_, so that handle is the next one reused.
 */
#include "orvane/scene_control.hpp"

namespace orvane {

SpawnBuilder::~SpawnBuilder() {
    if (control_ != nullptr) control_->free_ids_.push_front(entity_);
}

Entity SpawnBuilder::build() {
    if (control_ == nullptr) fail_built();
    control_->spawns_.push_back({entity_, std::move(components_)});
    components_.clear();
    control_->pending_ = true;
    // Cleared so the destructor does not return an id that is now queued as a spawn.
    control_ = nullptr;
    return entity_;
}

void SpawnBuilder::fail_built() {
    ORVANE_PANIC("SpawnBuilder used after build()");
}

SceneControl::SceneControl(SceneData data) : factories_(1024), data_(std::move(data)) {}

SpawnBuilder SceneControl::spawn() {
    Entity entity{next_id_, 1};
    if (free_ids_.empty()) {
        ++next_id_;
    } else {
        entity = free_ids_.front();
        free_ids_.pop_front();
    }
    SpawnBuilder builder(*this, entity);
    // Room for a typical entity's components in one allocation.
    builder.components_.reserve(4);
    return builder;
}

void SceneControl::remove_entity(Entity entity) {
    despawns_.push_back(entity);
    pending_ = true;
}

void SceneControl::fail_scene_data(std::string_view asked) const {
    ORVANE_PANIC("Scene data of this scene is {}, not {}", data_.name_, asked);
}

} // namespace orvane
