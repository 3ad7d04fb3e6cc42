/*
 * Checks that each AudioError kind renders as a fixed prefix plus its text, both through
 * to_string() and through fmt formatting, and pins every field of the default sound properties.
 */
#include <orvane/sound_player.hpp>

#include <gtest/gtest.h>

using orvane::AudioError;

TEST(AudioError, ShownFormsCarryTheText) {
    struct Case {
        AudioError error;
        const char* shown;
    };
    const Case cases[] = {
        {AudioError::open_al_failed("invalid device"), "OpenAL failed: invalid device"},
        {AudioError::resource_load_failed("no store"), "Failed to load resource: no store"},
        {AudioError::open_al_failed(""), "OpenAL failed: "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.shown);
        EXPECT_EQ(fmt::format("{}", c.error), c.shown);
    }
}

TEST(SoundProperties, DefaultsPlayOnceAtFullVolumeOnTheListener) {
    constexpr orvane::SoundProperties p = orvane::default_sound_properties;
    EXPECT_EQ(p.gain, 1.0f);
    EXPECT_EQ(p.pitch, 1.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.falloff, 1.0f);
    EXPECT_EQ(p.radius, 0.0f);
    EXPECT_TRUE(p.relative);
    EXPECT_FALSE(p.looping);
}
