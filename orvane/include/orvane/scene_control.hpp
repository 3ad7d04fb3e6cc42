#pragma once
// The part of a scene that thinker systems use to change its structure.
// Nothing changes at once: spawns and despawns are queued here and applied by
// the scene's flush, which runs after every thinker.
//
//     Entity e = control.spawn().with(Position{x, y}).with(Sprite{...}).build();
//     control.remove_entity(e);
//
// Ids are handed out from 0 upward; a despawned id goes to the back of a
// first-in first-out queue with its generation plus 1, and spawns take ids
// from the front of that queue before fresh ones. The control also keeps the
// scene type's value (scene_data<T>()).

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <orvane_core/panic.hpp>
#include <orvane_core/type_id.hpp>

#include "orvane/component_store.hpp"
#include "orvane/entity.hpp"
#include "orvane/type_id_map.hpp"

namespace orvane {

class GenericSceneBase;
class SceneControl;

// Puts one entity's components together; build() queues the spawn. Take one
// from SceneControl::spawn() and finish it with build(). A builder dropped
// without build() gives its handle back to the front of the free-id queue,
// so the next spawn takes it. Using a builder after build() is a fatal error.
class [[nodiscard]] SpawnBuilder {
public:
    SpawnBuilder(SpawnBuilder&& other) noexcept
        : control_(std::exchange(other.control_, nullptr)), entity_(other.entity_),
          components_(std::move(other.components_)) {}
    SpawnBuilder(const SpawnBuilder&) = delete;
    SpawnBuilder& operator=(const SpawnBuilder&) = delete;
    ~SpawnBuilder();

    // The handle the entity will have once the spawn is flushed.
    Entity entity() const { return entity_; }

    // Adds one component; a later component of the same type replaces an
    // earlier one (the earlier is refused by the store, with an Error line).
    template <typename T> SpawnBuilder& with(T&& component);

    // Queues the spawn with the components given so far; returns the handle.
    Entity build();

private:
    friend class SceneControl;
    SpawnBuilder(SceneControl& control, Entity entity) : control_(&control), entity_(entity) {}

    [[noreturn]] static void fail_built();

    SceneControl* control_; // null once built (or moved from)
    Entity entity_;
    std::vector<std::unique_ptr<AnyComponent>> components_;
};

class SceneControl {
public:
    // Holds the scene type's value, owned and type-erased.
    class SceneData {
    public:
        template <typename T> static SceneData of(T value) {
            return SceneData(new T(std::move(value)), &destroy<T>, type_id<T>(),
                             orvane::type_name<T>());
        }
        SceneData(SceneData&& other) noexcept
            : value_(std::exchange(other.value_, nullptr)), destroy_(other.destroy_),
              type_(other.type_), name_(other.name_) {}
        SceneData(const SceneData&) = delete;
        SceneData& operator=(const SceneData&) = delete;
        ~SceneData() {
            if (value_ != nullptr) destroy_(value_);
        }

    private:
        friend class SceneControl;
        template <typename T> static void destroy(void* value) { delete static_cast<T*>(value); }
        SceneData(void* value, void (*destroy)(void*), TypeId type, std::string_view name)
            : value_(value), destroy_(destroy), type_(type), name_(name) {}

        void* value_;
        void (*destroy_)(void*);
        TypeId type_;
        std::string_view name_;
    };

    explicit SceneControl(SceneData data);
    SceneControl(const SceneControl&) = delete;
    SceneControl& operator=(const SceneControl&) = delete;

    // A builder for a new entity, bound to its handle: the front of the
    // free-id queue, or (next fresh id, 1). The entity exists after the next
    // flush.
    SpawnBuilder spawn();

    // Queues the despawn of entity; the flush ignores a handle that names no
    // live entity.
    void remove_entity(Entity entity);

    // The scene type's value. Asking for another type than the scene's is a
    // fatal error.
    template <typename T> T& scene_data() {
        if (data_.type_ != type_id<T>()) fail_scene_data(orvane::type_name<T>());
        return *static_cast<T*>(data_.value_);
    }
    template <typename T> const T& scene_data() const {
        return const_cast<SceneControl*>(this)->scene_data<T>();
    }

    // True when a spawn or a despawn was queued since the last flush.
    bool pending() const { return pending_; }

private:
    friend class SpawnBuilder;
    friend class GenericSceneBase;

    struct PendingSpawn {
        Entity entity;
        std::vector<std::unique_ptr<AnyComponent>> components;
    };

    template <typename T> void note_factory() {
        factories_.insert(type_id<T>(), StoreFactory::of<T>());
    }

    [[noreturn]] void fail_scene_data(std::string_view asked) const;

    std::deque<Entity> free_ids_;
    std::vector<PendingSpawn> spawns_;
    std::vector<Entity> despawns_;
    // The store factory of every type given to a spawn so far.
    TypeIdMap<StoreFactory> factories_;
    std::uint64_t next_id_ = 0;
    SceneData data_;
    bool pending_ = false;
};

template <typename T> SpawnBuilder& SpawnBuilder::with(T&& component) {
    using U = std::remove_cvref_t<T>;
    if (control_ == nullptr) fail_built();
    control_->note_factory<U>();
    components_.push_back(std::make_unique<BoxedComponent<U>>(std::forward<T>(component)));
    return *this;
}

} // namespace orvane
