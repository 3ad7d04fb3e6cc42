#pragma once
// The sprite queue: every queued sprite is one 64-byte instance record plus a
// batch key. A flush uploads the whole instance array at once and draws each
// run of consecutive entries with equal keys as one instanced draw. Queuing
// only copies: no allocation, no GPU call (except the flush of a full queue).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <orvane/renderer.hpp>

namespace orvane {

// Per-instance vertex record, read once per instance by the vertex shader.
struct SpriteInstance {
    std::array<float, 2> transform_col1;   // a_transform_col1, byte offset 0
    std::array<float, 2> transform_col2;   // a_transform_col2, byte offset 8
    std::array<float, 2> transform_col3;   // a_transform_col3 (translation), byte offset 16
    std::array<float, 2> transform_offset; // a_transform_offset, byte offset 24
    std::array<float, 4> tex_coords;       // a_tex_coords: x, y, width, height, byte offset 32
    std::array<float, 3> color;            // a_color, byte offset 48
    float alpha;                           // a_alpha, byte offset 60
};
static_assert(sizeof(SpriteInstance) == 64);

// What a run of entries shares: entries with equal keys may be drawn together.
struct BatchKey {
    DataId sheet = 0;
    DataId shader = 0; // 0: the built-in program
    bool textured = false;

    bool operator==(const BatchKey&) const = default;
};

// Receives a flush: the whole instance array first, then each run in queue
// order, then the end of the flush.
class RunDrawer {
public:
    virtual ~RunDrawer() = default;
    virtual void upload(const SpriteInstance* instances, std::size_t count) = 0;
    virtual void draw_run(std::size_t start, std::size_t end, const BatchKey& key) = 0;
    virtual void finish() = 0;
};

class SpriteBatch {
public:
    static constexpr std::size_t capacity = 8192;

    // `drawer` must outlive the batch.
    explicit SpriteBatch(RunDrawer& drawer);

    void draw_sprite(const DrawSpriteInfo& info) {
        if (queued_ == capacity) flush();
        SpriteInstance& out = instances_[queued_];
        const auto& m = info.transform.m;
        out.transform_col1 = {m[0], m[1]};
        out.transform_col2 = {m[3], m[4]};
        out.transform_col3 = {m[6], m[7]};
        out.transform_offset = info.offset;
        out.tex_coords = info.texture_rect;
        out.color = info.color;
        out.alpha = info.alpha;
        keys_[queued_] = BatchKey{info.sheet, info.shader, true};
        ++queued_;
    }

    // A quad that covers the whole render target, untextured.
    void draw_fill(const DrawFillInfo& info);

    // Uploads the queue, draws its runs and empties it; always ends with
    // RunDrawer::finish, also when nothing was queued.
    void flush();

    std::size_t queued_count() const { return queued_; }
    const SpriteInstance& instance(std::size_t index) const { return instances_[index]; }
    const BatchKey& key(std::size_t index) const { return keys_[index]; }

private:
    RunDrawer& drawer_;
    std::size_t queued_ = 0;
    std::unique_ptr<std::array<SpriteInstance, capacity>> instance_storage_;
    std::unique_ptr<std::array<BatchKey, capacity>> key_storage_;
    SpriteInstance* instances_;
    BatchKey* keys_;
};

} // namespace orvane
