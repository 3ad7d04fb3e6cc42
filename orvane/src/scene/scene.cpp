/*
 * NullScene's init only logs a warning that no scene is loaded.
 */
#include "orvane/scene.hpp"

#include <orvane_core/log.hpp>

namespace orvane {

void NullScene::init(GameControl&) {
    ORVANE_WARN("orvane::gameloop", "No scene loaded in gameloop!");
}

} // namespace orvane
