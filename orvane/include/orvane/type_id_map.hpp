#pragma once
// A small open-addressing map keyed by TypeId. Type ids are addresses, often
// close together; the Fibonacci multiply spreads them over the table, so a
// lookup is one multiply, one shift and, almost always, a single probe.
// Entries are never erased; the table doubles when it is half full, and a map
// made with room for n entries never grows before n.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <orvane_core/type_id.hpp>

namespace orvane {

template <typename V> class TypeIdMap {
public:
    explicit TypeIdMap(std::size_t room = 8) {
        entries_.resize(std::bit_ceil(room < 4 ? std::size_t{8} : room * 2));
        shift_ = 64 - std::countr_zero(entries_.size());
    }

    std::size_t size() const { return size_; }

    V* find(TypeId key) {
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            Entry& entry = entries_[i];
            if (!entry.used) return nullptr;
            if (entry.key == key) return &entry.value;
        }
    }
    const V* find(TypeId key) const { return const_cast<TypeIdMap*>(this)->find(key); }

    bool contains(TypeId key) const { return find(key) != nullptr; }

    // Inserts value under key unless key is present; returns the stored value.
    V& insert(TypeId key, V value) {
        if (V* found = find(key)) return *found;
        if ((size_ + 1) * 2 > entries_.size()) grow();
        Entry& entry = place(key);
        entry.value = std::move(value);
        ++size_;
        return entry.value;
    }

private:
    struct Entry {
        TypeId key = 0;
        V value{};
        bool used = false;
    };

    std::size_t mask() const { return entries_.size() - 1; }
    std::size_t home(TypeId key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    // The free entry where key goes; marks it used.
    Entry& place(TypeId key) {
        std::size_t i = home(key);
        while (entries_[i].used)
            i = (i + 1) & mask();
        entries_[i].used = true;
        entries_[i].key = key;
        return entries_[i];
    }

    void grow() {
        std::vector<Entry> old = std::move(entries_);
        entries_.clear();
        entries_.resize(old.size() * 2);
        shift_ = 64 - std::countr_zero(entries_.size());
        for (Entry& entry : old)
            if (entry.used) place(entry.key).value = std::move(entry.value);
    }

    std::vector<Entry> entries_;
    int shift_ = 0;
    std::size_t size_ = 0;
};

} // namespace orvane
