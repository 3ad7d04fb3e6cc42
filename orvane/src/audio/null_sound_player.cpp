/*
 * A sound player that plays nothing. The setters discard their input, and the getters report a
 * scale of 1 and a listener at the origin. Each play reports success with the handle {0, 0}, even
 * though no voice exists.
 */
#include "orvane/null_sound_player.hpp"

namespace orvane {

float NullSoundPlayer::sound_scale() const {
    return 1.0f;
}

void NullSoundPlayer::set_sound_scale(float) {}

std::pair<float, float> NullSoundPlayer::listener_position() const {
    return {0.0f, 0.0f};
}

void NullSoundPlayer::set_listener_position(float, float) {}

std::optional<VoiceHandle> NullSoundPlayer::play_sound(datapack::DataId sound) {
    return play_sound_with(sound, default_sound_properties);
}

std::optional<VoiceHandle> NullSoundPlayer::play_sound_with(datapack::DataId,
                                                            const SoundProperties&) {
    // Present even with no voices, so callers treat every play as started. Likewise stop and
    // set_sound_properties return true, while sound_properties stays empty.
    return VoiceHandle{0, 0};
}

bool NullSoundPlayer::stop_sound(const VoiceHandle&) {
    return true;
}

std::optional<SoundProperties> NullSoundPlayer::sound_properties(const VoiceHandle&) const {
    return std::nullopt;
}

bool NullSoundPlayer::set_sound_properties(const VoiceHandle&, const SoundProperties&) {
    return true;
}

std::uint64_t NullSoundPlayer::voice_count() const {
    return 0;
}

std::optional<datapack::PreparedStoreError>
NullSoundPlayer::sync_sound_store(datapack::DataStore<datapack::Sound>&) {
    return std::nullopt;
}

} // namespace orvane
