/*
 * Formats a renderer error as text prefixed by its kind.
 */
#include "orvane/renderer.hpp"

namespace orvane {

std::string RendererError::to_string() const {
    switch (kind) {
    case Kind::InitFailed: return fmt::format("Renderer init failed: {}", text);
    case Kind::ResourceLoadFailed: return fmt::format("Resource load failed: {}", text);
    }
    // Reached only by a kind outside the listed ones; it returns the bare text.
    return text;
}

} // namespace orvane
