#include "util/resources.hpp"

#include <orvane/game_control.hpp>
#include <orvane_core/panic.hpp>
#include <orvane_datapack/data_error.hpp>

namespace zandrel {

namespace {

// What a failed look-up blames: the file whose load failed, else the folder
// whose listing failed (relative to the package, e.g. "sheets"), else the path
// looked up.
std::string_view failed_name(const orvane::datapack::DataError& error, std::string_view path) {
    if (!error.path.empty()) return error.path;
    if (const auto* list_error = error.list_error(); list_error && !list_error->folder.empty())
        return list_error->folder;
    return path;
}

template <typename Store>
orvane::datapack::DataId find_or_fail(Store& store, std::string_view package,
                                      std::string_view path) {
    auto id = store.find_id(package, path);
    if (!id) {
        // The first look-up in a package loads all of its files: name the file
        // or the folder that failed, which need not be the one looked up. The
        // names come from the data folder, so a line break or an escape code
        // in them is shown escaped, not written out.
        const auto& error = id.error();
        ORVANE_PANIC("Failed to load {}/{}: {}", orvane::datapack::name_escaped(package),
                     orvane::datapack::name_escaped(failed_name(error, path)), error);
    }
    return id.value();
}

} // namespace

orvane::datapack::DataId load_sheet(orvane::GameControl& game, std::string_view package,
                                    std::string_view path) {
    return find_or_fail(game.resources.sheets, package, path);
}

orvane::datapack::DataId load_sound(orvane::GameControl& game, std::string_view package,
                                    std::string_view path) {
    return find_or_fail(game.resources.sounds, package, path);
}

} // namespace zandrel
