#include "orvane_datapack/data_store.hpp"

namespace orvane::datapack {

namespace detail {

Result<PackageSource*, DataError> choose_source(PackageSourceList::Sources& sources,
                                                std::string_view package) {
    // A source would resolve these names to its own root or to the folder
    // above it, and a NUL byte would cut a name short: they are no package,
    // and no source is asked. (A "/" is refused as a bad name before this.)
    if (package.empty() || package == "." || package == ".." ||
        package.find('\0') != std::string_view::npos) {
        return fail(DataError::package_not_found());
    }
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
