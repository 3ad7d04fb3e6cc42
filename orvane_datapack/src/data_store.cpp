#include "orvane_datapack/data_store.hpp"

#include <ranges>

namespace orvane::datapack {

namespace detail {

Result<PackageSource*, DataError> choose_source(PackageSourceList::Sources& sources,
                                                std::string_view package) {
    for (auto& source : std::views::reverse(sources)) {
        if (!source->has_package(package)) continue;
        // Asked once more: a source whose package vanished meanwhile has none.
        if (!source->has_package(package)) break;
        return source.get();
    }
    return fail(DataError::package_not_found());
}

} // namespace detail

std::string item_file_path(std::string_view package, std::string_view folder,
                           std::string_view path) {
    std::string full;
    full.reserve(package.size() + folder.size() + path.size() + 2);
    full += package;
    full += '/';
    full += folder;
    full += '/';
    full += path;
    return full;
}

bool has_suffix(std::string_view path, std::string_view suffix) {
    return path.size() >= 4 && path.ends_with(suffix);
}

} // namespace orvane::datapack
