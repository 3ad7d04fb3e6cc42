/*
 * Tests that NullSoundPlayer accepts every call and plays nothing: plays return voice zero, stops
 * and property sets succeed for any handle, queries report nothing, scale and listener keep their
 * defaults, and syncing leaves the sound store untouched.
 */
#include <orvane/null_sound_player.hpp>

#include <gtest/gtest.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/package_source.hpp>
#include <orvane_datapack/sound.hpp>

using orvane::NullSoundPlayer;
using orvane::VoiceHandle;

TEST(NullSoundPlayer, EveryPlayIsTakenByVoiceZeroAndNothingPlays) {
    NullSoundPlayer player;
    orvane::SoundProperties looping;
    looping.looping = true;
    // The sound id and properties make no difference: every play returns handle {0, 0}.
    EXPECT_EQ(player.play_sound(7), (VoiceHandle{0, 0}));
    EXPECT_EQ(player.play_sound(0), (VoiceHandle{0, 0}));
    EXPECT_EQ(player.play_sound_with(3, looping), (VoiceHandle{0, 0}));

    // Any handle, even one never handed out, stops and takes properties, but
    // never reports any.
    const VoiceHandle never{41, 9};
    EXPECT_TRUE(player.stop_sound(never));
    EXPECT_TRUE(player.set_sound_properties(never, looping));
    EXPECT_FALSE(player.sound_properties(never));
    EXPECT_FALSE(player.sound_properties(VoiceHandle{0, 0}));
    // No voice is ever counted, even after three plays.
    EXPECT_EQ(player.voice_count(), 0u);
}

TEST(NullSoundPlayer, ScaleAndListenerStayPutAndSyncLeavesTheStoreAlone) {
    NullSoundPlayer player;
    player.set_sound_scale(4.0f);
    player.set_listener_position(10.0f, -3.0f);
    // The setter is ignored, so the scale stays at 1.
    EXPECT_EQ(player.sound_scale(), 1.0f);
    EXPECT_EQ(player.listener_position(), (std::pair{0.0f, 0.0f}));

    orvane::datapack::DataStore<orvane::datapack::Sound> sounds(
        orvane::datapack::PackageSourceList::create());
    // Sync reports no change and installs no tracker on the store.
    EXPECT_FALSE(player.sync_sound_store(sounds));
    EXPECT_FALSE(sounds.tracker());
}
