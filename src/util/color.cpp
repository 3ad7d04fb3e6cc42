/*
 * Converts between sRGB encoding and linear light and between HSV and RGB. turn_hue decodes to
 * linear, derives hue, saturation and value, adds d to the hue and re-encodes through hsv_to_srgb.
 */
#include "util/color.hpp"

#include <cmath>

namespace zandrel {

namespace {

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : std::pow(c, 0.41666666f) * 1.055f - 0.055f;
}

} // namespace

Rgb hsv_to_srgb(float h, float s, float v) {
    // The hue wraps into [0, 360) before becoming a sector: h = -30 gives 330, hp 5.5, and the
    // last branch.
    const float hp = (h - std::floor(h / 360.0f) * 360.0f) / 60.0f;
    const float c = s * v;
    const float x = (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f)) * c;
    Rgb rgb;
    if (hp >= 0.0f && hp < 1.0f) rgb = {c, x, 0.0f};
    else if (hp >= 1.0f && hp < 2.0f) rgb = {x, c, 0.0f};
    else if (hp >= 2.0f && hp < 3.0f) rgb = {0.0f, c, x};
    else if (hp >= 3.0f && hp < 4.0f) rgb = {0.0f, x, c};
    else if (hp >= 4.0f && hp < 5.0f) rgb = {x, 0.0f, c};
    else rgb = {c, 0.0f, x};
    const float m = v - c;
    // m lifts all three channels to the value v before each one is re-encoded to sRGB.
    return {linear_to_srgb(rgb.r + m), linear_to_srgb(rgb.g + m), linear_to_srgb(rgb.b + m)};
}

Rgb turn_hue(Rgb srgb, float d) {
    const float r = srgb_to_linear(srgb.r);
    const float g = srgb_to_linear(srgb.g);
    const float b = srgb_to_linear(srgb.b);

    float max, min, n, sector;
    // Pure linear red (1, 0, 0) takes this branch: max 1, min 0, sector 0, n 0, which gives hue 0
    // and saturation 1.
    if (r > g) {
        max = r, min = g, sector = 0.0f, n = g - b;
    } else {
        max = g, min = r, sector = 2.0f, n = b - r;
    }
    if (b > max) {
        max = b, sector = 4.0f, n = r - g;
    } else {
        min = std::fmin(b, min);
    }
    float h = 0.0f, s = 0.0f;
    // A grey (max equal to min) keeps hue and saturation 0, which avoids dividing by zero.
    if (max != min || std::isnan(max) || std::isnan(min)) {
        h = (sector + n / (max - min)) * 60.0f;
        s = (max - min) / max;
    }
    return hsv_to_srgb(h + d, s, max);
}

} // namespace zandrel
