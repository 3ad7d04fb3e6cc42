#include "orvane_datapack/data_store.hpp"

namespace orvane::datapack {

namespace detail {

Result<PackageSource*, DataError> choose_source(PackageSourceList::Sources& sources,
                                                std::string_view package) {
    for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
        if (!(*source)->has_package(package)) continue;
        // Asked once more: a source whose package vanished meanwhile has none.
        if (!(*source)->has_package(package)) break;
        return source->get();
    }
    return fail(DataError::package_not_found());
}

} // namespace detail

} // namespace orvane::datapack
