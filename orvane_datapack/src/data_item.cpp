/*
 * Builds a package file's path as package/folder/path and tests file names for a suffix.
 */
#include "orvane_datapack/data_item.hpp"

namespace orvane::datapack {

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
    // Paths shorter than four bytes fail whatever the suffix; ".png" itself passes.
    return path.size() >= 4 && path.ends_with(suffix);
}

} // namespace orvane::datapack
