#include "orvane/generic_scene.hpp"

#include <limits>

#include <orvane_core/log.hpp>
#include <orvane_core/panic.hpp>

namespace orvane {

GenericSceneBase::GenericSceneBase(SceneControl::SceneData data) : control_(std::move(data)) {}

GenericSceneBase::~GenericSceneBase() = default;

void GenericSceneBase::run_thinker_hook(ThinkerHook hook, GameControl& game) {
    // Systems see only the components and the control, so nothing can touch
    // the list while it is out; it comes back as it was.
    ThinkerList thinkers = std::move(thinkers_);
    thinkers_.clear();
    for (auto& thinker : thinkers) {
        ((*thinker).*hook)(components_, control_, game);
        flush();
    }
    thinkers_ = std::move(thinkers);
}

void GenericSceneBase::run_starts(GameControl& game) {
    run_thinker_hook(&ThinkerSystem::start, game);
}

void GenericSceneBase::run_thinks(GameControl& game) {
    flush();
    run_thinker_hook(&ThinkerSystem::think, game);
}

void GenericSceneBase::run_draws(DrawControl& draw, const Transform& view, float interpolation) {
    if (!started_ || ended_) return;
    DrawerList drawers = std::move(drawers_);
    drawers_.clear();
    components_.set_drawing(true);
    for (auto& drawer : drawers)
        drawer->draw(components_, draw, view, interpolation);
    components_.set_drawing(false);
    drawers_ = std::move(drawers);
}

bool GenericSceneBase::run_end(GameControl& game) {
    if (!started_ || ended_) return false;
    flush();
    run_thinker_hook(&ThinkerSystem::end, game);
    ended_ = true;
    return true;
}

void GenericSceneBase::flush_pending() {
    // Spawns first, then despawns: an entity spawned and despawned between
    // two flushes is created and removed again here, and ids freed by this
    // flush are not reused by it (every queued spawn has its handle already).
    // The queues are swapped with emptied batches of the previous flush, so
    // both keep their capacity from flush to flush.
    std::swap(control_.spawns_, spawn_batch_);
    // Every id below next_id_ has been handed out. Builders alive at once may
    // be built in any order, or dropped after a later one was built, so a
    // queued id can lie beyond the table's end: the table first gets an empty
    // row for each handed-out id, and insert_entity then only fails on an id
    // that spawn() never gave.
    if (!spawn_batch_.empty() && entities_.size() < control_.next_id_)
        entities_.resize(control_.next_id_);
    for (SceneControl::PendingSpawn& spawn : spawn_batch_) {
        insert_entity(spawn.entity);
        // Last given first: of two components of one type the later one wins.
        for (auto it = spawn.components.rbegin(); it != spawn.components.rend(); ++it) {
            const TypeId type = (*it)->type();
            add_component(spawn.entity, std::move(*it), type);
        }
    }

    spawn_batch_.clear();

    std::swap(control_.despawns_, despawn_batch_);
    for (Entity entity : despawn_batch_)
        despawn(entity);
    despawn_batch_.clear();

    control_.pending_ = false;
}

void GenericSceneBase::despawn(Entity entity) {
    if (entity.id >= entities_.size()) return;
    std::optional<EntityRecord>& row = entities_[entity.id];
    if (!row || row->generation != entity.generation) return;

    row->component_mask.for_each([&](std::size_t slot) {
        components_.acquire_slot_exclusive(slot);
        if (components_.slots_[slot].store->remove(entity)) --component_count_;
        components_.release_slot_exclusive(slot);
    });
    row.reset();

    std::uint64_t next_generation = entity.generation + 1;
    if (entity.generation == std::numeric_limits<std::uint64_t>::max()) {
        next_generation = 1;
        ORVANE_WARN("orvane::scene", "Generation overflow for entity ID {}!", entity.id);
    }
    control_.free_ids_.push_back(Entity{entity.id, next_generation});
    --entity_count_;
}

void GenericSceneBase::insert_entity(Entity entity) {
    if (entity.id < entities_.size()) {
        entities_[entity.id] = EntityRecord{BitArraySet{}, entity.generation};
    } else if (entity.id == entities_.size()) {
        entities_.push_back(EntityRecord{BitArraySet{}, entity.generation});
    } else {
        ORVANE_PANIC("Unexpected entity ID number. Got {}, expected {} or lower", entity.id,
                     entities_.size());
    }
    ++entity_count_;
}

void GenericSceneBase::add_component(Entity entity, std::unique_ptr<AnyComponent> component,
                                     TypeId type) {
    if (entity.id >= entities_.size()) return;

    components_.acquire_registry_shared();
    std::optional<std::size_t> slot = components_.find_slot(type);
    components_.release_registry_shared();
    if (!slot) {
        const StoreFactory* factory = control_.factories_.find(type);
        if (factory == nullptr || !*factory)
            ORVANE_PANIC("No StoreFactory for component type {}", component->type_name());
        components_.register_store(type, factory->create());
    }

    components_.acquire_registry_exclusive();
    std::optional<EntityRecord>& row = entities_[entity.id];
    if (!row || row->generation != entity.generation) {
        components_.release_registry_exclusive();
        return;
    }
    if (!slot) slot = components_.find_slot(type);
    // The mask bit is set whether or not the store accepts the component.
    row->component_mask.insert(*slot);
    components_.acquire_slot_exclusive(*slot);
    if (components_.slots_[*slot].store->add(entity, std::move(component))) ++component_count_;
    components_.release_slot_exclusive(*slot);
    components_.release_registry_exclusive();
}

} // namespace orvane
