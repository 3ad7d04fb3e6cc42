#pragma once
// The engine's sound back-end interface: voices that play prepared sounds
// with per-voice properties, a sound scale between world units and audio
// distance units, and a listener position. The game's systems only call
// play_sound and play_sound_with; the game loop syncs the sound store once
// per loop iteration, before the logic ticks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include <orvane_datapack/data_id.hpp>
#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/sound.hpp>

namespace orvane {

// How one voice plays. The defaults play a sound once, at full volume and
// normal pitch, centred on the listener.
struct SoundProperties {
    float gain = 1.0f;
    float pitch = 1.0f;
    // Position in world units; divided by the sound scale before use.
    float x = 0.0f;
    float y = 0.0f;
    // How slowly the volume drops with distance: the drop rate is 1 / falloff.
    float falloff = 1.0f;
    // Within the distance 1 + radius (audio units) the sound plays at full volume.
    float radius = 0.0f;
    // The position is relative to the listener rather than absolute.
    bool relative = true;
    bool looping = false;

    friend bool operator==(const SoundProperties&, const SoundProperties&) = default;
};

inline constexpr SoundProperties default_sound_properties{};

// Names one playing of a sound: the voice, and that voice's play count at the
// time of the play. It stops matching once the voice starts another sound.
struct VoiceHandle {
    std::uint64_t index = 0;
    std::uint64_t generation = 0;

    friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

// Why the sound back-end could not start.
struct AudioError {
    enum class Kind : std::uint8_t {
        OpenAlFailed,       // loading or starting OpenAL failed
        ResourceLoadFailed, // creating the sound handle store failed
    };

    Kind kind;
    std::string text;

    static AudioError open_al_failed(std::string text) {
        return {Kind::OpenAlFailed, std::move(text)};
    }
    static AudioError resource_load_failed(std::string text) {
        return {Kind::ResourceLoadFailed, std::move(text)};
    }

    // "OpenAL failed: {}" or "Failed to load resource: {}".
    std::string to_string() const;
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // World units per audio distance unit.
    virtual float sound_scale() const = 0;
    virtual void set_sound_scale(float scale) = 0;
    // In world units.
    virtual std::pair<float, float> listener_position() const = 0;
    virtual void set_listener_position(float x, float y) = 0;
    // Plays with default_sound_properties. Absent when no voice is free; the
    // sound is then not played.
    virtual std::optional<VoiceHandle> play_sound(datapack::DataId sound) = 0;
    virtual std::optional<VoiceHandle> play_sound_with(datapack::DataId sound,
                                                       const SoundProperties& properties) = 0;
    // True when the voice was playing that sound and has been stopped.
    virtual bool stop_sound(const VoiceHandle& voice) = 0;
    // The properties of a voice still playing that sound.
    virtual std::optional<SoundProperties> sound_properties(const VoiceHandle& voice) const = 0;
    // True when applied.
    virtual bool set_sound_properties(const VoiceHandle& voice,
                                      const SoundProperties& properties) = 0;
    virtual std::uint64_t voice_count() const = 0;
    // Prepares the sounds loaded since the last sync and starts the voices
    // that waited for them. Empty on success, like the renderer's store syncs.
    virtual std::optional<datapack::PreparedStoreError>
    sync_sound_store(datapack::DataStore<datapack::Sound>& sounds) = 0;
};

} // namespace orvane

template <> struct fmt::formatter<orvane::AudioError> : fmt::formatter<std::string_view> {
    auto format(const orvane::AudioError& error, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.to_string(), ctx);
    }
};
