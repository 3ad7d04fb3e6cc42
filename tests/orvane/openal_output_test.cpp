// What the OpenAL player plays, heard through OpenAL Soft's wave-file output
// (mono, 16-bit): the file's header is complete when the device closes, and
// the output runs in real time, so the sounds are short. The tests wait for
// the file to hold the sound they need, not for a fixed time: a busy machine
// writes it late.

#include <orvane/openal_sound_player.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <thread>

#include <gtest/gtest.h>

#include "openal_rig.hpp"

using namespace audio_test;

namespace {

struct Recording {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t read_u32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

// Reads a mono 16-bit WAV file, walking its chunks.
Recording read_recording(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    Recording out;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return out;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = read_u32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            EXPECT_EQ(std::uint8_t(bytes[body + 2]), 1) << "channels";
            out.rate = read_u32(bytes, body + 4);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const std::size_t end = std::min<std::size_t>(bytes.size(), body + size);
            for (std::size_t i = body; i + 1 < end; i += 2)
                out.samples.push_back(
                    std::int16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)));
            break;
        }
        at = body + size + (size & 1);
    }
    return out;
}

// The amplitude of the `frequency` component of `samples` (Goertzel).
double amplitude_at(std::span<const std::int16_t> samples, double frequency, double rate) {
    const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::int16_t x : samples) {
        const double s = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

// The amplitude at `frequency` in each 20 ms window of the recording.
std::vector<double> windows_at(const Recording& r, double frequency) {
    const std::size_t window = r.rate / 50;
    std::vector<double> out;
    for (std::size_t at = 0; window && at + window <= r.samples.size(); at += window)
        out.push_back(amplitude_at(std::span(r.samples).subspan(at, window), frequency, r.rate));
    return out;
}

class OpenAlOutput : public ::testing::Test {
protected:
    void SetUp() override {
        write_test_packages(dir.path());
        std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\n"
                               "sample-type = int16\n[wave]\nfile = "
                            << wave.string() << "\n";
    }

    // Runs `body` with a started player writing into `wave`; the device is
    // closed (and the file complete) when this returns.
    template <typename Body> void record(Body&& body) {
        in_child(
            [&] {
                Rig rig(dir.path());
                rig.start();
                rig.load_test_package();
                body(rig);
                rig.player.reset();
            },
            conf.string());
    }

    TempDir dir;
    std::filesystem::path conf = dir.path() / "alsoft.conf";
    std::filesystem::path wave = dir.path() / "out.wav";
};

// The sample frames the wave output has written so far: the file grows while
// the device plays, with its format chunk first and the data chunk last.
std::size_t frames_written(const std::filesystem::path& path, std::uint32_t& rate) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = read_u32(bytes, at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 16 <= bytes.size())
            rate = read_u32(bytes, at + 12);
        if (std::memcmp(&bytes[at], "data", 4) == 0) return (bytes.size() - at - 8) / 2;
        at += 8 + size + (size & 1);
    }
    return 0;
}

std::size_t frames_written(const std::filesystem::path& path) {
    std::uint32_t rate = 0;
    return frames_written(path, rate);
}

// Waits until the output holds `seconds` more sound than `from` frames, for
// up to a minute (the rate is read from the file once it is there).
void wait_for_output(const std::filesystem::path& path, std::size_t from, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        std::uint32_t rate = 0;
        const std::size_t frames = frames_written(path, rate);
        if (rate > 0 && frames >= from + std::size_t(seconds * rate)) return;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << frames << " frames written, waiting for " << seconds << " s after " << from;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST_F(OpenAlOutput, APlayedToneReachesTheOutputAtItsFrequency) {
    record([&](Rig& rig) {
        const std::size_t before = frames_written(wave);
        ASSERT_TRUE(rig.player->play_sound(rig.tone)); // 1 kHz for 0.3 s
        wait_for_output(wave, before, 0.6);
    });
    const Recording r = read_recording(wave);
    ASSERT_GT(r.rate, 0u);
    ASSERT_GT(r.samples.size(), r.rate / 2) << "the recording is shorter than the test";

    const auto at_tone = windows_at(r, 1000.0);
    const auto peak = std::max_element(at_tone.begin(), at_tone.end());
    const auto loud =
        std::count_if(at_tone.begin(), at_tone.end(), [&](double a) { return a > *peak / 2; });
    // Half amplitude in, a clear tone out, lasting about as long as the sound.
    EXPECT_GT(*peak, 4000.0);
    EXPECT_GE(loud, 12); // 0.3 s of 20 ms windows, give or take the edges
    EXPECT_LE(loud, 17);
    // Played at its own sample rate: nothing at twice or half the frequency.
    const std::size_t loudest = peak - at_tone.begin();
    EXPECT_LT(windows_at(r, 2000.0)[loudest], *peak / 20);
    EXPECT_LT(windows_at(r, 500.0)[loudest], *peak / 20);
    // And silence once it has ended.
    EXPECT_LT(at_tone.back(), *peak / 100);
    std::printf("tone: peak %.0f, %ld loud windows, end %.1f\n", *peak, long(loud), at_tone.back());
}

TEST_F(OpenAlOutput, AStoppedVoiceFallsSilent) {
    record([&](Rig& rig) {
        orvane::SoundProperties p;
        p.looping = true;
        const std::size_t before = frames_written(wave);
        const auto voice = rig.player->play_sound_with(rig.tone, p);
        ASSERT_TRUE(voice);
        wait_for_output(wave, before, 0.3);
        const std::size_t at_stop = frames_written(wave);
        EXPECT_TRUE(rig.player->stop_sound(*voice));
        wait_for_output(wave, at_stop, 0.5);
    });
    const Recording r = read_recording(wave);
    ASSERT_GT(r.samples.size(), r.rate / 2) << "the recording is shorter than the test";

    const auto at_tone = windows_at(r, 1000.0);
    const double peak = *std::max_element(at_tone.begin(), at_tone.end());
    const auto loud =
        std::count_if(at_tone.begin(), at_tone.end(), [&](double a) { return a > peak / 2; });
    EXPECT_GT(peak, 4000.0);
    // Heard before the stop (0.2 s), and not at all in the last 0.3 s.
    EXPECT_GE(loud, 5);
    const std::size_t tail = r.rate * 3 / 10;
    const auto last = std::span(r.samples).last(tail);
    const auto loudest_tail = std::max_element(
        last.begin(), last.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(std::abs(*loudest_tail), 50);
    std::printf("stopped: peak %.0f, %ld loud windows, tail max %d\n", peak, long(loud),
                std::abs(*loudest_tail));
}
