/*
 * Builds an error message prefixed by the kind of audio failure, or gives the bare text otherwise.
 */
#include "orvane/sound_player.hpp"

namespace orvane {

std::string AudioError::to_string() const {
    switch (kind) {
    case Kind::OpenAlFailed: return fmt::format("OpenAL failed: {}", text);
    case Kind::ResourceLoadFailed: return fmt::format("Failed to load resource: {}", text);
    }
    return text;
}

} // namespace orvane
