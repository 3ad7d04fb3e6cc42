#pragma once
// What a DataStore needs of its item kind: the kind's folder inside a package,
// which entry paths are items of the kind, and the loader that opens and
// decodes one of them through a package source.

#include <concepts>
#include <string>
#include <string_view>

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

template <typename T>
concept DataItem = std::movable<T> && requires(PackageSource& source, std::string_view text) {
    { T::folder_name() } -> std::convertible_to<std::string_view>;
    { T::accepts(text) } -> std::same_as<bool>;
    { T::load(source, text, text) } -> std::same_as<Result<T, DataError>>;
};

// The path a loader opens: package, "/", folder, "/", entry path.
std::string item_file_path(std::string_view package, std::string_view folder,
                           std::string_view path);

// Whether `path` is at least four bytes long and ends in exactly `suffix`.
bool has_suffix(std::string_view path, std::string_view suffix);

} // namespace orvane::datapack
