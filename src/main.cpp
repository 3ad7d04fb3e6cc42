// The game's entry point: configures the engine for Zandrel, binds the input
// actions, makes the "data" folder the package source and runs the loop from
// the title scene until the player quits.

#include <memory>

#include <orvane/game_info.hpp>
#include <orvane/gameloop.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "scenetypes/titlescene.hpp"

namespace {

orvane::GameInfo zandrel_info() {
    orvane::GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    info.logic_rate = 60.0;
    info.fps_limit = 120.0;
    info.base_width = 480;
    info.base_height = 264;
    info.window_scale = 2;
    info.texture_filtering = false;
    info.upscale_mode = true;
    info.fullscreen = false;
    info.interpolate = false;
    info.kiosk = false;
    return info;
}

// Each direction has a key, a d-pad button and a left-stick direction;
// "accept" is Return or start, "cancel" Escape or back.
constexpr struct {
    const char* action;
    const char* source;
} bindings[] = {
    {"up", "up"},
    {"down", "down"},
    {"left", "left"},
    {"right", "right"},
    {"accept", "return"},
    {"cancel", "escape"},
    {"up", "gamepad up"},
    {"up", "gamepad lstick up"},
    {"down", "gamepad down"},
    {"down", "gamepad lstick down"},
    {"left", "gamepad left"},
    {"left", "gamepad lstick left"},
    {"right", "gamepad right"},
    {"right", "gamepad lstick right"},
    {"accept", "gamepad start"},
    {"cancel", "gamepad back"},
};

} // namespace

int main(int argc, char** argv) {
    auto made = orvane::Gameloop::create(zandrel_info(), argc, argv);
    if (!made) orvane::startup_failed(made.error());
    orvane::Gameloop& loop = *made;
    orvane::GameControl& game = loop.control();

    for (const auto& binding : bindings) game.input.add_binding(binding.action, binding.source);

    // Packages are read from the folder "data" below the working directory.
    game.package_sources->add_source(std::make_unique<orvane::datapack::FilesystemSource>("data"));

    game.goto_new_scene(std::make_unique<orvane::GenericScene<zandrel::TitleScene>>());
    loop.run();
    return 0;
}
