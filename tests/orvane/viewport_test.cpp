/*
 * Checks compute_viewport against a 480 x 264 base. In upscale mode the view size is relative to
 * the base: it is stretched along the axis where the window has more room, with half the extra as
 * offset, and no clip is set. The integer factor is the smaller of the two window-to-base ratios,
 * rounded. In direct mode the view is in base units at the smaller ratio, the clip is the base
 * area scaled into the drawable's pixels and centred, and the previous factor passes through.
 */
#include <gtest/gtest.h>

#include <orvane/viewport.hpp>

#include <ostream>

namespace orvane {
// Failures show a clip as left, bottom, width x height.
void PrintTo(const ClipRect& clip, std::ostream* out) {
    *out << clip.left << ", " << clip.bottom << ", " << clip.width << " x " << clip.height;
}
} // namespace orvane

namespace {

using orvane::ClipRect;
using orvane::compute_viewport;
using orvane::Viewport;

struct UpscaleCase {
    std::uint32_t w, h;
    std::array<float, 2> view_size;
    std::array<float, 2> view_offset;
    std::uint32_t factor;
};

// Base 480 x 264.
TEST(Viewport, UpscaleModeTable) {
    // For 1920 x 1080 the window aspect, 1.7778, is below the base's 1.8182, so the height grows
    // to 1.8182 / 1.7778 = 1.0227 with offset 0.0114. The factor is round(min(4, 4.09)) = 4.
    const UpscaleCase cases[] = {
        {960, 528, {1.0f, 1.0f}, {0.0f, 0.0f}, 2},
        {1920, 1080, {1.0f, 1.0227273f}, {0.0f, 0.0113636f}, 4},
        {1280, 720, {1.0f, 1.0227273f}, {0.0f, 0.0113636f}, 3},  // round(2.667), not 2
        {2560, 1080, {1.3037037f, 1.0f}, {0.1518519f, 0.0f}, 4}, // round(4.09)
        {300, 200, {1.0f, 1.2121212f}, {0.0f, 0.1060606f}, 1},   // smaller than the base
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Viewport v = compute_viewport(c.w, c.h, c.w, c.h, 480, 264, true, Viewport{});
        EXPECT_NEAR(v.view_size[0], c.view_size[0], 1e-5);
        EXPECT_NEAR(v.view_size[1], c.view_size[1], 1e-5);
        EXPECT_NEAR(v.view_offset[0], c.view_offset[0], 1e-5);
        EXPECT_NEAR(v.view_offset[1], c.view_offset[1], 1e-5);
        EXPECT_EQ(v.upscale_factor, c.factor);
        EXPECT_FALSE(v.clip.has_value());
    }
}

struct DirectCase {
    std::uint32_t w, h;   // window coordinates
    std::uint32_t dw, dh; // drawable pixels
    std::array<float, 2> view_size;
    std::array<float, 2> view_offset;
    ClipRect clip;
};

TEST(Viewport, DirectModeTable) {
    // For 1920 x 1080 the scale is min(1920/480, 1080/264) = 4, so the view is 480 x 270 with
    // offset 3. The clip is 264 * 4 = 1056 rows high, with (1080 - 1056) / 2 = 12 rows below it.
    const DirectCase cases[] = {
        {960, 528, 960, 528, {480.0f, 264.0f}, {0.0f, 0.0f}, {0, 0, 960, 528}},
        {1920, 1080, 1920, 1080, {480.0f, 270.0f}, {0.0f, 3.0f}, {0, 12, 1920, 1056}},
        {1280, 720, 1280, 720, {480.0f, 270.0f}, {0.0f, 3.0f}, {0, 8, 1280, 704}},
        {2560, 1080, 2560, 1080, {625.7778f, 264.0f}, {72.8889f, 0.0f}, {298, 0, 1963, 1080}},
        // 18 rows stay black at the top, 17 at the bottom.
        {300, 200, 300, 200, {480.0f, 320.0f}, {0.0f, 28.0f}, {0, 17, 300, 165}},
        // A 2x display: the same view, the clip in the drawable's pixels.
        {960, 528, 1920, 1056, {480.0f, 264.0f}, {0.0f, 0.0f}, {0, 0, 1920, 1056}},
        {1920, 1080, 3840, 2160, {480.0f, 270.0f}, {0.0f, 3.0f}, {0, 24, 3840, 2112}},
        {2560, 1080, 5120, 2160, {625.7778f, 264.0f}, {72.8889f, 0.0f}, {596, 0, 3927, 2160}},
        {300, 200, 600, 400, {480.0f, 320.0f}, {0.0f, 28.0f}, {0, 35, 600, 330}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << " x " << c.h << " drawn at " << c.dw << " x " << c.dh);
        Viewport previous;
        // A factor no case would compute shows that direct mode passes the previous one through.
        previous.upscale_factor = 7;
        const Viewport v = compute_viewport(c.w, c.h, c.dw, c.dh, 480, 264, false, previous);
        EXPECT_NEAR(v.view_size[0], c.view_size[0], 1e-3);
        EXPECT_NEAR(v.view_size[1], c.view_size[1], 1e-3);
        EXPECT_NEAR(v.view_offset[0], c.view_offset[0], 1e-3);
        EXPECT_NEAR(v.view_offset[1], c.view_offset[1], 1e-3);
        ASSERT_TRUE(v.clip.has_value());
        EXPECT_EQ(*v.clip, c.clip);
        EXPECT_EQ(v.upscale_factor, 7u) << "direct mode leaves the factor alone";
    }
}

TEST(Viewport, DegenerateWindowSizesSaturate) {
    // A zero-height window makes the aspect infinite; nothing may wrap.
    const Viewport up = compute_viewport(0, 0, 0, 0, 480, 264, true, Viewport{});
    EXPECT_EQ(up.upscale_factor, 1u);
    const Viewport huge =
        compute_viewport(4'000'000'000u, 1, 4'000'000'000u, 1, 1, 1, true, Viewport{});
    EXPECT_EQ(huge.upscale_factor, 1u); // h / bh = 1 when the window is wider
    const Viewport direct = compute_viewport(0, 0, 0, 0, 480, 264, false, Viewport{});
    ASSERT_TRUE(direct.clip.has_value());
    // With zero drawable pixels the clip collapses to an empty rectangle at the origin.
    EXPECT_EQ(*direct.clip, (ClipRect{0, 0, 0, 0}));
}

} // namespace
