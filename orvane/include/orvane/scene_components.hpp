#pragma once
// The component stores of one scene, in 1024 numbered slots, handed out by
// component type for reading or for writing.
//
// A type takes the next free slot the first time a system asks for it or the
// flush adds its first component; the slot number is also the entity-mask bit
// of the type. Every slot carries an access counter (0 free, -1 held
// exclusively, n > 0 held by n readers) and so does the registry. Access is
// returned as a guard (StoreRef / StoreMut) that gives the count back when it
// is destroyed. Conflicting access is a fatal error, and so is any exclusive
// access while the scene draws:
//
//     auto positions = components.store_mut<Position>();   // compacted
//     auto velocities = components.store<Velocity>();
//     for (auto [owner, position] : positions->elements_mut())
//         if (const Velocity* v = velocities->lookup(owner)) position.x += v->x;

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <orvane_core/panic.hpp>
#include <orvane_core/type_id.hpp>

#include "orvane/component_store.hpp"
#include "orvane/type_id_map.hpp"

namespace orvane {

class GenericSceneBase;

// Shared access to the store of T; the store is read-only through it.
template <typename T> class StoreRef {
public:
    StoreRef(const ComponentStore<T>* store, std::int64_t* counter)
        : store_(store), counter_(counter) {}
    StoreRef(StoreRef&& other) noexcept
        : store_(other.store_), counter_(std::exchange(other.counter_, nullptr)) {}
    StoreRef& operator=(StoreRef&& other) noexcept {
        if (this != &other) {
            release();
            store_ = other.store_;
            counter_ = std::exchange(other.counter_, nullptr);
        }
        return *this;
    }
    StoreRef(const StoreRef&) = delete;
    StoreRef& operator=(const StoreRef&) = delete;
    ~StoreRef() { release(); }

    const ComponentStore<T>& operator*() const { return *store_; }
    const ComponentStore<T>* operator->() const { return store_; }

    // Gives the access back before the guard goes out of scope.
    void release() {
        if (counter_ != nullptr) --*counter_;
        counter_ = nullptr;
    }

private:
    const ComponentStore<T>* store_;
    std::int64_t* counter_;
};

// Exclusive access to the store of T.
template <typename T> class StoreMut {
public:
    StoreMut(ComponentStore<T>* store, std::int64_t* counter) : store_(store), counter_(counter) {}
    StoreMut(StoreMut&& other) noexcept
        : store_(other.store_), counter_(std::exchange(other.counter_, nullptr)) {}
    StoreMut& operator=(StoreMut&& other) noexcept {
        if (this != &other) {
            release();
            store_ = other.store_;
            counter_ = std::exchange(other.counter_, nullptr);
        }
        return *this;
    }
    StoreMut(const StoreMut&) = delete;
    StoreMut& operator=(const StoreMut&) = delete;
    ~StoreMut() { release(); }

    ComponentStore<T>& operator*() const { return *store_; }
    ComponentStore<T>* operator->() const { return store_; }

    // Gives the access back before the guard goes out of scope.
    void release() {
        if (counter_ != nullptr) *counter_ = 0;
        counter_ = nullptr;
    }

private:
    ComponentStore<T>* store_;
    std::int64_t* counter_;
};

class SceneComponents {
public:
    static constexpr std::size_t slot_count = 1024;

    SceneComponents();
    ~SceneComponents();
    SceneComponents(const SceneComponents&) = delete;
    SceneComponents& operator=(const SceneComponents&) = delete;

    // Shared access to the store of T, registering T first when it has no
    // slot yet. Never compacts, so removed elements stay visible until some
    // exclusive access compacts the store.
    template <typename T> StoreRef<T> store();

    // Exclusive access to the store of T, registering T first when it has no
    // slot yet; the store is compacted before it is returned. Fatal while the
    // scene draws.
    template <typename T> StoreMut<T> store_mut();

    // Puts store in the next free slot under type, unless type has a store
    // already: then the old store is kept with its contents and this one is
    // destroyed.
    void register_store(TypeId type, std::unique_ptr<AnyComponentStore> store);

    // Registers an empty ComponentStore of T (nothing when T has one).
    template <typename T> void register_type() {
        register_store(type_id<T>(), std::make_unique<ComponentStore<T>>());
    }

    // The registered component types in slot order.
    std::span<const TypeId> registered_types() const { return registered_; }

    // True while the scene's drawers run.
    bool drawing() const { return drawing_; }

private:
    friend class GenericSceneBase;

    struct Slot {
        std::int64_t access = 0;
        std::unique_ptr<AnyComponentStore> store;
    };

    // The slot of type with the registry held shared; registers the store
    // made by factory first when type has none. Pair with release_registry_shared.
    std::size_t acquire_slot_of(TypeId type, StoreFactory factory);

    // Registry and slot counting; every conflict is fatal.
    void acquire_registry_shared();
    void release_registry_shared() { --registry_access_; }
    void acquire_registry_exclusive();
    void release_registry_exclusive() { registry_access_ = 0; }
    void acquire_slot_shared(std::size_t slot);
    void acquire_slot_exclusive(std::size_t slot);
    void release_slot_exclusive(std::size_t slot) { slots_[slot].access = 0; }

    // The slot of type, if registered (registry must be held).
    std::optional<std::size_t> find_slot(TypeId type) const;

    void set_drawing(bool drawing) { drawing_ = drawing; }

    [[noreturn]] static void fail_borrow();
    [[noreturn]] static void fail_mutable_while_drawing();

    std::array<Slot, slot_count> slots_;
    std::int64_t registry_access_ = 0;
    std::vector<TypeId> registered_;
    TypeIdMap<std::uint32_t> slot_map_;
    bool drawing_ = false;
};

template <typename T> StoreRef<T> SceneComponents::store() {
    const std::size_t slot = acquire_slot_of(type_id<T>(), StoreFactory::of<T>());
    acquire_slot_shared(slot);
    const ComponentStore<T>* typed = slots_[slot].store->template downcast<T>();
    if (typed == nullptr) fail_borrow();
    release_registry_shared();
    return StoreRef<T>(typed, &slots_[slot].access);
}

template <typename T> StoreMut<T> SceneComponents::store_mut() {
    if (drawing_) fail_mutable_while_drawing();
    const std::size_t slot = acquire_slot_of(type_id<T>(), StoreFactory::of<T>());
    acquire_slot_exclusive(slot);
    ComponentStore<T>* typed = slots_[slot].store->template downcast<T>();
    if (typed == nullptr) fail_borrow();
    typed->compact();
    release_registry_shared();
    return StoreMut<T>(typed, &slots_[slot].access);
}

} // namespace orvane
