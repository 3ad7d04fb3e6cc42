/*
 * Keeps a fixed number of component store slots, each holding a placeholder store until a type is
 * registered, and maps each type id to its slot. Slots are handed out in order of first
 * registration. Access is counted for the registry and for each slot: a positive count is that
 * many shared holders and -1 is one exclusive holder. A conflicting acquire is a fatal error, not
 * a wait. Callers must acquire before touching slot_map_ or slots_ and release afterwards, as
 * GenericSceneBase does around find_slot and store calls.
 */
#include "orvane/scene_components.hpp"

namespace orvane {

SceneComponents::SceneComponents() : slot_map_(slot_count) {
    registered_.reserve(slot_count);
    for (Slot& slot : slots_)
        slot.store = std::make_unique<PlaceholderStore>();
}

SceneComponents::~SceneComponents() = default;

void SceneComponents::register_store(TypeId type, std::unique_ptr<AnyComponentStore> store) {
    acquire_registry_exclusive();
    if (slot_map_.contains(type)) {
        release_registry_exclusive();
        return; // the type keeps its store; the new one is destroyed
    }
    const std::size_t slot = registered_.size();
    if (slot >= slot_count)
        ORVANE_PANIC("Too many component types in this scene! Limit is {}", slot_count);
    if (slots_[slot].access != 0) ORVANE_PANIC("Placeholder under use somehow!");
    // The slot is marked exclusive by hand so that the release_slot_exclusive call below pairs
    // with it.
    slots_[slot].access = -1;
    std::swap(slots_[slot].store, store);
    slot_map_.insert(type, static_cast<std::uint32_t>(slot));
    registered_.push_back(type);
    release_slot_exclusive(slot);
    release_registry_exclusive();
    // store now holds the slot's placeholder, destroyed here.
}

std::size_t SceneComponents::acquire_slot_of(TypeId type, StoreFactory factory) {
    acquire_registry_shared();
    // On success the registry stays held shared, and the caller must release it.
    if (std::optional<std::size_t> slot = find_slot(type)) return *slot;
    release_registry_shared();
    // The shared hold is dropped first because register_store takes the registry exclusively and
    // would panic while a shared count is held.
    register_store(type, factory.create());
    acquire_registry_shared();
    return *find_slot(type);
}

std::optional<std::size_t> SceneComponents::find_slot(TypeId type) const {
    if (const std::uint32_t* slot = slot_map_.find(type)) return *slot;
    return std::nullopt;
}

void SceneComponents::acquire_registry_shared() {
    if (registry_access_ < 0) ORVANE_PANIC("ComponentStore data already in use!");
    ++registry_access_;
}

void SceneComponents::acquire_registry_exclusive() {
    if (registry_access_ != 0) ORVANE_PANIC("ComponentStore data already in use!");
    registry_access_ = -1;
}

void SceneComponents::acquire_slot_shared(std::size_t slot) {
    if (slots_[slot].access < 0)
        ORVANE_PANIC("ComponentStore of {} is already borrowed mutably!",
                     slots_[slot].store->component_type_name());
    ++slots_[slot].access;
}

void SceneComponents::acquire_slot_exclusive(std::size_t slot) {
    if (slots_[slot].access != 0)
        ORVANE_PANIC("ComponentStore of {} is already borrowed!",
                     slots_[slot].store->component_type_name());
    slots_[slot].access = -1;
}

void SceneComponents::fail_borrow() {
    ORVANE_PANIC("ComponentStore borrow failed!");
}

void SceneComponents::fail_mutable_while_drawing() {
    ORVANE_PANIC("Mutable component access is not allowed while drawing.");
}

} // namespace orvane
