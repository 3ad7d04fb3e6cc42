#pragma once
// A 3 x 3 f32 matrix stored column by column (m0..m8), applied to column
// vectors (x, y, 1). Column 3 is the translation. The sprite pipeline reads
// only m0, m1, m3, m4, m6 and m7 and treats the third row as (0, 0, 1).

#include <array>
#include <cmath>

namespace orvane {

struct Transform {
    std::array<float, 9> m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    static constexpr Transform identity() { return Transform{}; }

    static constexpr Transform from_columns(float a0, float a1, float a2, float b0, float b1,
                                            float b2, float c0, float c1, float c2) {
        return Transform{{a0, a1, a2, b0, b1, b2, c0, c1, c2}};
    }

    // Tr(x, y): moves by (x, y).
    static constexpr Transform translation(float x, float y) {
        return from_columns(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f);
    }

    // Sc(w, h): scales by w and h.
    static constexpr Transform scaling(float w, float h) {
        return from_columns(w, 0.0f, 0.0f, 0.0f, h, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Rot(theta): columns (cos, sin, 0), (-sin, cos, 0), (0, 0, 1). With y
    // growing downwards in base pixels, a positive angle turns clockwise.
    static Transform rotation(float radians) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return from_columns(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Maps the point (x, y) (third row taken as (0, 0, 1)).
    constexpr std::array<float, 2> apply(float x, float y) const {
        return {m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7]};
    }

    constexpr bool operator==(const Transform&) const = default;
};

// A * B applies B first.
constexpr Transform operator*(const Transform& a, const Transform& b) {
    Transform r;
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a.m[k * 3 + row] * b.m[col * 3 + k];
            r.m[col * 3 + row] = sum;
        }
    }
    return r;
}

} // namespace orvane
