#pragma once
// Named frame animations, shared by every actor that plays them. A set is built
// once when its scene starts and only read afterwards; actors hold it through
// a shared handle and refer to animations by index.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <orvane_datapack/data_id.hpp>

namespace zandrel {

using orvane::datapack::DataId;

struct AnimationFrame {
    double duration = 0.0; // ticks the frame stays
    DataId sheet = 0;
    float width = 0.0f; // pixels; a negative width mirrors the picture
    float height = 0.0f;
    float angle = 0.0f;                  // radians
    std::array<float, 4> texture_rect{}; // x, y, w, h as fractions of the sheet
    float origin_x = 0.5f;               // anchor, as a fraction of the size
    float origin_y = 0.5f;
    std::optional<float> depth; // when set, the sprite takes this depth
};

struct Animation {
    std::vector<AnimationFrame> frames;
    bool looping = true;
};

class AnimationSet {
public:
    AnimationSet() = default;

    // Adds the animation under the name and gives it the next index. A name
    // already in the set keeps its animation; the new one is dropped.
    void add_animation(std::string_view name, Animation animation);

    // Index of the named animation, or nothing for an unknown name.
    std::optional<std::size_t> find(std::string_view name) const;

    std::size_t size() const { return animations_.size(); }
    const Animation& operator[](std::size_t index) const { return animations_[index]; }
    const std::vector<Animation>& animations() const { return animations_; }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::vector<Animation> animations_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> names_;
};

} // namespace zandrel
