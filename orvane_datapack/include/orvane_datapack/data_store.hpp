#pragma once
// Every loaded item of one kind (Sheet, Sound, Shader), named by package and
// path. Items are loaded a whole package at a time: the first request for an
// item of a package lists and decodes every file of the kind in it, through
// the shared package sources, and gives each item a DataId (per store, from 1).
// A load either commits all its items or none; either way, once it has started
// reading, the package counts as loaded and is never read again. A load that
// a file stops returns that file's error with the file's path in it.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/data_id.hpp"
#include "orvane_datapack/data_item.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/prepare_tracker.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

namespace detail {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

template <typename V> using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// Steps of a package load that do not depend on the item kind: the source
// that has the package (asked from the one added last), or PackageNotFound;
// also, without asking any source, for the names "", "." and ".." and for a
// name that holds a NUL byte.
Result<PackageSource*, DataError> choose_source(PackageSourceList::Sources& sources,
                                                std::string_view package);

} // namespace detail

template <DataItem T> class DataStore {
public:
    using PathIds = detail::TextMap<DataId>;

    explicit DataStore(std::shared_ptr<PackageSourceList> package_sources)
        : package_sources_(std::move(package_sources)) {}

    // The tracker connection is one to one: a store is not copied.
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;
    DataStore(DataStore&&) noexcept = default;
    DataStore& operator=(DataStore&&) noexcept = default;

    // The id of the item at `path` in `package`, loading the package on the
    // first request for it.
    Result<DataId, DataError> find_id(std::string_view package, std::string_view path) {
        for (;;) {
            if (auto found = loaded_packages_.find(package); found != loaded_packages_.end()) {
                auto id = found->second.find(path);
                if (id == found->second.end()) return fail(DataError::data_not_found());
                return id->second;
            }
            auto loaded = load_package(package);
            if (!loaded) return fail(std::move(loaded).error());
        }
    }

    // Loads every item of this kind in the package. True when the package was
    // loaded already (nothing was read), false when this call loaded it.
    Result<bool, DataError> load_package(std::string_view package);

    // Slot access by id: nullptr for slot 0, an empty slot or an id past the end.
    std::size_t slot_count() const { return items_.size(); }
    T* get(DataId id) { return id < items_.size() && items_[id] ? &*items_[id] : nullptr; }
    const T* get(DataId id) const {
        return id < items_.size() && items_[id] ? &*items_[id] : nullptr;
    }

    // The id the next new path receives.
    DataId next_id() const { return next_id_; }

    // The prepare tracker of the connected prepared store. Connecting fails
    // (returns false, changes nothing) when one is connected already; the
    // connection lasts for the life of the store.
    const std::shared_ptr<PrepareTracker>& tracker() const { return tracker_; }
    bool connect_tracker(std::shared_ptr<PrepareTracker> tracker) {
        if (tracker_) return false;
        tracker_ = std::move(tracker);
        return true;
    }

    const std::shared_ptr<PackageSourceList>& package_sources() const { return package_sources_; }

private:
    struct Loaded {
        T item;
        DataId id;
        std::string path;
    };

    std::shared_ptr<PackageSourceList> package_sources_;
    std::vector<std::optional<T>> items_;
    detail::TextMap<PathIds> loaded_packages_;
    DataId next_id_ = 1;
    std::shared_ptr<PrepareTracker> tracker_;
};

template <DataItem T> Result<bool, DataError> DataStore<T>::load_package(std::string_view package) {
    if (package.find('/') != std::string_view::npos) return fail(DataError::bad_name());
    if (loaded_packages_.contains(package)) return true;

    // Held for the whole load, every decode included, and released on every
    // way out.
    auto sources = package_sources_->exclusive();
    auto chosen = detail::choose_source(*sources, package);
    if (!chosen) return fail(std::move(chosen).error());
    PackageSource& source = **chosen;

    const std::string_view folder = T::folder_name();
    if (folder.find('/') != std::string_view::npos) return fail(DataError::bad_name());
    std::unique_ptr<EntryIter> entries = source.iter_entries(package, folder);

    // From here on the package counts as loaded, before any file is read: a
    // load that fails below is not tried again.
    PathIds& ids = loaded_packages_.try_emplace(std::string(package)).first->second;

    DataId counter = next_id_;
    std::vector<Loaded> loaded;
    while (auto entry = entries->next()) {
        if (!*entry) return fail(DataError::package_list(std::move(*entry).error()));
        std::string& path = **entry;
        if (path.empty()) continue;
        if (path.front() == '/' || path.back() == '/') return fail(DataError::bad_name());
        if (!T::accepts(path)) continue;

        Result<T, DataError> item = T::load(source, package, path);
        if (!item) return fail(std::move(item).error().at_path(path));

        DataId id;
        if (auto known = ids.find(path); known != ids.end()) {
            id = known->second;
        } else {
            id = counter++;
        }
        loaded.push_back(Loaded{std::move(*item), id, std::move(path)});
    }

    // Commit: every item at once, and the tracker hears of each.
    next_id_ = counter;
    if (items_.size() <= next_id_) items_.resize(next_id_ + 1);
    for (Loaded& record : loaded) {
        items_[record.id] = std::move(record.item);
        ids.insert_or_assign(std::move(record.path), record.id);
        if (tracker_) tracker_->exclusive()->to_prepare.insert(record.id);
    }
    return false;
}

} // namespace orvane::datapack
