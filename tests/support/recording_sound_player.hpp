/*
 * Stands in for the sound output in tests. Every SoundPlayer call is a no-op or gives a fixed
 * answer, except that each play request is appended to plays. A test can therefore run a system
 * and then read back which sounds it asked for and with which properties. A plain play_sound goes
 * through play_sound_with using default_sound_properties, so both kinds of request are recorded
 * the same way.
 */
#pragma once
// A SoundPlayer that plays nothing and keeps every play request, so tests can
// check which sounds a system played and with which properties.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <orvane/sound_player.hpp>

namespace orvane::testing {

class RecordingSoundPlayer final : public SoundPlayer {
public:
    struct Play {
        datapack::DataId sound;
        SoundProperties properties;
    };
    std::vector<Play> plays;

    float sound_scale() const override { return 1.0f; }
    void set_sound_scale(float) override {}
    std::pair<float, float> listener_position() const override { return {0.0f, 0.0f}; }
    void set_listener_position(float, float) override {}
    std::optional<VoiceHandle> play_sound(datapack::DataId sound) override {
        return play_sound_with(sound, default_sound_properties);
    }
    std::optional<VoiceHandle> play_sound_with(datapack::DataId sound,
                                               const SoundProperties& properties) override {
        plays.push_back({sound, properties});
        // The second handle value is the number of plays recorded so far, so the first play gets 1
        // and the second gets 2, and each play's handle differs even though no voice exists behind
        // it.
        return VoiceHandle{0, plays.size()};
    }
    bool stop_sound(const VoiceHandle&) override { return true; }
    std::optional<SoundProperties> sound_properties(const VoiceHandle&) const override {
        return std::nullopt;
    }
    bool set_sound_properties(const VoiceHandle&, const SoundProperties&) override { return true; }
    // Nothing is ever played, so there is never a voice to count, and stop or property calls
    // report success without effect.
    std::uint64_t voice_count() const override { return 0; }
    std::optional<datapack::PreparedStoreError>
    sync_sound_store(datapack::DataStore<datapack::Sound>&) override {
        return std::nullopt;
    }

    // The sounds played, in order.
    std::vector<datapack::DataId> sounds() const {
        std::vector<datapack::DataId> ids;
        for (const Play& p : plays)
            ids.push_back(p.sound);
        return ids;
    }
};

} // namespace orvane::testing
