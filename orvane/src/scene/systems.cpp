/*
 * ThinkerSystem's start and end hooks default to doing nothing with their arguments.
 */
#include "orvane/systems.hpp"

namespace orvane {

void ThinkerSystem::start(SceneComponents&, SceneControl&, GameControl&) {}

void ThinkerSystem::end(SceneComponents&, SceneControl&, GameControl&) {}

} // namespace orvane
