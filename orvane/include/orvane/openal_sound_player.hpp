#pragma once
// The OpenAL sound back-end: the library opened at run time, the default
// output device, one context with 32 sources (the voices), and one OpenAL
// buffer per prepared sound, kept in step with the sounds store.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include <orvane/sound_player.hpp>
#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/sound.hpp>

namespace orvane {

struct ResourceStores;

namespace openal {
class Library;
class Device;
class Context;
class Source;
class Buffer;
} // namespace openal

// A prepared sound: its OpenAL buffer (which holds the context it was made
// on). The store holds one and every voice with the buffer bound holds
// another, so the buffer goes only when neither needs it.
struct OpenAlSoundHandle {
    std::shared_ptr<const openal::Buffer> buffer;
};

// Uploads a sound's samples into a new buffer and frees them from the item.
class SoundPreparer final : public datapack::DataPreparer<datapack::Sound, OpenAlSoundHandle> {
public:
    explicit SoundPreparer(std::shared_ptr<openal::Context> context);

    OpenAlSoundHandle prepare(datapack::Sound& sound, datapack::DataId id) override;
    void unprepare(OpenAlSoundHandle& handle, datapack::DataId id) override;

private:
    std::shared_ptr<openal::Context> context_;
};

class OpenAlSoundPlayer final : public SoundPlayer {
public:
    static constexpr std::size_t voice_total = 32;

    using Created = std::variant<std::unique_ptr<OpenAlSoundPlayer>, AudioError>;

    // Starts OpenAL and connects the player to the sounds store.
    static Created create(ResourceStores& stores);
    // The same, trying the given library file names in order.
    static Created create(datapack::DataStore<datapack::Sound>& sounds,
                          std::span<const std::string_view> library_names);

    OpenAlSoundPlayer(const OpenAlSoundPlayer&) = delete;
    OpenAlSoundPlayer& operator=(const OpenAlSoundPlayer&) = delete;
    ~OpenAlSoundPlayer() override;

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

private:
    struct Voice {
        // The buffer last bound to the source; null until the first start.
        // Declared first so that the source is deleted before it: OpenAL
        // refuses to delete a buffer that a source still has bound.
        std::shared_ptr<const openal::Buffer> buffer;
        std::shared_ptr<openal::Source> source;
        // Counts the plays, so that a handle of an earlier play no longer fits.
        std::uint64_t generation = 0;
        datapack::DataId sound = 0;
        // Played before its sound had a buffer: starts at the next sync.
        bool pending = false;
        SoundProperties properties = default_sound_properties;
    };

    using SoundStore = datapack::PreparedStore<datapack::Sound, OpenAlSoundHandle>;

    OpenAlSoundPlayer(std::shared_ptr<openal::Library> library,
                      std::shared_ptr<openal::Device> device,
                      std::shared_ptr<openal::Context> context, std::vector<Voice> voices,
                      SoundStore sound_store);

    // Playing, paused, or waiting for its sound's buffer.
    bool voice_busy(std::size_t index) const;
    void apply_voice_properties(std::size_t index, const SoundProperties& properties);
    void start_voice(std::size_t index);
    const OpenAlSoundHandle* prepared_handle(datapack::DataId sound) const;
    bool handle_matches(const VoiceHandle& voice) const;

    std::shared_ptr<openal::Library> library_;
    std::shared_ptr<openal::Device> device_;
    std::shared_ptr<openal::Context> context_;
    std::vector<Voice> voices_;
    SoundStore sound_store_;
    float scale_ = 1.0f;
    float inverse_scale_ = 1.0f;
    float listener_x_ = 0.0f;
    float listener_y_ = 0.0f;

    // Lets the tests read back what was sent to OpenAL.
    friend struct OpenAlSoundPlayerProbe;
};

} // namespace orvane
