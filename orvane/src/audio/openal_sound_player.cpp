/*
 * Plays sounds through OpenAL on a fixed pool of voices, each voice being one OpenAL source.
 * create opens the library, the default device and a context, checks their versions, makes the
 * sources and builds a SoundStore whose SoundPreparer turns each datapack::Sound into a shared
 * buffer. play_sound_with takes the first idle voice, bumps its generation and returns an
 * index-plus-generation handle. A voice whose sound has no buffer yet stays pending until
 * sync_sound_store starts it or frees it. Positions are kept unscaled and divided by the sound
 * scale whenever they are sent to OpenAL, and the public methods that reach OpenAL make the
 * context current before their first AL call.
 */
#include "orvane/openal_sound_player.hpp"

#include <cmath>

#include <orvane/resource_stores.hpp>
#include <orvane_core/log.hpp>
#include <orvane_core/panic.hpp>
#include <orvane_core/utf8.hpp>

#include "audio/openal_library.hpp"

namespace orvane {
namespace {

constexpr std::string_view log_target = "orvane::audio";

// 1 / value for a positive normal number; 1 for zero, subnormals, negatives,
// infinities and NaN, which have no usable inverse.
float inverse_or_one(float value) {
    return value > 0.0f && std::isnormal(value) ? 1.0f / value : 1.0f;
}

AudioError open_al_failed(std::string text) {
    return AudioError::open_al_failed(std::move(text));
}

// The version pair of the library (no device) or of a device; 0.0 when the
// query reports nothing.
std::pair<ALCint, ALCint> alc_version(const openal::Api& al, ALCdevice* device) {
    ALCint major = 0;
    ALCint minor = 0;
    al.alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &major);
    al.alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &minor);
    return {major, minor};
}

// Gives text such as "unsupported version 1.0" for a pair of {1, 0}.
std::string unsupported_version(std::pair<ALCint, ALCint> version) {
    return fmt::format("unsupported version {}.{}", version.first, version.second);
}

// The default output device's name; null when the library reports none.
const ALCchar* default_device_name(const openal::Api& al) {
    // The extension's "all devices" default is preferred. A zero enum value means the library does
    // not know that name, so the plain default specifier is used instead.
    if (al.alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")) {
        const ALCenum all_devices =
            al.alcGetEnumValue(nullptr, "ALC_DEFAULT_ALL_DEVICES_SPECIFIER");
        if (all_devices != 0) return al.alcGetString(nullptr, all_devices);
    }
    return al.alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
}

// Reads and clears the context's error; a failure is logged as a source error.
bool source_call_failed(const openal::Api& al) {
    const ALenum error = al.alGetError();
    if (error == AL_NO_ERROR) return false;
    ORVANE_WARN(log_target, "OpenAL source error: {}", openal::describe_al_error(error));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// SoundPreparer

SoundPreparer::SoundPreparer(std::shared_ptr<openal::Context> context)
    : context_(std::move(context)) {}

// Picks a 16-bit format from the channel count, with 1 giving mono and 2 giving stereo; any other
// count panics. It then makes a buffer, uploads the samples and hands the buffer back in a handle.
OpenAlSoundHandle SoundPreparer::prepare(datapack::Sound& sound, datapack::DataId) {
    ALenum format = 0;
    switch (sound.channels) {
    case 1: format = AL_FORMAT_MONO16; break;
    case 2: format = AL_FORMAT_STEREO16; break;
    default: ORVANE_PANIC("OpenAL sound with unexpected number of channels");
    }

    // AL calls act on the current context, so it is made current before the buffer is generated.
    context_->make_current();
    const openal::Api& al = context_->api();
    ALuint name = 0;
    al.alGenBuffers(1, &name);
    ALenum error = al.alGetError();
    if (error != AL_NO_ERROR)
        ORVANE_PANIC("OpenAL buffer creation failed: {}", openal::describe_al_error(error));
    // From here on the buffer is deleted on every way out but success.
    auto buffer = std::make_shared<const openal::Buffer>(context_, name);

    // Each sample is one int16_t, which is two bytes. For stereo, samples holds both channels, so
    // its size already counts every value.
    const std::uint64_t byte_size = std::uint64_t{2} * sound.samples.size();
    // The byte size is passed as ALsizei, a signed 32-bit int, so 2^31 bytes or more is refused.
    // For example, 2^30 samples make 2^31 bytes and take the AL_INVALID_VALUE path without calling
    // alBufferData.
    if (byte_size >= (std::uint64_t{1} << 31)) {
        error = AL_INVALID_VALUE;
    } else {
        al.alBufferData(name, format, sound.samples.data(), static_cast<ALsizei>(byte_size),
                        static_cast<ALsizei>(sound.sample_rate));
        error = al.alGetError();
    }
    if (error != AL_NO_ERROR) {
        // The handle is dropped before the panic, so the buffer is released first.
        buffer.reset();
        ORVANE_PANIC("OpenAL buffer creation failed: {}", openal::describe_al_error(error));
    }

    // The samples now live only in the buffer.
    std::vector<std::int16_t>().swap(sound.samples);
    // The handle shares the buffer, and start_voice keeps another reference in the voice, so a
    // bound buffer outlives the handle that made it.
    return OpenAlSoundHandle{std::move(buffer)};
}

// Does nothing; the buffer's lifetime rests on the shared pointers in the handle and in any voice
// that bound it.
void SoundPreparer::unprepare(OpenAlSoundHandle&, datapack::DataId) {}

// ---------------------------------------------------------------------------
// Construction

OpenAlSoundPlayer::Created OpenAlSoundPlayer::create(ResourceStores& stores) {
    // Uses the built-in list of OpenAL library names.
    return create(stores.sounds, openal::library_names);
}

// The steps run in a fixed order: library, library version, device, device version, context,
// sources, distance model and sound store. Each failure returns an AudioError, and the shared
// objects made so far are released as the locals go out of scope.
OpenAlSoundPlayer::Created
OpenAlSoundPlayer::create(datapack::DataStore<datapack::Sound>& sounds,
                          std::span<const std::string_view> library_names) {
    auto opened = openal::Library::open(library_names);
    // The variant holds either an error text or the opened library.
    if (auto* text = std::get_if<std::string>(&opened)) return open_al_failed(std::move(*text));
    auto library = std::get<std::shared_ptr<openal::Library>>(std::move(opened));
    const openal::Api& al = library->api;

    // 0.0 means the library does not report a version without a device.
    const auto library_version = alc_version(al, nullptr);
    // The library version is accepted when it is 1.1 or later within major 1, or when it is 0.0.
    // So 1.0 and 2.0 are both refused.
    const bool library_ok = (library_version.first == 1 && library_version.second >= 1) ||
                            (library_version.first == 0 && library_version.second == 0);
    if (!library_ok) return open_al_failed(unsupported_version(library_version));

    std::optional<std::string> device_name;
    // The name is copied into a std::string, so the Device and the log line do not depend on the
    // library's own string.
    if (const ALCchar* name = default_device_name(al)) device_name = name;
    // A null name lets OpenAL choose its default device.
    ALCdevice* raw_device = al.alcOpenDevice(device_name ? device_name->c_str() : nullptr);
    // There is no device to read an error from, so a failed open is reported as an invalid device.
    if (!raw_device) return open_al_failed(openal::describe_alc_error(ALC_INVALID_DEVICE));
    auto device = std::make_shared<openal::Device>(library, raw_device, device_name);

    const auto device_version = alc_version(al, raw_device);
    // Unlike the library check, 0.0 is not allowed here: the device must report 1.1 or later
    // within major 1.
    if (device_version.first != 1 || device_version.second < 1)
        return open_al_failed(unsupported_version(device_version));

    // Bytes that are not valid UTF-8 are logged as "unknown" instead of the raw name.
    if (device_name)
        ORVANE_INFO(log_target, "OpenAL device: {}",
                    utf8::is_valid(*device_name) ? std::string_view(*device_name) : "unknown");

    ALCcontext* raw_context = al.alcCreateContext(raw_device, nullptr);
    // A failed context creation reads its error from the device.
    if (!raw_context) return open_al_failed(openal::describe_alc_error(al.alcGetError(raw_device)));
    // Makes the context current on this thread.
    auto context = std::make_shared<openal::Context>(device, raw_context);

    // All voices or none: a failure deletes the sources made so far.
    std::vector<Voice> voices;
    voices.reserve(voice_total);
    // Makes voice_total sources, one per voice. Each source holds the context, which keeps the
    // context alive as long as any voice exists.
    for (std::size_t i = 0; i < voice_total; ++i) {
        ALuint source = 0;
        al.alGenSources(1, &source);
        const ALenum error = al.alGetError();
        if (error != AL_NO_ERROR) return open_al_failed(openal::describe_al_error(error));
        voices.push_back(Voice{nullptr, std::make_shared<openal::Source>(context, source)});
    }

    // With the clamped inverse model, gain = reference / (reference + rolloff × (distance −
    // reference)), where distance is clamped to at least the reference distance. For example,
    // reference 1 and rolloff 0.5 at distance 3 give 1 / (1 + 0.5 × 2) = 0.5.
    al.alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

    // The preparer shares the player's context, so every buffer is made on the same device as the
    // sources.
    auto store = SoundStore::create(sounds, std::make_unique<SoundPreparer>(context));
    if (!store)
        return AudioError::resource_load_failed(fmt::format(
            "Failed to create OpenAL sound handle store: {}", datapack::describe(store.error())));

    return std::unique_ptr<OpenAlSoundPlayer>(
        new OpenAlSoundPlayer(std::move(library), std::move(device), std::move(context),
                              std::move(voices), std::move(*store)));
}

OpenAlSoundPlayer::OpenAlSoundPlayer(std::shared_ptr<openal::Library> library,
                                     std::shared_ptr<openal::Device> device,
                                     std::shared_ptr<openal::Context> context,
                                     std::vector<Voice> voices, SoundStore sound_store)
    : library_(std::move(library)), device_(std::move(device)), context_(std::move(context)),
      voices_(std::move(voices)), sound_store_(std::move(sound_store)) {}

OpenAlSoundPlayer::~OpenAlSoundPlayer() = default;

// ---------------------------------------------------------------------------
// Voices

bool OpenAlSoundPlayer::voice_busy(std::size_t index) const {
    // An index past the pool counts as idle.
    if (index >= voices_.size()) return false;
    ALint state = 0;
    context_->api().alGetSourcei(voices_[index].source->name, AL_SOURCE_STATE, &state);
    // A voice is busy while its source plays or is paused, or while it waits for a buffer. Stopped
    // and initial sources are free for reuse.
    return state == AL_PLAYING || state == AL_PAUSED || voices_[index].pending;
}

bool OpenAlSoundPlayer::handle_matches(const VoiceHandle& voice) const {
    // A handle matches only while the voice keeps the generation it had when the handle was made.
    // For example, if handle {3, 5} is given and voice 3 is then replayed, the voice moves to
    // generation 6 and the old handle no longer matches.
    return voice.index < voices_.size() && voices_[voice.index].generation == voice.generation;
}

const OpenAlSoundHandle* OpenAlSoundPlayer::prepared_handle(datapack::DataId sound) const {
    const OpenAlSoundHandle* handle = sound_store_.get(sound);
    // A store entry without a buffer counts as not prepared.
    return handle && handle->buffer ? handle : nullptr;
}

void OpenAlSoundPlayer::apply_voice_properties(std::size_t index,
                                               const SoundProperties& properties) {
    const openal::Api& al = context_->api();
    const ALuint source = voices_[index].source->name;
    // x and y are divided by the scale. z is −1 while the listener sits at z = 0, so a source over
    // the listener's x and y is one unit away. With scale 2, x = 10 is sent as 5.
    const ALfloat position[3] = {properties.x * inverse_scale_, properties.y * inverse_scale_,
                                 -1.0f};

    context_->defer_updates();
    al.alSourcei(source, AL_SOURCE_RELATIVE, properties.relative ? AL_TRUE : AL_FALSE);
    al.alSourcefv(source, AL_POSITION, position);
    // source_call_failed reads and clears the error, so each check covers every call since the one
    // before. This check covers both the relative flag and the position.
    source_call_failed(al);
    al.alSourcei(source, AL_LOOPING, properties.looping ? AL_TRUE : AL_FALSE);
    al.alSourcef(source, AL_GAIN, properties.gain);
    source_call_failed(al);
    al.alSourcef(source, AL_PITCH, properties.pitch);
    source_call_failed(al);
    // The reference distance is 1 + radius, which matches the fixed one-unit z gap. With radius 0,
    // a source directly over the listener plays at its full gain.
    al.alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f + properties.radius);
    source_call_failed(al);
    // The rolloff is the inverse of falloff: falloff 4 gives rolloff 0.25, while a falloff of zero
    // or below gives 1.
    al.alSourcef(source, AL_ROLLOFF_FACTOR, inverse_or_one(properties.falloff));
    source_call_failed(al);
    context_->process_updates();

    // Properties are stored unscaled, so set_sound_scale can recompute positions from them.
    voices_[index].properties = properties;
}

// Does nothing while the voice's sound has no buffer. Otherwise it stops the source, checks that
// the buffer and source share a device, then binds the buffer and plays.
void OpenAlSoundPlayer::start_voice(std::size_t index) {
    Voice& voice = voices_[index];
    const OpenAlSoundHandle* handle = prepared_handle(voice.sound);
    if (!handle) return;
    const openal::Api& al = context_->api();
    // OpenAL does not let the buffer of a playing or paused source change, so the source is
    // stopped first.
    al.alSourceStop(voice.source->name);
    // Sources and buffers from different devices cannot be bound together, so the voice is left
    // stopped with a warning.
    if (handle->buffer->context->device != voice.source->context->device) {
        ORVANE_WARN(log_target, "OpenAL source bind failed: {}", openal::wrong_device_text);
        return;
    }
    al.alSourcei(voice.source->name, AL_BUFFER, static_cast<ALint>(handle->buffer->name));
    // Bound first, released after: the old buffer may go with this.
    voice.buffer = handle->buffer;
    al.alSourcePlay(voice.source->name);
}

// ---------------------------------------------------------------------------
// SoundPlayer operations

float OpenAlSoundPlayer::sound_scale() const {
    return scale_;
}

void OpenAlSoundPlayer::set_sound_scale(float scale) {
    // Only an exactly equal scale skips the update.
    if (scale == scale_) return;
    context_->make_current();
    const openal::Api& al = context_->api();

    context_->defer_updates();
    scale_ = scale;
    // A scale of zero, below zero or NaN gives an inverse of 1, so positions are sent unscaled.
    inverse_scale_ = inverse_or_one(scale);
    // One warning for the voices at most, however many fail.
    bool voice_failed = false;
    // Every voice is moved, idle ones included, using the properties it last stored.
    for (const Voice& voice : voices_) {
        const SoundProperties& properties = voice.properties;
        const ALfloat position[3] = {properties.x * inverse_scale_, properties.y * inverse_scale_,
                                     -1.0f};
        al.alSourcefv(voice.source->name, AL_POSITION, position);
        if (voice_failed) {
            // After the first failure, errors are still cleared but no longer logged, so later
            // checks do not report stale errors.
            al.alGetError();
        } else {
            voice_failed = source_call_failed(al);
        }
    }
    // The listener stays at z = 0, one unit from the sources' plane.
    const ALfloat listener[3] = {listener_x_ * inverse_scale_, listener_y_ * inverse_scale_, 0.0f};
    al.alListenerfv(AL_POSITION, listener);
    source_call_failed(al);
    context_->process_updates();
}

std::pair<float, float> OpenAlSoundPlayer::listener_position() const {
    return {listener_x_, listener_y_};
}

void OpenAlSoundPlayer::set_listener_position(float x, float y) {
    // The listener position is stored unscaled and sent scaled.
    listener_x_ = x;
    listener_y_ = y;
    context_->make_current();
    const openal::Api& al = context_->api();
    const ALfloat listener[3] = {x * inverse_scale_, y * inverse_scale_, 0.0f};
    al.alListenerfv(AL_POSITION, listener);
    source_call_failed(al);
}

std::optional<VoiceHandle> OpenAlSoundPlayer::play_sound(datapack::DataId sound) {
    return play_sound_with(sound, default_sound_properties);
}

std::optional<VoiceHandle> OpenAlSoundPlayer::play_sound_with(datapack::DataId sound,
                                                              const SoundProperties& properties) {
    context_->make_current();
    std::size_t index = 0;
    // Takes the lowest-numbered idle voice. A busy voice is never taken over.
    while (index < voices_.size() && voice_busy(index))
        ++index;
    // When every voice is busy, the sound is not played.
    if (index == voices_.size()) return std::nullopt;

    Voice& voice = voices_[index];
    // The generation is bumped before anything else, so any earlier handle to this voice stops
    // matching.
    const std::uint64_t generation = ++voice.generation;
    voice.sound = sound;
    // Properties are applied even when the sound has no buffer yet, so a pending voice starts with
    // them.
    apply_voice_properties(index, properties);
    if (prepared_handle(sound)) {
        start_voice(index);
    } else {
        // The pending flag keeps the voice busy until sync_sound_store runs.
        voice.pending = true;
    }
    return VoiceHandle{index, generation};
}

bool OpenAlSoundPlayer::stop_sound(const VoiceHandle& voice) {
    if (!handle_matches(voice)) return false;
    context_->make_current();
    // A matching handle to a voice that has finished returns false.
    if (!voice_busy(voice.index)) return false;
    context_->api().alSourceStop(voices_[voice.index].source->name);
    // Clearing the pending flag keeps a voice that had not yet started from starting at the next
    // sync.
    voices_[voice.index].pending = false;
    return true;
}

std::optional<SoundProperties> OpenAlSoundPlayer::sound_properties(const VoiceHandle& voice) const {
    if (!handle_matches(voice)) return std::nullopt;
    context_->make_current();
    // A voice that has finished yields no properties, even when its handle still matches.
    if (!voice_busy(voice.index)) return std::nullopt;
    return voices_[voice.index].properties;
}

bool OpenAlSoundPlayer::set_sound_properties(const VoiceHandle& voice,
                                             const SoundProperties& properties) {
    // No busy check is made here: a matching handle to a finished voice still gets its properties
    // applied and returns true.
    if (!handle_matches(voice)) return false;
    context_->make_current();
    apply_voice_properties(voice.index, properties);
    return true;
}

std::uint64_t OpenAlSoundPlayer::voice_count() const {
    return voices_.size();
}

std::optional<datapack::PreparedStoreError>
OpenAlSoundPlayer::sync_sound_store(datapack::DataStore<datapack::Sound>& sounds) {
    context_->make_current();
    // The store is synced first, so pending voices can find buffers that were just made.
    auto synced = sound_store_.sync(sounds);
    // Pending voices start now if their sound got its buffer, else they are freed.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].pending) continue;
        // The flag is cleared before start_voice, so a voice whose sound still has no buffer
        // becomes free.
        voices_[i].pending = false;
        start_voice(i);
    }
    // Pending voices are handled even when the sync fails; the error is returned afterwards.
    if (!synced) return synced.error();
    return std::nullopt;
}

} // namespace orvane
