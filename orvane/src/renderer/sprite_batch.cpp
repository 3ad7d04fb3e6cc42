#include "orvane/sprite_batch.hpp"

namespace orvane {

SpriteBatch::SpriteBatch(RunDrawer& drawer)
    : drawer_(drawer), instance_storage_(std::make_unique<std::array<SpriteInstance, capacity>>()),
      key_storage_(std::make_unique<std::array<BatchKey, capacity>>()),
      instances_(instance_storage_->data()), keys_(key_storage_->data()) {}

void SpriteBatch::draw_fill(const DrawFillInfo& info) {
    if (queued_ == capacity) flush();
    // Maps the unit square onto clip space from (-1, 1) to (1, -1): the whole
    // target, whatever the view transform.
    SpriteInstance& out = instances_[queued_];
    out.transform_col1 = {2.0f, 0.0f};
    out.transform_col2 = {0.0f, -2.0f};
    out.transform_col3 = {-1.0f, 1.0f};
    out.transform_offset = {0.0f, 0.0f};
    out.tex_coords = {0.0f, 0.0f, 1.0f, 1.0f};
    out.color = info.color;
    out.alpha = info.alpha;
    keys_[queued_] = BatchKey{0, info.shader, false};
    ++queued_;
}

void SpriteBatch::flush() {
    if (queued_ > 0) {
        // The whole array goes up in one write, stale entries included.
        drawer_.upload(instances_, capacity);
        std::size_t start = 0;
        for (std::size_t i = 1; i <= queued_; ++i) {
            if (i == queued_ || !(keys_[i] == keys_[start])) {
                drawer_.draw_run(start, i, keys_[start]);
                start = i;
            }
        }
        queued_ = 0;
    }
    drawer_.finish();
}

} // namespace orvane
