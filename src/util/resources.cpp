#include "util/resources.hpp"

#include <orvane/game_control.hpp>
#include <orvane_core/panic.hpp>

namespace zandrel {

namespace {

template <typename Store>
orvane::datapack::DataId find_or_fail(Store& store, std::string_view package,
                                      std::string_view path) {
    auto id = store.find_id(package, path);
    if (!id) {
        // The first look-up in a package loads all of its files: name the one
        // that failed, which need not be the one looked up.
        const auto& error = id.error();
        ORVANE_PANIC("Failed to load {}/{}: {}", package, error.path.empty() ? path : error.path,
                     error);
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
