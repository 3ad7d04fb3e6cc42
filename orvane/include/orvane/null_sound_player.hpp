#pragma once
// The silent sound back-end: plays nothing and reports every play as taken
// by voice 0. Used when the engine runs without SDL2.

#include <orvane/sound_player.hpp>

namespace orvane {

class NullSoundPlayer final : public SoundPlayer {
public:
    float sound_scale() const override;
    void set_sound_scale(float scale) override;
    std::pair<float, float> listener_position() const override;
    void set_listener_position(float x, float y) override;
    std::optional<VoiceHandle> play_sound(datapack::DataId sound) override;
    std::optional<VoiceHandle> play_sound_with(datapack::DataId sound,
                                               const SoundProperties& properties) override;
    bool stop_sound(const VoiceHandle& voice) override;
    std::optional<SoundProperties> sound_properties(const VoiceHandle& voice) const override;
    bool set_sound_properties(const VoiceHandle& voice, const SoundProperties& properties) override;
    std::uint64_t voice_count() const override;
    std::optional<datapack::PreparedStoreError>
    sync_sound_store(datapack::DataStore<datapack::Sound>& sounds) override;
};

} // namespace orvane
