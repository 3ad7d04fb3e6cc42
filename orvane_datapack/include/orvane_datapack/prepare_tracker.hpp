#pragma once
// The change record shared by one DataStore and the PreparedStore that follows
// it: the ids filled since the last sync, and ids whose prepared objects are to
// be released. Every change takes exclusive access; a conflicting access is a
// fatal error.

#include <memory>
#include <unordered_set>

#include "orvane_datapack/counted_access.hpp"
#include "orvane_datapack/data_id.hpp"

namespace orvane::datapack {

class PrepareTracker {
public:
    struct Sets {
        std::unordered_set<DataId> to_prepare;
        std::unordered_set<DataId> to_unprepare;
    };

    SharedAccess<Sets> shared() const { return sets_.shared(); }
    ExclusiveAccess<Sets> exclusive() { return sets_.exclusive(); }

private:
    Counted<Sets> sets_{"PrepareTracker"};
};

} // namespace orvane::datapack
