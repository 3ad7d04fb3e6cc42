/*
 * SdlContext initializes SDL with no subsystems and calls SDL_Quit once its last shared owner lets
 * go.
 */
#include "orvane/sdl_context.hpp"

#include <SDL.h>

namespace orvane {

std::shared_ptr<SdlContext> SdlContext::start(std::string& error) {
    if (SDL_Init(0) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::shared_ptr<SdlContext>(new SdlContext());
}

SdlContext::~SdlContext() {
    SDL_Quit();
}

} // namespace orvane
