#pragma once
// Look-ups of the game's sheets and sounds by package and path. The first
// look-up in a package loads all of that kind's items in it; a look-up that
// fails is fatal, since the game cannot run without its data.

#include <string_view>

#include <orvane_datapack/data_id.hpp>

namespace orvane {
struct GameControl;
}

namespace zandrel {

// The game's one package, and its one sprite sheet.
inline constexpr std::string_view package = "common";
inline constexpr std::string_view objects_sheet = "objects.png";

orvane::datapack::DataId load_sheet(orvane::GameControl& game, std::string_view package,
                                    std::string_view path);
orvane::datapack::DataId load_sound(orvane::GameControl& game, std::string_view package,
                                    std::string_view path);

} // namespace zandrel
