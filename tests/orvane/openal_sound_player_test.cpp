// The OpenAL sound player against the real OpenAL Soft library, on its null
// output: voices, properties as OpenAL receives them, syncs, start-up
// failures, fatal sounds and teardown.

#include <orvane/openal_sound_player.hpp>

#include <bit>
#include <chrono>
#include <csignal>
#include <limits>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture_logger.hpp"
#include "openal_rig.hpp"

using namespace audio_test;
using orvane::AudioError;
using orvane::SoundProperties;
using orvane::VoiceHandle;
using orvane::log::Level;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The log target the player's messages carry; logged() keeps only lines with this target, so
// messages from other parts of the program never count toward a test's expectations.
constexpr std::string_view audio_target = "orvane::audio";

// Each test gets a fresh temporary folder whose packages are written in the test's own process
// before any child starts, so every child reads the same files; the folder is removed when the
// fixture is destroyed.
class OpenAlPlayer : public ::testing::Test {
protected:
    void SetUp() override { write_test_packages(dir.path()); }

    // Runs `body` with a started player and the test package prepared.
    template <typename Body> void with_player(Body&& body) {
        // The order matters: log capture starts before the player exists so the device message
        // logged at start is kept, and load_test_package runs after start because it syncs the
        // store into the player and fills in the three ids the bodies use.
        in_child([&] {
            test_support::start_log_capture();
            Rig rig(dir.path());
            rig.start();
            rig.load_test_package();
            body(rig);
        });
    }

    TempDir dir;
};

// Default properties with looping switched on; a looping voice never frees itself, so tests that
// need a voice to stay busy do not depend on how fast the machine plays.
SoundProperties looping() {
    SoundProperties p;
    p.looping = true;
    return p;
}

// Polls until `done` holds, for up to thirty seconds of real time (the
// output runs in real time, late on a busy machine).
template <typename Done> bool eventually(Done&& done) {
    // 6000 polls of 5 ms each give the thirty seconds; the check after the loop gives the
    // condition one last chance once the time is up.
    for (int i = 0; i < 6000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The messages logged at `level` by the player.
std::vector<std::string> logged(Level level) {
    // Collects only the message text, in logged order, so tests can compare it with exact strings.
    std::vector<std::string> found;
    for (const auto& line : test_support::log_lines())
        if (line.level == level && line.target == audio_target) found.push_back(line.message);
    return found;
}

std::vector<std::string> warnings() {
    return logged(Level::Warn);
}

// Replaces one entry point of the player's table with a recorder.
struct PlayRecorder {
    // The original entry point is kept in a static because a plain function pointer in the table
    // cannot carry state; each test runs in its own child, so the recorded list starts empty in
    // every test.
    static inline LPALSOURCEPLAY real = nullptr;
    static inline std::vector<ALuint> played;
    // The name is recorded before forwarding, so the list keeps the order in which the player
    // called alSourcePlay.
    static void AL_APIENTRY record(ALuint source) {
        played.push_back(source);
        real(source);
    }
    // Writes into the player's own entry-point table, so it needs a started player and affects
    // only the plays made after it.
    static void install(OpenAlSoundPlayer& player) {
        real = Probe::api(player).alSourcePlay;
        Probe::api(player).alSourcePlay = &record;
    }
};

// Counts the position updates sent to sources and to the listener.
struct PositionCounter {
    // Only AL_POSITION updates are counted; every other parameter still goes through to OpenAL
    // unchanged and uncounted.
    static inline LPALSOURCEFV real_source = nullptr;
    static inline LPALLISTENERFV real_listener = nullptr;
    static inline int calls = 0;
    static void AL_APIENTRY source(ALuint name, ALenum param, const ALfloat* values) {
        if (param == AL_POSITION) ++calls;
        real_source(name, param, values);
    }
    static void AL_APIENTRY listener(ALenum param, const ALfloat* values) {
        if (param == AL_POSITION) ++calls;
        real_listener(param, values);
    }
    static void install(OpenAlSoundPlayer& player) {
        auto& api = Probe::api(player);
        real_source = api.alSourcefv;
        real_listener = api.alListenerfv;
        api.alSourcefv = &source;
        api.alListenerfv = &listener;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Start-up

TEST(OpenAlStartup, NoLoadableLibraryIsAnOpenAlFailure) {
    // No child is needed here: neither case loads an OpenAL library, so no OpenAL configuration is
    // read in this process.
    TempDir dir;
    Rig rig(dir.path());
    struct Case {
        std::vector<std::string_view> names;
        const char* shown;
    };
    // The first case loads nothing and the message lists every name in the order tried; in the
    // second, libm.so.6 loads, so the message names it and the first missing entry point instead
    // of the list.
    const Case cases[] = {
        {{"libno-such-openal.so", "OpenAL32.dll"},
         "OpenAL failed: the OpenAL library could not be loaded (tried libno-such-openal.so, "
         "OpenAL32.dll)"},
        // Loads, but is no OpenAL library.
        {{"libno-such-openal.so", "libm.so.6"},
         "OpenAL failed: the OpenAL library could not be loaded: \"libm.so.6\" lacks "
         "alcGetIntegerv"},
    };
    for (const Case& c : cases) {
        auto created = OpenAlSoundPlayer::create(rig.sounds, c.names);
        ASSERT_TRUE(std::holds_alternative<AudioError>(created)) << c.shown;
        const auto& error = std::get<AudioError>(created);
        EXPECT_EQ(error.kind, AudioError::Kind::OpenAlFailed);
        EXPECT_EQ(error.to_string(), c.shown);
    }
    // Nothing was connected to the store.
    EXPECT_FALSE(rig.sounds.tracker());
}

// The five names of the supported platforms, then Debian's runtime name: a
// stock player machine has only "libopenal.so.1".
TEST(OpenAlStartup, TriesThePlatformNamesThenTheRuntimeName) {
    // Checks the exact order, since the player tries the names one after another and takes the
    // first that loads.
    EXPECT_THAT(orvane::openal::library_names,
                ElementsAre("libopenal.so", "libopenal.dylib", "OpenAL.framework/OpenAL",
                            "soft_oal.dll", "OpenAL32.dll", "libopenal.so.1"));
    TempDir dir;
    in_child([&] {
        Rig rig(dir.path());
        // The first name cannot load, so a player created at all shows the fall-through to the
        // second name; this runs in a child because it does load OpenAL.
        const std::string_view runtime_only[] = {"libno-such-openal.so", "libopenal.so.1"};
        auto created = OpenAlSoundPlayer::create(rig.sounds, runtime_only);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<OpenAlSoundPlayer>>(created))
            << std::get<AudioError>(created).to_string();
        EXPECT_EQ(std::get<0>(created)->voice_count(), 32u);
    });
}

// A machine without any output OpenAL can drive: the default device does not open.
TEST(OpenAlStartup, NoOutputDeviceIsAnOpenAlFailure) {
    TempDir dir;
    // run_in_child is used directly instead of in_child, which can only pick the null driver or a
    // configuration file; here a driver name that does not exist keeps the default device from
    // opening.
    const auto result = test_support::run_in_child([&] {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        unsetenv("ALSOFT_CONF");
        Rig rig(dir.path());
        auto created = rig.create();
        ASSERT_TRUE(std::holds_alternative<AudioError>(created));
        // The error text goes to the child's standard output so the parent can check it in
        // result.out after the child exits.
        std::printf("%s\n", std::get<AudioError>(created).to_string().c_str());
        EXPECT_FALSE(rig.sounds.tracker());
        std::fflush(nullptr);
        // As in in_child, a failed expectation in the child becomes exit code 1, which the parent
        // reports.
        if (::testing::Test::HasFailure()) _exit(1);
    });
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("OpenAL failed: invalid device\n"));
}

// Log capture starts before the player so its start-up messages are kept.
TEST_F(OpenAlPlayer, StartsWith32VoicesAndNamesTheDevice) {
    in_child([&] {
        test_support::start_log_capture();
        Rig rig(dir.path());
        auto& player = rig.start();
        EXPECT_EQ(player.voice_count(), 32u);
        EXPECT_EQ(player.sound_scale(), 1.0f);
        EXPECT_EQ(player.listener_position(), (std::pair{0.0f, 0.0f}));
        // Exactly one Info message is expected at start, and the size check makes sure a device
        // name follows the prefix.
        const auto infos = logged(Level::Info);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_THAT(infos[0], ::testing::StartsWith("OpenAL device: "));
        EXPECT_GT(infos[0].size(), std::string_view("OpenAL device: ").size());
        // Nothing is sent to a source before its first play.
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_STATE), AL_INITIAL);
        EXPECT_TRUE(warnings().empty());
    });
}

// A store can be attached to one player only: the second create fails with ResourceLoadFailed,
// while the first player and its context must keep working.
TEST_F(OpenAlPlayer, ASecondPlayerOnTheSameStoreFailsAndTheFirstKeepsWorking) {
    in_child([&] {
        Rig rig(dir.path());
        auto& first = rig.start();
        auto second = rig.create();
        ASSERT_TRUE(std::holds_alternative<AudioError>(second));
        EXPECT_EQ(std::get<AudioError>(second).kind, AudioError::Kind::ResourceLoadFailed);
        EXPECT_EQ(std::get<AudioError>(second).to_string(),
                  "Failed to load resource: Failed to create OpenAL sound handle store: The "
                  "provided DataStore is already associated with a PreparedStore.");
        // The failed player had its own context; the first still plays on its own.
        rig.load_test_package();
        // Voice 0 is the lowest free voice, so source_i(0, ...) reads back this very play.
        const auto voice = first.play_sound_with(rig.loop, looping());
        ASSERT_TRUE(voice);
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_STATE), AL_PLAYING);
    });
}

// ---------------------------------------------------------------------------
// Voices

TEST_F(OpenAlPlayer, VoicesAreTakenLowestFirstAndReusedWithTheNextGeneration) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        // Every voice loops, so none can free itself while the test runs,
        // however slowly the machine lets it.
        std::vector<VoiceHandle> handles;
        // The first play on every voice gives generation 1, and the voices are handed out by index
        // from 0 to 31.
        for (std::uint64_t i = 0; i < 32; ++i) {
            const auto handle = player.play_sound_with(rig.loop, looping());
            ASSERT_TRUE(handle) << i;
            EXPECT_EQ(*handle, (VoiceHandle{i, 1}));
            handles.push_back(*handle);
        }
        // All 32 voices loop, so none is free and the play gives no handle.
        EXPECT_FALSE(player.play_sound(rig.loop));

        // Stopping frees a voice at once; the next play takes it with the
        // next generation.
        EXPECT_TRUE(player.stop_sound(handles[5]));
        // A handle stops its voice once; the second stop finds the voice already free and returns
        // false.
        EXPECT_FALSE(player.stop_sound(handles[5]));
        const auto short_play = player.play_sound(rig.short_sound);
        // Voice 5 is the only free one, and its generation goes from 1 to 2 with this play.
        ASSERT_EQ(short_play, (VoiceHandle{5, 2}));
        EXPECT_FALSE(player.sound_properties(handles[5]));

        // The short sound ends by itself: its handle still matches, but the
        // voice is free.
        const VoiceHandle five = *short_play;
        // The 20 ms sound ends on its own; polling allows for an output that runs late.
        ASSERT_TRUE(eventually([&] { return !player.sound_properties(five); }));
        EXPECT_FALSE(player.stop_sound(five));
        // After the sound ends, the matching handle can still set properties on the idle voice but
        // has nothing to stop.
        EXPECT_TRUE(player.set_sound_properties(five, SoundProperties{}));

        const auto reused = player.play_sound_with(rig.loop, looping());
        ASSERT_TRUE(reused);
        // The next play on voice 5 raises the generation again, from 2 to 3.
        EXPECT_EQ(*reused, (VoiceHandle{5, 3}));
        // The old handle no longer names voice 5.
        EXPECT_FALSE(player.sound_properties(five));
        EXPECT_FALSE(player.set_sound_properties(five, SoundProperties{}));
        EXPECT_FALSE(player.stop_sound(five));
        EXPECT_TRUE(player.sound_properties(*reused));
        EXPECT_FALSE(player.play_sound(rig.loop));

        EXPECT_TRUE(player.stop_sound(handles[20]));
        // Voice 20 was stopped once, so its next play is generation 2.
        EXPECT_EQ(player.play_sound(rig.loop), (VoiceHandle{20, 2}));
    });
}

TEST_F(OpenAlPlayer, HandlesOutOfRangeOrOfAnotherGenerationChangeNothing) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        const auto first = player.play_sound_with(rig.loop, looping());
        ASSERT_EQ(first, (VoiceHandle{0, 1}));
        // Index 32 is past the last voice (0 to 31), generation 2 has not been reached on voice 0,
        // generation 0 is older than voice 0's current one, and the largest index is far out of
        // range.
        for (const VoiceHandle stale :
             {VoiceHandle{32, 1}, VoiceHandle{0, 2}, VoiceHandle{0, 0}, VoiceHandle{~0ull, 1}}) {
            EXPECT_FALSE(player.stop_sound(stale));
            EXPECT_FALSE(player.sound_properties(stale));
            EXPECT_FALSE(player.set_sound_properties(stale, SoundProperties{}));
        }
        // None of the stale handles touched voice 0, which still plays.
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_STATE), AL_PLAYING);
        // Generation 0 names a voice that has never played: it is idle, so
        // only set_sound_properties acts, and its parameters reach the source.
        SoundProperties quiet;
        quiet.gain = 0.25f;
        EXPECT_FALSE(player.stop_sound(VoiceHandle{7, 0}));
        EXPECT_FALSE(player.sound_properties(VoiceHandle{7, 0}));
        EXPECT_TRUE(player.set_sound_properties(VoiceHandle{7, 0}, quiet));
        // The gain set through the generation-0 handle is what OpenAL now holds for voice 7's
        // source.
        EXPECT_EQ(rig.source_f(7, AL_GAIN), 0.25f);
    });
}

// Stops voice 17 first and voice 3 second, so the next test steps show that free voices are taken
// by lowest index, not by the order in which they were freed.
TEST_F(OpenAlPlayer, PendingVoicesStartInOrderAtTheNextSync) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        std::vector<VoiceHandle> handles;
        for (int i = 0; i < 32; ++i)
            handles.push_back(*player.play_sound_with(rig.loop, looping()));
        ASSERT_TRUE(player.stop_sound(handles[17]));
        ASSERT_TRUE(player.stop_sound(handles[3]));

        // Loaded but not yet prepared: both plays wait for the next sync.
        const DataId late = rig.id("later", "late.wav");
        // late.wav is known to the store but not yet prepared, so each play reserves a voice and
        // waits for the sync instead of starting.
        const auto a = player.play_sound(late);
        const auto b = player.play_sound(late);
        ASSERT_EQ(a, (VoiceHandle{3, 2}));
        ASSERT_EQ(b, (VoiceHandle{17, 2}));
        // Both sources still show the stop of their looping sound, since nothing has been started
        // on them yet.
        EXPECT_EQ(rig.source_i(3, AL_SOURCE_STATE), AL_STOPPED);
        EXPECT_EQ(rig.source_i(17, AL_SOURCE_STATE), AL_STOPPED);
        // Pending voices are busy.
        EXPECT_TRUE(player.sound_properties(*a));
        // Pending voices count as busy, so with 30 looping and 2 pending no voice is free.
        EXPECT_FALSE(player.play_sound(rig.loop));

        // Installed just before the sync, so only the plays that the sync makes are recorded.
        PlayRecorder::install(player);
        EXPECT_FALSE(player.sync_sound_store(rig.sounds));
        // The sync starts the waiting voices in the order they were played: a on voice 3, then b
        // on voice 17.
        EXPECT_THAT(PlayRecorder::played,
                    ElementsAre(Probe::source(player, 3), Probe::source(player, 17)));
        EXPECT_EQ(rig.source_i(3, AL_SOURCE_STATE), AL_PLAYING);
        EXPECT_EQ(rig.source_i(17, AL_SOURCE_STATE), AL_PLAYING);

        // Nothing is pending any more: a second sync starts nothing.
        PlayRecorder::played.clear();
        // The sync cleared the pending list, so a second sync calls alSourcePlay on nothing.
        EXPECT_FALSE(player.sync_sound_store(rig.sounds));
        EXPECT_TRUE(PlayRecorder::played.empty());
    });
}

TEST_F(OpenAlPlayer, StoppingAPendingVoiceKeepsTheSyncFromStartingIt) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        const DataId late = rig.id("later", "late.wav");
        const auto voice = player.play_sound(late);
        // Voice 0 is free at this point, so the waiting play takes it with generation 1.
        ASSERT_EQ(voice, (VoiceHandle{0, 1}));
        EXPECT_TRUE(player.stop_sound(*voice));
        EXPECT_FALSE(player.sound_properties(*voice));
        EXPECT_FALSE(player.sync_sound_store(rig.sounds));
        // The sync prepared late.wav but did not start the stopped voice.
        EXPECT_NE(rig.source_i(0, AL_SOURCE_STATE), AL_PLAYING);
        // Now that late.wav is prepared, a play starts at once, without waiting for a sync, on
        // voice 0 with generation 2.
        EXPECT_EQ(player.play_sound(late), (VoiceHandle{0, 2}));
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_STATE), AL_PLAYING);
    });
}

// Id 0 and an id the store does not know both lack a buffer; each still takes a voice and holds it
// as busy until the next sync, which lets it go without a play.
TEST_F(OpenAlPlayer, ASoundWithoutBufferHoldsItsVoiceUntilTheSync) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        PlayRecorder::install(player);
        const auto none = player.play_sound(0);
        const auto unknown = player.play_sound(999);
        ASSERT_EQ(none, (VoiceHandle{0, 1}));
        ASSERT_EQ(unknown, (VoiceHandle{1, 1}));
        EXPECT_TRUE(player.sound_properties(*none));
        EXPECT_TRUE(player.sound_properties(*unknown));
        EXPECT_FALSE(player.sync_sound_store(rig.sounds));
        EXPECT_FALSE(player.sound_properties(*none));
        EXPECT_FALSE(player.sound_properties(*unknown));
        // Neither voice was started, so alSourcePlay was never called.
        EXPECT_TRUE(PlayRecorder::played.empty());
        // The sync freed voice 0, so the next play takes it with generation 2.
        EXPECT_EQ(player.play_sound(rig.short_sound), (VoiceHandle{0, 2}));
    });
}

// ---------------------------------------------------------------------------
// Properties as OpenAL receives them

TEST_F(OpenAlPlayer, FalloffBecomesTheRolloffFactor) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float subnormal = std::numeric_limits<float>::denorm_min();
        struct Case {
            float falloff;
            float rolloff;
        };
        // For positive, finite, normal falloffs the rolloff factor is the inverse: 2 gives 0.5,
        // 0.25 gives 4, 1 gives 1; zero, negative, NaN, subnormal and infinite falloffs all give a
        // rolloff of 1.
        const Case cases[] = {
            {2.0f, 0.5f},      {0.25f, 4.0f},
            {1.0f, 1.0f},      {0.0f, 1.0f},
            {-2.0f, 1.0f},     {nan, 1.0f},
            {subnormal, 1.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
        };
        // Every case loops, so each play takes the next voice and the count matches the handle's
        // index.
        std::uint64_t voice = 0;
        for (const Case& c : cases) {
            SoundProperties p = looping();
            p.falloff = c.falloff;
            const auto handle = player.play_sound_with(rig.loop, p);
            ASSERT_TRUE(handle);
            ASSERT_EQ(handle->index, voice);
            EXPECT_EQ(rig.source_f(voice, AL_ROLLOFF_FACTOR), c.rolloff) << c.falloff;
            // The properties come back exactly as given.
            const auto stored = player.sound_properties(*handle);
            ASSERT_TRUE(stored);
            // Comparing the bits lets a NaN falloff match itself, which a float comparison cannot
            // do.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(stored->falloff),
                      std::bit_cast<std::uint32_t>(c.falloff));
            ++voice;
        }
        // None of these falloffs, however unusual, makes OpenAL refuse a parameter.
        EXPECT_TRUE(warnings().empty());
    });
}

TEST_F(OpenAlPlayer, EachPropertyReachesItsSourceParameter) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        SoundProperties p;
        p.gain = 0.5f;
        p.pitch = 1.5f;
        p.x = 3.0f;
        p.y = -4.0f;
        p.radius = 2.0f;
        p.relative = false;
        p.looping = true;
        const auto handle = player.play_sound_with(rig.loop, p);
        ASSERT_TRUE(handle);
        EXPECT_EQ(rig.source_f(0, AL_GAIN), 0.5f);
        EXPECT_EQ(rig.source_f(0, AL_PITCH), 1.5f);
        // The radius is what OpenAL receives as the reference distance.
        EXPECT_EQ(rig.source_f(0, AL_REFERENCE_DISTANCE), 3.0f);
        // x and y are sent as given, with z fixed at -1, one unit in front of the listener.
        EXPECT_EQ(rig.source_3f(0, AL_POSITION), (std::array{3.0f, -4.0f, -1.0f}));
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_RELATIVE), AL_FALSE);
        EXPECT_EQ(rig.source_i(0, AL_LOOPING), AL_TRUE);
        EXPECT_EQ(player.sound_properties(*handle), p);

        // Defaults: relative, once, one unit in front of the listener.
        ASSERT_TRUE(player.set_sound_properties(*handle, SoundProperties{}));
        EXPECT_EQ(rig.source_f(0, AL_REFERENCE_DISTANCE), 1.0f);
        EXPECT_EQ(rig.source_3f(0, AL_POSITION), (std::array{0.0f, 0.0f, -1.0f}));
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_RELATIVE), AL_TRUE);
        EXPECT_EQ(rig.source_i(0, AL_LOOPING), AL_FALSE);
        // The distance model of the whole context.
        const auto get_integer = Probe::symbol<LPALGETINTEGER>(player, "alGetInteger");
        ASSERT_TRUE(get_integer);
        Probe::make_current(player);
        EXPECT_EQ(get_integer(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
    });
}

// OpenAL refuses the negative reference distance with one warning; the test checks that the
// rolloff (2 gives 0.5) and the gain are still sent after the refusal, and that the stored
// properties keep -1.5.
TEST_F(OpenAlPlayer, ANegativeReferenceDistanceWarnsAndTheRestStillApplies) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        SoundProperties p = looping();
        p.radius = -1.5f;
        p.falloff = 2.0f;
        p.gain = 0.75f;
        const auto handle = player.play_sound_with(rig.loop, p);
        ASSERT_TRUE(handle);
        EXPECT_THAT(warnings(), ElementsAre("OpenAL source error: invalid value"));
        // OpenAL kept its reference distance; the rolloff after it was still sent.
        EXPECT_EQ(rig.source_f(0, AL_REFERENCE_DISTANCE), 1.0f);
        EXPECT_EQ(rig.source_f(0, AL_ROLLOFF_FACTOR), 0.5f);
        EXPECT_EQ(rig.source_f(0, AL_GAIN), 0.75f);
        EXPECT_EQ(player.sound_properties(*handle), p);
    });
}

TEST_F(OpenAlPlayer, PositionsAndTheListenerAreDividedByTheScale) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        SoundProperties p = looping();
        p.x = 10.0f;
        p.y = 4.0f;
        ASSERT_TRUE(player.play_sound_with(rig.loop, p));

        player.set_sound_scale(2.0f);
        EXPECT_EQ(player.sound_scale(), 2.0f);
        // With a scale of 2, the position (10, 4) is sent as (5, 2); z stays at -1.
        EXPECT_EQ(rig.source_3f(0, AL_POSITION), (std::array{5.0f, 2.0f, -1.0f}));
        player.set_listener_position(10.0f, 4.0f);
        // The listener is divided the same way and sent with z at 0, while the player reports back
        // the unscaled values.
        EXPECT_EQ(rig.listener_position(), (std::array{5.0f, 2.0f, 0.0f}));
        EXPECT_EQ(player.listener_position(), (std::pair{10.0f, 4.0f}));
        // A play after the change is scaled too; the stored values are not.
        ASSERT_EQ(player.play_sound_with(rig.loop, p), (VoiceHandle{1, 1}));
        EXPECT_EQ(rig.source_3f(1, AL_POSITION), (std::array{5.0f, 2.0f, -1.0f}));
        EXPECT_EQ(player.sound_properties(VoiceHandle{1, 1})->x, 10.0f);

        // Scales without a usable inverse are stored, and positions go unscaled.
        for (const float unusable : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN()}) {
            player.set_sound_scale(2.0f);
            player.set_sound_scale(unusable);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(player.sound_scale()),
                      std::bit_cast<std::uint32_t>(unusable));
            EXPECT_EQ(rig.source_3f(0, AL_POSITION), (std::array{10.0f, 4.0f, -1.0f}));
            EXPECT_EQ(rig.listener_position(), (std::array{10.0f, 4.0f, 0.0f}));
        }
        EXPECT_TRUE(warnings().empty());
    });
}

TEST_F(OpenAlPlayer, AScaleChangeSendsThirtyThreePositionsAndAnUnchangedScaleNone) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        PositionCounter::install(player);
        struct Step {
            float scale;
            int calls;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // 1 equals the starting scale, so nothing is sent; each real change sends 33 positions,
        // one per voice (all 32, playing or not) plus the listener; a repeated NaN still sends 33,
        // since a NaN scale is never treated as unchanged.
        const Step steps[] = {{1.0f, 0}, {2.0f, 33}, {2.0f, 0}, {0.5f, 33}, {nan, 33}, {nan, 33}};
        for (const Step& s : steps) {
            PositionCounter::calls = 0;
            player.set_sound_scale(s.scale);
            EXPECT_EQ(PositionCounter::calls, s.calls) << s.scale;
        }
        // The listener is sent on every call, changed or not.
        PositionCounter::calls = 0;
        player.set_listener_position(0.0f, 0.0f);
        player.set_listener_position(0.0f, 0.0f);
        EXPECT_EQ(PositionCounter::calls, 2);
    });
}

TEST_F(OpenAlPlayer, FailingPositionsInOneScaleChangeLogOneWarningForTheVoices) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        // OpenAL refuses positions that are not finite.
        SoundProperties far = looping();
        far.x = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(player.play_sound_with(rig.loop, far));
        // Each play sends its infinite position once and gets one warning, three in all.
        EXPECT_EQ(warnings().size(), 3u);

        // The scale change resends all three refused positions but logs a single warning for the
        // voices, giving 4.
        player.set_sound_scale(2.0f);
        EXPECT_EQ(warnings().size(), 4u);

        player.set_listener_position(std::numeric_limits<float>::infinity(), 0.0f);
        EXPECT_EQ(warnings().size(), 5u);
        player.set_sound_scale(4.0f);
        // The listener is now infinite too, so this change logs one warning for the voices and one
        // for the listener, 5 + 2 = 7.
        EXPECT_EQ(warnings().size(), 7u);
        for (const std::string& w : warnings())
            EXPECT_EQ(w, "OpenAL source error: invalid value");
    });
}

// ---------------------------------------------------------------------------
// Syncs

TEST_F(OpenAlPlayer, SyncWithAnotherStoreFailsButStillSettlesPendingVoices) {
    with_player([&](Rig& rig) {
        auto& player = *rig.player;
        // A second rig on the same folder gives a separate store that this player is not attached
        // to.
        Rig other(dir.path());
        const DataId late = rig.id("later", "late.wav");
        const auto waiting = player.play_sound(late);
        ASSERT_TRUE(waiting);
        const auto result = player.sync_sound_store(other.sounds);
        ASSERT_TRUE(result);
        // The sync reports WrongDataStore, prepares nothing, and still releases the voice that was
        // waiting for late.wav.
        EXPECT_EQ(*result, orvane::datapack::PreparedStoreError::WrongDataStore);
        // Nothing was prepared, and the waiting voice was let go unheard.
        EXPECT_FALSE(player.sound_properties(*waiting));
        EXPECT_NE(rig.source_i(0, AL_SOURCE_STATE), AL_PLAYING);
        // A sync with the player's own store then prepares late.wav, so the next play starts at
        // once on voice 0.
        EXPECT_FALSE(player.sync_sound_store(rig.sounds));
        EXPECT_TRUE(player.play_sound(late));
        EXPECT_EQ(rig.source_i(0, AL_SOURCE_STATE), AL_PLAYING);
    });
}

TEST_F(OpenAlPlayer, APreparedSoundKeepsRateAndChannelsButNoSamples) {
    with_player([](Rig& rig) {
        const DataId late = rig.id("later", "late.wav");
        // Before the sync the loaded sound still holds its samples.
        ASSERT_FALSE(rig.sounds.get(late)->samples.empty());
        EXPECT_FALSE(rig.player->sync_sound_store(rig.sounds));
        const auto* sound = rig.sounds.get(late);
        EXPECT_TRUE(sound->samples.empty());
        // A capacity of 0 shows the sync released the sample memory, not merely emptied the
        // vector; rate and channels stay for later use.
        EXPECT_EQ(sound->samples.capacity(), 0u);
        EXPECT_EQ(sound->sample_rate, test_rate);
        EXPECT_EQ(sound->channels, 2u);
    });
}

// ---------------------------------------------------------------------------
// Fatal sounds

TEST_F(OpenAlPlayer, SoundsOpenAlCannotTakeAreFatalAtTheSync) {
    // Both packages are written in the test's own process, so each child can load them.
    write_wav(dir.path() / "three/sounds/three.wav", 3, test_rate, tone(440, 0.05, test_rate, 3));
    write_wav(dir.path() / "norate/sounds/norate.wav", 1, test_rate, tone(440, 0.05, test_rate));
    struct Case {
        const char* package;
        const char* path;
        bool zero_rate;
        const char* reason;
    };
    const Case cases[] = {
        {"three", "three.wav", false, "OpenAL sound with unexpected number of channels"},
        // OpenAL refuses a sample rate of 0. The WAV reader refuses such a
        // file already, so the loaded sound's rate is cleared by hand.
        {"norate", "norate.wav", true, "OpenAL buffer creation failed: invalid value"},
    };
    for (const Case& c : cases) {
        // run_in_child is used directly because the child is expected to die with SIGABRT; only
        // the null driver is chosen.
        const auto result = test_support::run_in_child([&] {
            setenv("ALSOFT_DRIVERS", "null", 1);
            Rig rig(dir.path());
            rig.start();
            const auto id = rig.id(c.package, c.path);
            // The WAV reader refuses a rate of 0, so it is cleared in the loaded sound, and the
            // failure then comes from OpenAL itself.
            if (c.zero_rate) rig.sounds.get(id)->sample_rate = 0;
            // The markers on standard error show that the abort happens inside the sync: the first
            // is printed, the second never.
            std::fprintf(stderr, "before the sync\n");
            (void)rig.player->sync_sound_store(rig.sounds);
            std::fprintf(stderr, "after the sync\n");
        });
        EXPECT_EQ(result.signal, SIGABRT) << c.path << result.out << result.err;
        EXPECT_THAT(result.err, HasSubstr("before the sync")) << c.path;
        EXPECT_THAT(result.err, HasSubstr(std::string(": ") + c.reason)) << c.path;
        EXPECT_THAT(result.err, ::testing::Not(HasSubstr("after the sync"))) << c.path;
    }
}

// ---------------------------------------------------------------------------
// Teardown

namespace {

// Records the teardown calls and whether each deletion was accepted.
struct TeardownRecorder {
    // The whole table is copied at install, so each recorder forwards to the original entry point
    // after the table has been changed.
    static inline orvane::openal::Api real{};
    static inline std::vector<std::string> calls;
    static void AL_APIENTRY delete_sources(ALsizei n, const ALuint* names) {
        real.alDeleteSources(n, names);
        // alGetError is read right after the real deletion, so a refusal is recorded for that call
        // and the error is cleared before the next one.
        calls.push_back(real.alGetError() == AL_NO_ERROR ? "source" : "source refused");
    }
    static void AL_APIENTRY delete_buffers(ALsizei n, const ALuint* names) {
        real.alDeleteBuffers(n, names);
        calls.push_back(real.alGetError() == AL_NO_ERROR ? "buffer" : "buffer refused");
    }
    static void ALC_APIENTRY destroy_context(ALCcontext* context) {
        calls.push_back("context");
        real.alcDestroyContext(context);
    }
    static ALCboolean ALC_APIENTRY close_device(ALCdevice* device) {
        const ALCboolean closed = real.alcCloseDevice(device);
        // The recorded outcome comes from alcCloseDevice's own return value.
        calls.push_back(closed ? "device" : "device refused");
        return closed;
    }
    static void install(OpenAlSoundPlayer& player) {
        auto& api = Probe::api(player);
        real = api;
        api.alDeleteSources = &delete_sources;
        api.alDeleteBuffers = &delete_buffers;
        api.alcDestroyContext = &destroy_context;
        api.alcCloseDevice = &close_device;
    }
};

} // namespace

TEST_F(OpenAlPlayer, TeardownDeletesSourcesAndBuffersThenTheContextThenTheDevice) {
    with_player([](Rig& rig) {
        auto& player = *rig.player;
        // Buffers bound to playing, stopped and re-bound voices, and one never bound.
        const auto a = player.play_sound_with(rig.loop, looping());
        const auto b = player.play_sound(rig.short_sound);
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(player.stop_sound(*a));
        ASSERT_TRUE(player.play_sound_with(rig.tone, looping()));
        TeardownRecorder::install(player);
        // Destroying the player runs all of its teardown calls through the recorder.
        rig.player.reset();

        const auto& calls = TeardownRecorder::calls;
        // 32 source deletions, one deletion for each of the three prepared sounds, then the
        // context and the device: 37 calls.
        ASSERT_EQ(calls.size(), 32u + 3u + 2u);
        // The store's buffers may go before the sources; bound ones only after.
        int sources = 0;
        // Any "refused" entry fails here; OpenAL refuses to delete a buffer still bound to a
        // source, so the bound buffers must be deleted only after their sources.
        for (std::size_t i = 0; i + 2 < calls.size(); ++i) {
            EXPECT_THAT(calls[i], ::testing::AnyOf("source", "buffer")) << i;
            if (calls[i] == "source") ++sources;
        }
        EXPECT_EQ(sources, 32);
        EXPECT_EQ(calls[calls.size() - 2], "context");
        EXPECT_EQ(calls.back(), "device");
    });
}
