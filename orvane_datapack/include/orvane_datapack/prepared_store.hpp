#pragma once
// Back-end objects (textures, shader programs, sound buffers) kept in step
// with one DataStore. The data store records in a shared PrepareTracker the id
// of every item it fills; sync has the DataPreparer make an object for each.
//
//     auto store = PreparedStore<Sheet, GpuSheet>::create(sheets, std::move(preparer));
//     ...
//     if (auto synced = store->sync(sheets); !synced) fail(...);
//     if (const GpuSheet* sheet = store->get(id)) draw_with(*sheet);

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane_datapack/data_id.hpp"
#include "orvane_datapack/data_store.hpp"
#include "orvane_datapack/prepare_tracker.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

enum class PreparedStoreError : std::uint8_t {
    AlreadyConnected, // the data store follows another prepared store already
    WrongDataStore,   // sync was given a data store this prepared store does not follow
};

// The kind's name: "AlreadyConnected" or "WrongDataStore".
std::string_view kind_name(PreparedStoreError error);
// The sentence shown to people, e.g. "The provided DataStore is already
// associated with a PreparedStore."
std::string_view describe(PreparedStoreError error);

// Makes the back-end's object for an item. It has no error result: a preparer
// that cannot make its object raises its own fatal error. It may take data out
// of the item (the pixel or sample list).
template <typename Item, typename Prepared> class DataPreparer {
public:
    virtual ~DataPreparer() = default;
    virtual Prepared prepare(Item& item, DataId id) = 0;
    // Called just before the object is released.
    virtual void unprepare(Prepared& object, DataId id) = 0;
};

template <typename Item, typename Prepared> class PreparedStore {
public:
    using Preparer = DataPreparer<Item, Prepared>;

    // Connects a new prepared store to `store`. Items the store loaded before
    // are never prepared. Fails with AlreadyConnected when the store has a
    // tracker already (also after its first prepared store was released); the
    // preparer is then released and the store is unchanged.
    static Result<PreparedStore, PreparedStoreError> create(DataStore<Item>& store,
                                                            std::unique_ptr<Preparer> preparer) {
        auto tracker = std::make_shared<PrepareTracker>();
        if (!store.connect_tracker(tracker)) return fail(PreparedStoreError::AlreadyConnected);
        return PreparedStore(std::move(preparer), std::move(tracker));
    }

    PreparedStore(PreparedStore&&) noexcept = default;
    PreparedStore& operator=(PreparedStore&&) noexcept = default;

    // Releases the objects whose ids wait to be unprepared, then prepares every
    // id filled since the last sync. Fails with WrongDataStore, changing
    // nothing, unless `store` holds this prepared store's very tracker.
    Result<void, PreparedStoreError> sync(DataStore<Item>& store) {
        if (!store.tracker() || store.tracker() != tracker_) {
            return fail(PreparedStoreError::WrongDataStore);
        }
        auto sets = tracker_->exclusive();
        for (DataId id : sets->to_unprepare) {
            if (id >= prepared_.size()) continue;
            if (prepared_[id]) preparer_->unprepare(*prepared_[id], id);
            prepared_[id].reset();
        }
        for (DataId id : sets->to_prepare) {
            Item* item = store.get(id);
            if (!item) continue;
            if (prepared_.size() <= id) prepared_.resize(id + 1);
            prepared_[id] = preparer_->prepare(*item, id);
        }
        sets->to_unprepare.clear();
        sets->to_prepare.clear();
        return {};
    }

    // The object made for each id; empty slots where none was made.
    const std::vector<std::optional<Prepared>>& prepared() const { return prepared_; }
    // The object for `id`, or nullptr when none was made (or the id is past the end).
    Prepared* get(DataId id) {
        return id < prepared_.size() && prepared_[id] ? &*prepared_[id] : nullptr;
    }
    const Prepared* get(DataId id) const {
        return id < prepared_.size() && prepared_[id] ? &*prepared_[id] : nullptr;
    }

    Preparer& preparer() { return *preparer_; }
    const std::shared_ptr<PrepareTracker>& tracker() const { return tracker_; }

private:
    PreparedStore(std::unique_ptr<Preparer> preparer, std::shared_ptr<PrepareTracker> tracker)
        : preparer_(std::move(preparer)), tracker_(std::move(tracker)) {}

    std::vector<std::optional<Prepared>> prepared_;
    std::unique_ptr<Preparer> preparer_;
    std::shared_ptr<PrepareTracker> tracker_;
};

} // namespace orvane::datapack
