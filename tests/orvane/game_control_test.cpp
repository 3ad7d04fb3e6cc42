/*
 * Tests engine setup around GameControl. It covers StartupError's shown text and the fatal startup
 * path, and create_game_control with and without an SDL context, including renderer back-end
 * fallback and its log lines. It also covers per-type global data, scene switching, controller
 * axis mapping into Input, command-line help output and Gameloop::create's checks. Tests without
 * SDL pass nullptr and get the null renderer. The fixture starts a real SdlContext and passes
 * made-up back-end entries whose factories either fail or make a hidden window. Log output is read
 * through the capture logger, and tests that touch process-wide state or end the process run in a
 * child.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include <orvane/command_line.hpp>
#include <orvane/game_control.hpp>
#include <orvane/gameloop.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/null_renderer.hpp>
#include <orvane/startup_error.hpp>

#include "capture_logger.hpp"
#include "child_process.hpp"

namespace {

using orvane::AudioError;
using orvane::GameControl;
using orvane::GameInfo;
using orvane::RendererError;
using orvane::SdlSubsystem;
using orvane::StartupError;

// The rates and interpolation flag set here are expected unchanged in GameControl; the base size
// is not used without SDL.
GameInfo probe_info() {
    GameInfo info;
    info.package_name = "probe";
    info.display_name = "Probe";
    info.logic_rate = 50.0;
    info.fps_limit = 75.0;
    info.base_width = 480;
    info.base_height = 264;
    info.window_scale = 2;
    info.interpolate = true;
    return info;
}

// Each error kind has one fixed prefix, and to_string and fmt formatting must give the same text.
TEST(StartupError, ShownForms) {
    struct Case {
        StartupError error;
        std::string shown;
    };
    const std::vector<Case> cases{
        {StartupError::sdl(SdlSubsystem::Main, "no"), "SDL Main subsystem: no"},
        {StartupError::sdl(SdlSubsystem::Event, "no"), "SDL Event subsystem: no"},
        {StartupError::sdl(SdlSubsystem::Video, "x11 not available"),
         "SDL Video subsystem: x11 not available"},
        {StartupError::sdl(SdlSubsystem::GameController, "no"), "SDL GameController subsystem: no"},
        {StartupError{RendererError::init_failed("no GL")}, "Renderer init failed: no GL"},
        {StartupError{RendererError::resource_load_failed("x")}, "Resource load failed: x"},
        {StartupError{AudioError::open_al_failed("no device")}, "OpenAL failed: no device"},
        {StartupError{AudioError::resource_load_failed("x")}, "Failed to load resource: x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.shown);
        EXPECT_EQ(fmt::format("{}", c.error), c.shown);
    }
}

// The process dies with "Startup failed: " followed by the shown form.
TEST(StartupError, StartupFailedIsFatalWithTheShownForm) {
    EXPECT_DEATH(
        orvane::startup_failed(StartupError::sdl(SdlSubsystem::Video, "x11 not available")),
        "Startup failed: SDL Video subsystem: x11 not available");
}

// A scene type that counts how often scenes of it start and are released.
struct Counts {
    int inits = 0;
    int released = 0;
};
// Global because the test reaches the scene only through GenericScene; reset before each use.
Counts g_counts;

struct CountedScene {
    // The deleter runs once, when the last copy of this pointer is gone, so released counts scene
    // data destroyed and not copies made.
    std::shared_ptr<int> alive = std::shared_ptr<int>(new int(0), [](int* p) {
        ++g_counts.released;
        delete p;
    });
    void init(GameControl&) { ++g_counts.inits; }
    orvane::ThinkerList thinkers() { return {}; }
    orvane::DrawerList drawers() { return {}; }
};

// Without SDL there is no window, video or controller subsystem. Kiosk is forced off, fullscreen
// has no effect, and the base size is 100 by 100 instead of the info's 480 by 264. No back-end is
// tried, so nothing is logged.
TEST(GameControl, WithoutSdlUsesTheSilentBackEnds) {
    test_support::start_log_capture();
    GameInfo info = probe_info();
    info.kiosk = true;
    info.fullscreen = true;
    auto made = orvane::create_game_control(info, nullptr);
    ASSERT_TRUE(made);
    GameControl& game = *made;
    EXPECT_EQ(game.logic_rate, 50.0);
    EXPECT_EQ(game.fps_limit, 75.0);
    EXPECT_TRUE(game.interpolate);
    EXPECT_FALSE(game.scene_change_requested);
    EXPECT_FALSE(game.quit_requested);
    EXPECT_NE(dynamic_cast<orvane::NullRenderer*>(game.draw_control.renderer.get()), nullptr);
    EXPECT_EQ(game.sound_player->voice_count(), 0u);
    EXPECT_FALSE(game.draw_control.window);
    EXPECT_FALSE(game.draw_control.video);
    EXPECT_FALSE(game.controller_subsystem);
    EXPECT_FALSE(game.draw_control.kiosk) << "kiosk needs a window";
    EXPECT_EQ(game.draw_control.base_size, (std::array<float, 2>{100.0f, 100.0f}));
    EXPECT_TRUE(game.controllers.empty());
    ASSERT_TRUE(game.next_scene);
    EXPECT_EQ(game.next_scene->entity_count(), 0u);
    // One package-source list, shared by the three stores.
    ASSERT_TRUE(game.package_sources);
    // Pointer equality: the three stores hold the same list object, not copies.
    EXPECT_EQ(game.resources.sheets.package_sources(), game.package_sources);
    EXPECT_EQ(game.resources.shaders.package_sources(), game.package_sources);
    EXPECT_EQ(game.resources.sounds.package_sources(), game.package_sources);
    // No back-end was tried.
    EXPECT_TRUE(test_support::log_lines().empty());
}

// global_data<T> gives one value per type, value-initialised on first use. The same reference
// comes back each time, writes survive a scene change, and each type used adds one entry to
// globals.
TEST(GameControl, GlobalDataStartsAtDefaultAndKeepsWrites) {
    auto made = orvane::create_game_control(probe_info(), nullptr);
    ASSERT_TRUE(made);
    GameControl& game = *made;
    EXPECT_EQ(game.global_data<int>(), 0);
    game.global_data<int>() = 12345678;
    struct Other {
        std::string text = "default";
    };
    EXPECT_EQ(game.global_data<Other>().text, "default");
    game.goto_new_scene(std::make_unique<orvane::GenericScene<orvane::NullScene>>());
    EXPECT_EQ(game.global_data<int>(), 12345678);
    EXPECT_EQ(&game.global_data<int>(), &game.global_data<int>());
    EXPECT_EQ(game.globals.size(), 2u);
}

// A second request before the first scene starts destroys the first without calling its init, and
// the change stays requested.
TEST(GameControl, SecondSceneReplacesTheFirstUnstarted) {
    auto made = orvane::create_game_control(probe_info(), nullptr);
    ASSERT_TRUE(made);
    GameControl& game = *made;
    g_counts = {};
    game.goto_new_scene(std::make_unique<orvane::GenericScene<CountedScene>>());
    EXPECT_TRUE(game.scene_change_requested);
    EXPECT_EQ(g_counts.released, 0);
    game.goto_new_scene(std::make_unique<orvane::GenericScene<orvane::NullScene>>());
    EXPECT_EQ(g_counts.released, 1);
    EXPECT_EQ(g_counts.inits, 0);
    EXPECT_TRUE(game.scene_change_requested);
    game.quit();
    EXPECT_TRUE(game.quit_requested);
}

// Back-end registries made up by the test, on a real SDL context (the display
// when there is one, SDL's off-screen driver otherwise).
class GameControlBackends : public testing::Test {
protected:
    // Makes OpenAL Soft use its null driver so audio opens without a device. Log capture starts
    // before SDL, so start-up messages are captured too.
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        test_support::start_log_capture();
        std::string error;
        sdl = orvane::SdlContext::start(error);
        ASSERT_TRUE(sdl) << error;
    }

    // Only "orvane::renderer" lines at one level, in logged order.
    std::vector<std::string> messages(orvane::log::Level level) const {
        std::vector<std::string> out;
        for (const auto& line : test_support::log_lines())
            if (line.level == level && line.target == "orvane::renderer")
                out.push_back(line.message);
        return out;
    }

    std::shared_ptr<orvane::SdlContext> sdl;
};

// The factory always fails with init_failed(text). When scales is given it records the
// window_scale it received, so the clamped value can be checked.
orvane::RendererBackendEntry failing_backend(std::string name, std::string text,
                                             std::vector<std::uint32_t>* scales = nullptr) {
    return {std::move(name),
            [text, scales](const orvane::RendererConfig& config)
                -> orvane::datapack::Result<orvane::RendererBackendEntry::Created, RendererError> {
                if (scales) scales->push_back(config.window_scale);
                return orvane::datapack::fail(RendererError::init_failed(text));
            }};
}

// A back-end that makes a hidden window and draws nothing.
orvane::RendererBackendEntry window_backend(std::string name) {
    return {std::move(name),
            [](const orvane::RendererConfig& config)
                -> orvane::datapack::Result<orvane::RendererBackendEntry::Created, RendererError> {
                // Hidden, so nothing is shown on a real display; the window is wrapped with the
                // config's video handle.
                SDL_Window* window = SDL_CreateWindow("", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
                if (!window)
                    return orvane::datapack::fail(RendererError::init_failed(SDL_GetError()));
                return orvane::RendererBackendEntry::Created{
                    std::make_unique<orvane::NullRenderer>(),
                    std::make_shared<orvane::SdlWindow>(window, config.video)};
            }};
}

// With a single back-end, its failure becomes the startup error, after one Info "Trying" line and
// one Warn line carrying the error text.
TEST_F(GameControlBackends, TheOnlyBackEndFailingIsTheStartupError) {
    auto made = orvane::create_game_control(probe_info(), sdl,
                                            {failing_backend("opengl", "no GL context")});
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().to_string(), "Renderer init failed: no GL context");
    EXPECT_EQ(messages(orvane::log::Level::Info),
              std::vector<std::string>{"Trying renderer backend \"opengl\"..."});
    EXPECT_EQ(messages(orvane::log::Level::Warn),
              std::vector<std::string>{
                  "Renderer backend \"opengl\" failed: Renderer init failed: no GL context"});
}

// An empty registry fails with "No renderers available" and tries nothing.
TEST_F(GameControlBackends, NoBackEndsMeansNoRenderersAvailable) {
    auto made = orvane::create_game_control(probe_info(), sdl, {});
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().to_string(), "Renderer init failed: No renderers available");
    EXPECT_TRUE(messages(orvane::log::Level::Info).empty());
}

TEST_F(GameControlBackends, WindowScaleIsClampedToOneToEight) {
    std::vector<std::uint32_t> scales;
    for (std::uint32_t scale : {0u, 1u, 2u, 8u, 9u, 1000u}) {
        GameInfo info = probe_info();
        info.window_scale = scale;
        (void)orvane::create_game_control(info, sdl, {failing_backend("x", "no", &scales)});
    }
    // 0 is raised to 1; 9 and 1000 are lowered to 8.
    EXPECT_EQ(scales, (std::vector<std::uint32_t>{1, 1, 2, 8, 8, 8}));
}

// The failing entry is tried first and skipped, then the hidden one is used. Either fullscreen or
// kiosk starts the window in desktop fullscreen, and kiosk is kept only because a window exists.
TEST_F(GameControlBackends, FirstWorkingBackEndIsUsedAndTheWindowStartMode) {
    struct Case {
        bool fullscreen;
        bool kiosk;
        bool starts_fullscreen;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true},
                          Case{false, true, true}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " kiosk " << c.kiosk);
        test_support::clear_log_lines();
        GameInfo info = probe_info();
        info.fullscreen = c.fullscreen;
        info.kiosk = c.kiosk;
        auto made = orvane::create_game_control(
            info, sdl, {failing_backend("broken", "no"), window_backend("hidden")});
        ASSERT_TRUE(made) << made.error().to_string();
        GameControl& game = *made;
        EXPECT_EQ(messages(orvane::log::Level::Info),
                  (std::vector<std::string>{"Trying renderer backend \"broken\"...",
                                            "Trying renderer backend \"hidden\"...",
                                            "Using renderer backend \"hidden\""}));
        ASSERT_TRUE(game.draw_control.window);
        EXPECT_TRUE(game.draw_control.video);
        EXPECT_TRUE(game.controller_subsystem);
        EXPECT_EQ(game.draw_control.kiosk, c.kiosk);
        const Uint32 flags = SDL_GetWindowFlags(*game.draw_control.window->shared());
        EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
                  c.starts_fullscreen);
    }
}

// One raw axis event and the expected result for the source on each side; negative is null when
// the axis has only a positive direction.
struct AxisCase {
    std::uint32_t axis;
    std::int16_t value;
    const char* negative; // source of the negative direction, or null
    bool negative_held;
    double negative_value;
    const char* positive;
    bool positive_held;
    double positive_value;
};

TEST(ControllerAxis, ScalesBothDirectionsWithTheHeldThreshold) {
    // Negative raw values are divided by 32768 and positive ones by 32767, so both extremes give
    // exactly 1.0. A direction counts as held from 0.6 up: 19661 / 32768 and 19661 / 32767 both
    // reach it, 19660 does not. The opposite direction gets a +0.0 entry, never -0.0, which the
    // signbit check enforces. For triggers a negative raw value gives 0.
    const std::vector<AxisCase> cases{
        {0, -32768, "gamepad lstick left", true, 1.0, "gamepad lstick right", false, 0.0},
        {0, 32767, "gamepad lstick left", false, 0.0, "gamepad lstick right", true, 1.0},
        {0, 0, "gamepad lstick left", false, 0.0, "gamepad lstick right", false, 0.0},
        // 0.6 is first reached at the raw magnitude 19661 in both directions.
        {1, -19660, "gamepad lstick up", false, 19660.0 / 32768.0, "gamepad lstick down", false,
         0.0},
        {1, -19661, "gamepad lstick up", true, 19661.0 / 32768.0, "gamepad lstick down", false,
         0.0},
        {3, 19660, "gamepad rstick up", false, 0.0, "gamepad rstick down", false,
         19660.0 / 32767.0},
        {3, 19661, "gamepad rstick up", false, 0.0, "gamepad rstick down", true, 19661.0 / 32767.0},
        // Triggers have no negative direction.
        {4, -5000, nullptr, false, 0.0, "gamepad ltrigger", false, 0.0},
        {5, 32767, nullptr, false, 0.0, "gamepad rtrigger", true, 1.0},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " value " << c.value);
        orvane::Input input;
        orvane::apply_controller_axis(input, c.axis, c.value);
        const auto& values = input.axis_values();
        std::size_t expected_entries = 1;
        if (c.negative) {
            ++expected_entries;
            EXPECT_EQ(input.source_held(c.negative), c.negative_held);
            ASSERT_TRUE(values.contains(c.negative));
            EXPECT_DOUBLE_EQ(values.at(c.negative), c.negative_value);
            EXPECT_FALSE(std::signbit(values.at(c.negative)));
        }
        EXPECT_EQ(input.source_held(c.positive), c.positive_held);
        ASSERT_TRUE(values.contains(c.positive));
        EXPECT_DOUBLE_EQ(values.at(c.positive), c.positive_value);
        EXPECT_EQ(values.size(), expected_entries);
    }
    // An axis without sources changes nothing.
    orvane::Input input;
    // Axis 6 has no mapped source, so not even zero entries are written.
    orvane::apply_controller_axis(input, 6, 32767);
    EXPECT_TRUE(input.axis_values().empty());
}

TEST(ControllerAxis, ReleasingTheStickReleasesTheSource) {
    orvane::Input input;
    orvane::apply_controller_axis(input, 0, -32768);
    EXPECT_TRUE(input.source_held("gamepad lstick left"));
    // Moving the stick back under the threshold releases the held source.
    orvane::apply_controller_axis(input, 0, -100);
    EXPECT_FALSE(input.source_held("gamepad lstick left"));
}

TEST(CommandLineHelp, PrintsTheTextAndFallsBackWithoutABox) {
    // The text goes to standard output; when no message box can be shown, a fallback line follows
    // it.
    const auto shown = test_support::run_in_child([] { orvane::show_command_line_help("usage"); });
    EXPECT_EQ(shown.out, "usage\n(Messagebox could not be displayed)\n");
    // A NUL cannot reach the box.
    const auto nul = test_support::run_in_child(
        [] { orvane::show_command_line_help(std::string_view("us\0age", 6)); });
    // The length is given explicitly because the literal holds a NUL; the whole text, NUL
    // included, is still printed.
    EXPECT_EQ(nul.out, std::string("us\0age\n(Messagebox could not be displayed)\n", 43));
}

TEST(GameloopCreate, EmptyPackageNameIsFatal) {
    GameInfo info = probe_info();
    info.package_name.clear();
    const char* argv[] = {"probe"};
    // Gameloop::create aborts with this message before doing anything with the arguments.
    EXPECT_DEATH((void)orvane::Gameloop::create(info, 1, argv), "Package name cannot be empty\\.");
}

TEST(GameloopCreate, ALoggerInstalledBeforeIsKept) {
    // With a logger already installed, create reports the default logger's failure on standard
    // error and carries on. "--help" then prints the usage text and the fallback line, and exits
    // with status 1.
    const auto result = test_support::run_in_child([] {
        (void)orvane::log::set_logger(std::make_unique<test_support::CaptureLogger>());
        const char* argv[] = {"probe", "--help"};
        (void)orvane::Gameloop::create(probe_info(), 2, argv);
    });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Could not initialize default logger.\n");
    EXPECT_EQ(result.out, orvane::command_line_usage("Commandline Parameters Help") +
                              "\n(Messagebox could not be displayed)\n");
}

} // namespace
