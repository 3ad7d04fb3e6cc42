#pragma once
// What the OpenAL player tests share: WAV files written into a throw-away
// package folder, a sounds store on it, the player under test, and a probe
// that reads back what the player sent to OpenAL through the player's own
// entry points (the library is loaded once per player, so a second handle on
// it would keep OpenAL's configuration across tests).
//
// OpenAL reads its output configuration from the environment when it is
// loaded, so every test runs in a child process that sets it first.

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <orvane/openal_sound_player.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "../../orvane/src/audio/openal_library.hpp"
#include "child_process.hpp"

namespace orvane {

// Reaches into the player for the tests.
struct OpenAlSoundPlayerProbe {
    static openal::Api& api(OpenAlSoundPlayer& player) { return player.library_->api; }
    static ALuint source(const OpenAlSoundPlayer& player, std::size_t voice) {
        return player.voices_[voice].source->name;
    }
    static void make_current(const OpenAlSoundPlayer& player) { player.context_->make_current(); }
    // An entry point the player does not use, from the player's library.
    template <typename Fn> static Fn symbol(const OpenAlSoundPlayer& player, const char* name) {
        void* handle = dlopen(player.library_->file_name.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        auto fn = reinterpret_cast<Fn>(dlsym(handle, name));
        dlclose(handle); // the player's own handle keeps the library loaded
        return fn;
    }
};

} // namespace orvane

namespace audio_test {

using orvane::OpenAlSoundPlayer;
using Probe = orvane::OpenAlSoundPlayerProbe;
using orvane::datapack::DataId;

// 16-bit PCM samples of a sine tone, all channels alike.
inline std::vector<std::int16_t> tone(double frequency, double seconds, std::uint32_t rate,
                                      std::uint32_t channels = 1, double amplitude = 0.5) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
        for (std::uint32_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767.0)));
    }
    return samples;
}

inline void write_wav(const std::filesystem::path& path, std::uint32_t channels, std::uint32_t rate,
                      const std::vector<std::int16_t>& samples) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + data_size);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(static_cast<std::uint16_t>(channels));
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(data_size);
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
}

// A folder under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-audio-XXXXXX");
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline constexpr std::uint32_t test_rate = 22050;

// The packages of the tests, under `root`:
// "test": loop.wav (0.2 s, 440 Hz), short.wav (20 ms), tone.wav (0.3 s, 1 kHz);
// "later": late.wav, loaded only when a test asks for it.
inline void write_test_packages(const std::filesystem::path& root) {
    write_wav(root / "test/sounds/loop.wav", 1, test_rate, tone(440, 0.2, test_rate));
    write_wav(root / "test/sounds/short.wav", 1, test_rate, tone(440, 0.02, test_rate));
    write_wav(root / "test/sounds/tone.wav", 1, test_rate, tone(1000, 0.3, test_rate));
    write_wav(root / "later/sounds/late.wav", 2, test_rate, tone(660, 0.2, test_rate, 2));
}

// A sounds store on `root` and, once `start` succeeds, the player on it.
struct Rig {
    explicit Rig(const std::filesystem::path& root)
        : sources(orvane::datapack::PackageSourceList::create()), sounds(sources) {
        sources->add_source(std::make_unique<orvane::datapack::FilesystemSource>(root.string()));
    }

    OpenAlSoundPlayer::Created create() {
        return OpenAlSoundPlayer::create(sounds, orvane::openal::library_names);
    }

    // Creates the player; a failure fails the test.
    OpenAlSoundPlayer& start() {
        auto created = create();
        if (auto* error = std::get_if<orvane::AudioError>(&created)) {
            ADD_FAILURE() << error->to_string();
            std::fflush(nullptr);
            _exit(1);
        }
        player = std::get<0>(std::move(created));
        return *player;
    }

    DataId id(std::string_view package, std::string_view path) {
        auto found = sounds.find_id(package, path);
        if (!found) {
            ADD_FAILURE() << package << "/" << path << ": " << found.error().to_string();
            return 0;
        }
        return *found;
    }

    // Loads the test package and prepares its sounds.
    void load_test_package() {
        loop = id("test", "loop.wav");
        short_sound = id("test", "short.wav");
        tone = id("test", "tone.wav");
        EXPECT_FALSE(player->sync_sound_store(sounds));
    }

    // Reads back from the voice's source.
    float source_f(std::size_t voice, ALenum param) {
        Probe::make_current(*player);
        ALfloat value = -12345.0f;
        Probe::api(*player).alGetSourcef(Probe::source(*player, voice), param, &value);
        return value;
    }
    std::array<float, 3> source_3f(std::size_t voice, ALenum param) {
        Probe::make_current(*player);
        std::array<float, 3> value{};
        Probe::api(*player).alGetSourcefv(Probe::source(*player, voice), param, value.data());
        return value;
    }
    ALint source_i(std::size_t voice, ALenum param) {
        Probe::make_current(*player);
        ALint value = -12345;
        Probe::api(*player).alGetSourcei(Probe::source(*player, voice), param, &value);
        return value;
    }
    std::array<float, 3> listener_position() {
        Probe::make_current(*player);
        std::array<float, 3> value{};
        Probe::api(*player).alGetListenerfv(AL_POSITION, value.data());
        return value;
    }

    std::shared_ptr<orvane::datapack::PackageSourceList> sources;
    orvane::datapack::DataStore<orvane::datapack::Sound> sounds;
    std::unique_ptr<OpenAlSoundPlayer> player;
    DataId loop = 0;
    DataId short_sound = 0;
    DataId tone = 0;
};

// Runs `body` in a child whose OpenAL output is the null device (or the
// configuration file `conf`, when given). The child's failures are printed to
// its standard output and fail the test here.
template <typename Body> void in_child(Body&& body, const std::string& conf = {}) {
    const auto result = test_support::run_in_child([&] {
        if (conf.empty()) {
            setenv("ALSOFT_DRIVERS", "null", 1);
            unsetenv("ALSOFT_CONF");
        } else {
            unsetenv("ALSOFT_DRIVERS");
            setenv("ALSOFT_CONF", conf.c_str(), 1);
        }
        body();
        std::fflush(nullptr);
        if (::testing::Test::HasFailure()) _exit(1);
    });
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

} // namespace audio_test
