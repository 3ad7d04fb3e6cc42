#include "util/color.hpp"

#include <gtest/gtest.h>

using zandrel::hsv_to_srgb;
using zandrel::Rgb;
using zandrel::turn_hue;

namespace {

void expect_near(Rgb actual, Rgb expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

} // namespace

TEST(Color, HsvToSrgbWrapsHuesAndEncodes) {
    struct Case {
        float h, s, v;
        Rgb expected;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}},
        {120, 1, 1, {0, 1, 0}},
        {300, 1, 1, {1, 0, 1}},
        {-60, 1, 1, {1, 0, 1}},
        {0, 1, 1, {1, 0, 0}},
        {360, 1, 1, {1, 0, 0}},
        {720 + 240, 1, 1, {0, 0, 1}},
        // Linear 0.5 grey encodes to about 0.7354.
        {42, 0, 0.5f, {0.735357f, 0.735357f, 0.735357f}},
    };
    for (const Case& c : cases) expect_near(hsv_to_srgb(c.h, c.s, c.v), c.expected);
    // 360 degrees is the same colour as 0 for any saturation and value.
    expect_near(hsv_to_srgb(360, 0.4f, 0.7f), hsv_to_srgb(0, 0.4f, 0.7f));
}

TEST(Color, TurnHueKeepsTheColourForNoTurn) {
    expect_near(turn_hue({0.5f, 0.1f, 0.1f}, 0), {0.5f, 0.1f, 0.1f});
    expect_near(turn_hue({0.72f, 0.42f, 0.42f}, 0), {0.72f, 0.42f, 0.42f});
}

TEST(Color, TurnHueMovesTheHueOfTheTitleColour) {
    // The title background: (0.7, 0.3, 0.3) is hue 0 with these s and v in
    // linear light, so turning it equals converting at the turned hue.
    for (float d : {-0.0625f * 100, 90.0f, 200.0f, -360.0f})
        expect_near(turn_hue({0.7f, 0.3f, 0.3f}, d), hsv_to_srgb(d, 0.83651596f, 0.44798842f),
                    1e-4f);
    // A green-dominant and a blue-dominant colour go through the other sectors.
    expect_near(turn_hue({0.1f, 0.8f, 0.1f}, 120), turn_hue({0.1f, 0.1f, 0.8f}, 0), 1e-4f);
    expect_near(turn_hue({0.1f, 0.1f, 0.8f}, 120), turn_hue({0.8f, 0.1f, 0.1f}, 0), 1e-4f);
}

TEST(Color, ValuesAboveOneAreNotClamped) {
    // The game-over tile colour at k = 1 has red 1.2.
    const Rgb tile = turn_hue({1.2f, 0.7f, 0.7f}, 0);
    EXPECT_NEAR(tile.r, 1.2f, 1e-4f);
}
