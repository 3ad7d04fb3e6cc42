#pragma once
// Typed storage of one component type in one scene, and the type-erased
// interfaces through which components and stores travel.
//
// A ComponentStore keeps its components densely packed, in order, beside the
// handles of their owners, plus an index from entity id to position. Removal
// is deferred: remove() only unlinks the index entry and marks the id; the
// element stays in place (and is still walked and counted by elements() and
// element_count()) until compact() drops every marked element in one stable
// pass. Exclusive access through SceneComponents::store_mut compacts, so a
// system holding a store for writing never sees removed elements.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <orvane_core/log.hpp>
#include <orvane_core/panic.hpp>
#include <orvane_core/type_id.hpp>

#include "orvane/entity.hpp"

namespace orvane {

template <typename T> class ComponentStore;

// A component held without its static type, on its way from the spawn
// builder through the flush into its store.
class AnyComponent {
public:
    virtual ~AnyComponent() = default;

    // The identity and full name of the component's type.
    virtual TypeId type() const = 0;
    virtual std::string_view type_name() const = 0;

    // The value when the component is a T, otherwise null.
    template <typename T> T* downcast();
    template <typename T> const T* downcast() const;
};

// The one AnyComponent implementation: a T in its own allocation.
template <typename T> class BoxedComponent final : public AnyComponent {
public:
    template <typename... Args>
    explicit BoxedComponent(Args&&... args) : value(std::forward<Args>(args)...) {}

    TypeId type() const override { return type_id<T>(); }
    std::string_view type_name() const override { return orvane::type_name<T>(); }

    T value;
};

template <typename T> T* AnyComponent::downcast() {
    if (type() != type_id<T>()) return nullptr;
    return &static_cast<BoxedComponent<T>*>(this)->value;
}

template <typename T> const T* AnyComponent::downcast() const {
    if (type() != type_id<T>()) return nullptr;
    return &static_cast<const BoxedComponent<T>*>(this)->value;
}

// Wraps a value as an owned AnyComponent.
template <typename T> std::unique_ptr<AnyComponent> make_component(T&& value) {
    return std::make_unique<BoxedComponent<std::remove_cvref_t<T>>>(std::forward<T>(value));
}

// The owned store object in a registry slot.
class AnyComponentStore {
public:
    virtual ~AnyComponentStore() = default;

    // Stores the component for the entity; false (and the component destroyed)
    // when the store refuses it.
    virtual bool add(Entity owner, std::unique_ptr<AnyComponent> component) = 0;
    // Queues the removal of the entity's component; false when it has none.
    virtual bool remove(Entity owner) = 0;

    // The identity of the store's own type (ComponentStore<T> or
    // PlaceholderStore), and the full name of the component type it holds.
    virtual TypeId store_type() const = 0;
    virtual std::string_view component_type_name() const = 0;

    // The store as a ComponentStore<T>, or null when it is another store.
    template <typename T> ComponentStore<T>* downcast() {
        if (store_type() != type_id<ComponentStore<T>>()) return nullptr;
        return static_cast<ComponentStore<T>*>(this);
    }
    template <typename T> const ComponentStore<T>* downcast() const {
        if (store_type() != type_id<ComponentStore<T>>()) return nullptr;
        return static_cast<const ComponentStore<T>*>(this);
    }
};

// Fills every registry slot until a real store takes it: refuses everything.
class PlaceholderStore final : public AnyComponentStore {
public:
    bool add(Entity owner, std::unique_ptr<AnyComponent> component) override;
    bool remove(Entity owner) override;
    TypeId store_type() const override;
    std::string_view component_type_name() const override;
};

// Makes the empty store of one component type. Stateless, so it is a plain
// value around a function pointer; StoreFactory::of<T>() gives T's.
class StoreFactory {
public:
    using CreateFn = std::unique_ptr<AnyComponentStore> (*)();

    StoreFactory() = default;
    explicit StoreFactory(CreateFn create) : create_(create) {}

    template <typename T> static StoreFactory of() {
        return StoreFactory([]() -> std::unique_ptr<AnyComponentStore> {
            return std::make_unique<ComponentStore<T>>();
        });
    }

    explicit operator bool() const { return create_ != nullptr; }
    std::unique_ptr<AnyComponentStore> create() const { return create_(); }

private:
    CreateFn create_ = nullptr;
};

// One element as a walk yields it: the owner's handle and the component.
// C is T or const T. Works with structured bindings:
//     for (auto [owner, position] : store.elements_mut()) position.x += 1;
template <typename C> struct ElementRef {
    Entity owner;
    C& component;
};

// The element list of a store, in order, as a range of ElementRef.
template <typename C> class ElementRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = ElementRef<C>;
        using reference = ElementRef<C>;

        iterator() = default;
        iterator(const Entity* owners, C* components) : owners_(owners), components_(components) {}

        ElementRef<C> operator*() const { return {*owners_, *components_}; }
        iterator& operator++() {
            ++owners_;
            ++components_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.components_ == b.components_;
        }

    private:
        const Entity* owners_ = nullptr;
        C* components_ = nullptr;
    };

    ElementRange(const Entity* owners, C* components, std::size_t size)
        : owners_(owners), components_(components), size_(size) {}

    iterator begin() const { return {owners_, components_}; }
    iterator end() const { return {owners_ + size_, components_ + size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ElementRef<C> operator[](std::size_t i) const { return {owners_[i], components_[i]}; }

private:
    const Entity* owners_;
    C* components_;
    std::size_t size_;
};

template <typename T> class ComponentStore final : public AnyComponentStore {
public:
    ComponentStore() = default;
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;

    // --- Structural changes (the scene's flush calls these) ---------------

    // Stores the component for owner. Refused (logged at Error, component
    // destroyed, false) when it is not a T or when owner's id already has a
    // live component here. An id whose element only waits for removal is free.
    bool add(Entity owner, std::unique_ptr<AnyComponent> component) override {
        T* value = component ? component->template downcast<T>() : nullptr;
        if (value == nullptr) {
            ORVANE_ERROR("orvane::scene", "Bad component downcast to {}", orvane::type_name<T>());
            return false;
        }
        if (owner.id >= index_.size()) index_.resize(owner.id + 1);
        IndexEntry& entry = index_[owner.id];
        if (entry.position != absent) {
            ORVANE_ERROR("orvane::scene", "Component {} already exists at ID {}",
                         orvane::type_name<T>(), owner.id);
            return false;
        }
        if (components_.size() >= absent) fail_full();
        components_.push_back(std::move(*value));
        owners_.push_back(owner);
        entry.position = static_cast<std::uint32_t>(components_.size() - 1);
        entry.generation = static_cast<std::uint32_t>(owner.generation);
        if ((owner.generation >> 32) != 0) fast_generation_limit_ = 0;
        return true;
    }

    // Unlinks owner's component and marks it for the next compaction; false,
    // changing nothing, when owner (this id and generation) has none here.
    bool remove(Entity owner) override {
        if (find(owner) == nullptr) return false;
        index_[owner.id] = IndexEntry{};
        mark_removed(owner.id);
        return true;
    }

    // Drops every element waiting for removal, keeping the order of the rest,
    // and points the index at the new positions. Free when nothing waits.
    void compact() {
        if (!has_removals_) return;
        std::size_t out = 0;
        for (std::size_t p = 0; p < components_.size(); ++p) {
            const std::uint64_t id = owners_[p].id;
            // Of the elements of a marked id only the one the index refers
            // to (a component added after the removal) is live.
            if (is_marked(id) && index_[id].position != p) continue;
            if (out != p) {
                components_[out] = std::move(components_[p]);
                owners_[out] = owners_[p];
                index_[id].position = static_cast<std::uint32_t>(out);
            }
            ++out;
        }
        components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(out),
                          components_.end());
        owners_.resize(out);
        std::fill(removed_.begin(), removed_.end(), 0);
        has_removals_ = false;
    }

    // --- Lookup by handle --------------------------------------------------

    // owner's component, or null for a handle with no live component here
    // (never added, removed, or another life of the id).
    const T* lookup(Entity owner) const { return find(owner); }
    T* lookup_mut(Entity owner) { return const_cast<T*>(find(owner)); }

    // --- Walking the element list -----------------------------------------

    // Every element in order, elements waiting for removal included.
    ElementRange<const T> elements() const {
        return {owners_.data(), components_.data(), components_.size()};
    }
    // Compacts, then every element in order, for writing.
    ElementRange<T> elements_mut() {
        compact();
        return {owners_.data(), components_.data(), components_.size()};
    }
    // The length of the element list, elements waiting for removal included.
    std::size_t element_count() const { return components_.size(); }

    // Stable sort of the element list by less(const T&, const T&), then an
    // index rebuild. Compacts first, so only live elements take part.
    template <typename Less> void sort_elements(Less less) {
        compact();
        const std::size_t n = components_.size();
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return less(std::as_const(components_[a]), std::as_const(components_[b]));
        });
        std::vector<T> components;
        std::vector<Entity> owners;
        components.reserve(n);
        owners.reserve(n);
        for (std::size_t p : order) {
            components.push_back(std::move(components_[p]));
            owners.push_back(owners_[p]);
        }
        components_ = std::move(components);
        owners_ = std::move(owners);
        for (std::size_t p = 0; p < n; ++p)
            index_[owners_[p].id].position = static_cast<std::uint32_t>(p);
    }

    // --- The singleton: scene-wide data kept apart from the elements -------

    const T* get_singleton() const { return singleton_ ? &*singleton_ : nullptr; }
    T* get_singleton_mut() { return singleton_ ? &*singleton_ : nullptr; }
    // Replaces the singleton (the old one is destroyed first).
    T& set_singleton(T value) {
        singleton_.reset();
        return singleton_.emplace(std::move(value));
    }

    // --- AnyComponentStore -------------------------------------------------

    TypeId store_type() const override { return type_id<ComponentStore<T>>(); }
    std::string_view component_type_name() const override { return orvane::type_name<T>(); }

private:
    static constexpr std::uint32_t absent = UINT32_MAX;

    // Eight bytes per id, so the index of a large store stays in cache: the
    // position and the low half of the owner's generation; an absent entry
    // has generation 0, which no live handle carries. A lookup reads the
    // entry, compares once and reads the component. Handles whose generation
    // does not fit in 32 bits (an id reused four billion times) are confirmed
    // against the full owner handle.
    struct IndexEntry {
        std::uint32_t position = absent;
        std::uint32_t generation = 0;
    };

    // owner's live component, or null.
    const T* find(Entity owner) const {
        if (owner.id >= index_.size()) return nullptr;
        const IndexEntry entry = index_[owner.id];
        if (entry.generation != static_cast<std::uint32_t>(owner.generation)) return nullptr;
        // Generation 0, one of more than 32 bits, or any once such is stored.
        if (owner.generation - 1 >= fast_generation_limit_) [[unlikely]] {
            if (entry.position == absent || owners_[entry.position].generation != owner.generation)
                return nullptr;
        }
        const T* component = components_.data() + entry.position;
        // Lets the caller's null test fold into the generation test.
        if (component == nullptr) __builtin_unreachable();
        return component;
    }

    [[noreturn]] static void fail_full() {
        ORVANE_PANIC("ComponentStore of {} cannot hold more than {} elements",
                     orvane::type_name<T>(), absent);
    }

    void mark_removed(std::uint64_t id) {
        const std::size_t word = static_cast<std::size_t>(id / 64);
        if (word >= removed_.size()) removed_.resize(word + 1, 0);
        removed_[word] |= std::uint64_t{1} << (id % 64);
        has_removals_ = true;
    }
    bool is_marked(std::uint64_t id) const {
        const std::size_t word = static_cast<std::size_t>(id / 64);
        return word < removed_.size() && (removed_[word] >> (id % 64) & 1u) != 0;
    }

    std::vector<T> components_;
    std::vector<Entity> owners_;
    std::vector<IndexEntry> index_;
    // One bit per entity id: set while an element of that id waits for removal.
    std::vector<std::uint64_t> removed_;
    bool has_removals_ = false;
    // Handles with generation - 1 below this take the one-compare path:
    // UINT32_MAX, or 0 (never) once a generation of more than 32 bits is stored.
    std::uint64_t fast_generation_limit_ = UINT32_MAX;
    std::optional<T> singleton_;
};

} // namespace orvane
