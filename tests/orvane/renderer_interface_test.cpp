/*
 * Tests the renderer interface without a GPU. NullRenderer is expected to keep an identity view
 * through any call order, including draw() twice. RendererError's text is checked through
 * to_string() and fmt. Transform is checked for right-to-left composition, point mapping and
 * y-down rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <orvane/null_renderer.hpp>
#include <orvane/renderer.hpp>
#include <orvane/transform.hpp>

namespace {

using orvane::Transform;

TEST(NullRenderer, ViewTransformStaysIdentityAcrossFrames) {
    orvane::NullRenderer renderer;
    // Built from columns rather than with identity(), so this check does not rely on identity().
    const Transform identity = Transform::from_columns(1, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(renderer.view_transform(), identity);
    for (int i = 0; i < 3; ++i) {
        renderer.draw();
        renderer.draw(); // no frame bookkeeping: a second draw is harmless
        renderer.draw_sprite({});
        renderer.flush();
        renderer.present();
        renderer.recalculate_viewport(480, 264);
        EXPECT_EQ(renderer.view_transform(), identity);
    }
}

TEST(RendererError, ShownForms) {
    EXPECT_EQ(orvane::RendererError::init_failed("no window").to_string(),
              "Renderer init failed: no window");
    EXPECT_EQ(orvane::RendererError::resource_load_failed("x").to_string(),
              "Resource load failed: x");
    EXPECT_EQ(fmt::format("{}", orvane::RendererError::init_failed("No renderers available")),
              "Renderer init failed: No renderers available");
}

TEST(Transform, ComposesRightToLeftAndMapsPoints) {
    // Tr(10, 20) * Sc(2, 3) scales first, then moves.
    const Transform t = Transform::translation(10, 20) * Transform::scaling(2, 3);
    // (1, 1) is scaled to (2, 3) and then moved to (12, 23). In reverse order it is moved to (11,
    // 21) and then scaled to (22, 63).
    EXPECT_EQ(t.apply(1, 1), (std::array<float, 2>{12, 23}));
    EXPECT_EQ((Transform::scaling(2, 3) * Transform::translation(10, 20)).apply(1, 1),
              (std::array<float, 2>{22, 63}));
    // With y down, a quarter turn takes (1, 0) to (0, 1): clockwise on screen.
    const auto p = Transform::rotation(std::numbers::pi_v<float> / 2).apply(1, 0);
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], 1.0f, 1e-6f);
    EXPECT_EQ(Transform::identity() * t, t);
    EXPECT_EQ(t.m[2], 0.0f);
    EXPECT_EQ(t.m[5], 0.0f);
    EXPECT_EQ(t.m[8], 1.0f);
}

} // namespace
