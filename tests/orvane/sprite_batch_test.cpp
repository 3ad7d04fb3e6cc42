/*
 * Tests SpriteBatch, which copies each sprite or fill request into a fixed array of capacity
 * instances, with a key per entry. On flush it hands the whole array to a RunDrawer in one upload,
 * makes one draw_run per stretch of equal neighbouring keys, and then calls finish. A request
 * beyond capacity flushes the full queue first. RecordingDrawer records these calls so their order
 * and content can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <orvane/sprite_batch.hpp>

namespace {

using orvane::BatchKey;
using orvane::DrawSpriteInfo;
using orvane::SpriteBatch;
using orvane::SpriteInstance;

// Records what a flush hands to the GPU side.
struct RecordingDrawer final : orvane::RunDrawer {
    // One draw_run call: the entries from start up to, but not including, end share key.
    struct Run {
        std::size_t start, end;
        BatchKey key;
        bool operator==(const Run&) const = default;
    };
    std::vector<std::string> calls;
    std::vector<Run> runs;
    std::size_t uploaded = 0;
    std::vector<SpriteInstance> first_uploaded;

    void upload(const SpriteInstance* instances, std::size_t count) override {
        calls.push_back("upload");
        uploaded = count;
        // Copies the first two entries, which the tests inspect after the batch has moved on; the
        // upload here is always the whole array.
        first_uploaded.assign(instances, instances + 2);
    }
    void draw_run(std::size_t start, std::size_t end, const BatchKey& key) override {
        calls.push_back("run");
        runs.push_back({start, end, key});
    }
    void finish() override { calls.push_back("finish"); }
};

// Leaves every other field at DrawSpriteInfo's defaults, with shader 0 unless given.
DrawSpriteInfo sprite(orvane::DataId sheet, orvane::DataId shader = 0) {
    DrawSpriteInfo info;
    info.sheet = sheet;
    info.shader = shader;
    return info;
}

TEST(SpriteBatch, EqualNeighboursFormRunsThatAreNeverMerged) {
    RecordingDrawer drawer;
    SpriteBatch batch(drawer);
    // Keys A, A, B, A; then a different shader and an untextured fill.
    batch.draw_sprite(sprite(3));
    batch.draw_sprite(sprite(3));
    batch.draw_sprite(sprite(4));
    batch.draw_sprite(sprite(3));
    batch.draw_sprite(sprite(3, 9));
    batch.draw_fill({});
    batch.flush();

    // A key is the sheet, the shader and whether the entry is textured.
    const BatchKey a{3, 0, true};
    const std::vector<RecordingDrawer::Run> expected = {
        {0, 2, a}, {2, 3, {4, 0, true}}, {3, 4, a}, {4, 5, {3, 9, true}}, {5, 6, {0, 0, false}}};
    EXPECT_EQ(drawer.runs, expected);
    EXPECT_EQ(drawer.uploaded, SpriteBatch::capacity) << "the whole array goes up at once";
    EXPECT_EQ(drawer.calls.front(), "upload");
    EXPECT_EQ(drawer.calls.back(), "finish");
    EXPECT_EQ(batch.queued_count(), 0u);
}

TEST(SpriteBatch, OneSheetOneRun) {
    RecordingDrawer drawer;
    SpriteBatch batch(drawer);
    for (std::size_t i = 0; i < SpriteBatch::capacity; ++i)
        batch.draw_sprite(sprite(1));
    // Exactly capacity entries fill the queue without triggering a flush.
    EXPECT_TRUE(drawer.calls.empty()) << "8192 sprites fit without an early flush";
    batch.flush();
    ASSERT_EQ(drawer.runs.size(), 1u);
    EXPECT_EQ(drawer.runs[0], (RecordingDrawer::Run{0, SpriteBatch::capacity, {1, 0, true}}));
}

TEST(SpriteBatch, The8193rdSpriteFlushesTheFullQueueFirst) {
    RecordingDrawer drawer;
    SpriteBatch batch(drawer);
    for (std::size_t i = 0; i < SpriteBatch::capacity; ++i)
        batch.draw_sprite(sprite(1));
    // The full queue goes out as one run of 8192 entries, and then this sprite becomes the only
    // queued entry.
    batch.draw_sprite(sprite(2));
    EXPECT_EQ(drawer.calls, (std::vector<std::string>{"upload", "run", "finish"}));
    ASSERT_EQ(drawer.runs.size(), 1u);
    EXPECT_EQ(drawer.runs[0].end, SpriteBatch::capacity);
    EXPECT_EQ(batch.queued_count(), 1u);
    EXPECT_EQ(batch.key(0), (BatchKey{2, 0, true})) << "it queues itself as entry 0";
}

TEST(SpriteBatch, EmptyFlushOnlyFinishes) {
    RecordingDrawer drawer;
    SpriteBatch batch(drawer);
    // With nothing queued there is no upload and no run.
    batch.flush();
    EXPECT_EQ(drawer.calls, (std::vector<std::string>{"finish"}));
}

TEST(SpriteBatch, EntriesCopyTheRequestAtTheCall) {
    RecordingDrawer drawer;
    SpriteBatch batch(drawer);
    DrawSpriteInfo info;
    info.sheet = 5;
    // Third row deliberately not (0, 0, 1): it is not stored.
    info.transform = orvane::Transform::from_columns(1, 2, 7, 3, 4, 8, 5, 6, 9);
    info.offset = {-0.5f, -0.25f};
    info.texture_rect = {0.1f, 0.2f, 0.3f, 0.4f};
    info.color = {0.5f, 0.6f, 0.7f};
    info.alpha = 0.8f;
    batch.draw_sprite(info);
    info.sheet = 6; // changing the record afterwards changes nothing queued
    info.alpha = 0.0f;
    // draw_fill takes no sheet, so its key has sheet 0 and textured false.
    batch.draw_fill({.shader = 2, .color = {0.1f, 0.2f, 0.3f}, .alpha = 0.4f});

    const SpriteInstance& s = batch.instance(0);
    EXPECT_EQ(s.transform_col1, (std::array<float, 2>{1, 2}));
    EXPECT_EQ(s.transform_col2, (std::array<float, 2>{3, 4}));
    EXPECT_EQ(s.transform_col3, (std::array<float, 2>{5, 6}));
    EXPECT_EQ(s.transform_offset, (std::array<float, 2>{-0.5f, -0.25f}));
    EXPECT_EQ(s.tex_coords, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(s.color, (std::array<float, 3>{0.5f, 0.6f, 0.7f}));
    EXPECT_EQ(s.alpha, 0.8f);
    EXPECT_EQ(batch.key(0), (BatchKey{5, 0, true}));

    // The fill maps the unit square onto clip space (-1, 1) .. (1, -1).
    const SpriteInstance& f = batch.instance(1);
    EXPECT_EQ(f.transform_col1, (std::array<float, 2>{2, 0}));
    EXPECT_EQ(f.transform_col2, (std::array<float, 2>{0, -2}));
    // Corner (1, 1) of the unit square maps to (2*1 - 1, -2*1 + 1) = (1, -1), and corner (0, 0)
    // maps to (-1, 1).
    EXPECT_EQ(f.transform_col3, (std::array<float, 2>{-1, 1}));
    EXPECT_EQ(f.tex_coords, (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(f.color, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(f.alpha, 0.4f);
    EXPECT_EQ(batch.key(1), (BatchKey{0, 2, false}));

    batch.flush();
    // The uploaded copy keeps alpha 0.8, although info.alpha was set to 0 after queuing.
    EXPECT_EQ(drawer.first_uploaded[0].alpha, 0.8f);
}

} // namespace
