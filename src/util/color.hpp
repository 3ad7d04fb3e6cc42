#pragma once
// Colour helpers for the hue-tinted parts of the screen: the background, the
// tile map and the title screen start from fixed reddish colours whose hue is
// turned in linear light.

namespace zandrel {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A hue in degrees (any value; it wraps), a saturation and a value of a
// linear-light colour, as sRGB-encoded red, green and blue. Values above 1
// are not clamped.
Rgb hsv_to_srgb(float h, float s, float v);

// The sRGB colour with its hue, taken in linear light, turned by d degrees.
Rgb turn_hue(Rgb srgb, float d);

} // namespace zandrel
