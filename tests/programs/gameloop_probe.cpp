// A small game on the engine, run by the engine tests in a child process. The
// first free argument names a scenario; every other argument goes to the
// engine's command line unchanged (free arguments are ignored there).
//
// Scenarios:
//   startup     create the loop, print the window state, quit at once
//   nul_title   the same with a display name that holds a NUL character
//   switch      scene A switches to scene B on tick 30, B quits on tick 200;
//               every frame is logged with its tick count and time
//   interpolate one scene that quits on tick 180; every frame is logged
//   wait        one scene that quits on tick 180; every frame is logged, and
//               every wait of the loop with its CPU and wall time
//   slow        every tick takes 25 ms; quits after 2.5 s
//   rate_zero   sets a logic rate whose tick is 0 ns on tick 5
//   rate_fast   sets the logic rate 2000 on tick 5
//   quit_event  pushes a window-system quit event on tick 10; asks to quit on
//               the first tick of a later iteration (kiosk mode ignores the event)
//   keys        runs xdotool against the window: holds "a", then Alt+Return three
//               times, each step once the game has seen the one before
//   controller  attaches a virtual game controller, moves its stick, detaches it
//   idle        one scene that never quits by itself (the test ends it from outside)
//   throw       throws std::bad_alloc on tick 3, which nothing catches
//   stall       ticks 10 to 19 take 25 ms each (ticks drop), tick 80 takes
//               3.5 s; quits one second after it; every frame is logged
//   switch_quit scene A asks for scene B and to quit in the same tick
//
// Everything the tests look at is logged under the target "probe". When the
// environment variable ORVANE_PROBE_NOTES_FD names a descriptor, a few of
// those lines are also written there as notes (the first frame, the scene's
// end, the return from the loop, and what descriptors 0 to 2 are once the
// loop is made), for runs whose standard output is not the log.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include <orvane/gameloop.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/opengl_renderer.hpp>
#include <orvane/scene_control.hpp>
#include <orvane_core/log.hpp>

namespace {

using orvane::GameControl;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kTarget = "probe";

// Writes a line to the notes descriptor, if there is one.
void note(const std::string& line) {
    const char* fd = std::getenv("ORVANE_PROBE_NOTES_FD");
    if (!fd) return;
    const std::string text = line + "\n";
    if (::write(std::atoi(fd), text.data(), text.size()) < 0) std::abort();
}

// What the descriptor is open on ("/dev/null", "socket:[...]", ...), or
// "closed".
std::string descriptor_target(int fd) {
    char target[256] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? "closed" : std::string(target, static_cast<std::size_t>(n));
}

// The CPU time this thread has used, in milliseconds.
double thread_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct ProbeMarker {
    int value = 0;
};

// What the scenario asked for; kept as global data, so it outlives scenes.
struct Scenario {
    std::string name;
};

// Shared between a scene's thinker and its drawer.
struct ProbeState {
    std::string name;
    std::uint64_t ticks = 0;
    std::uint64_t draws = 0;
    std::uint64_t ticks_at_first_draw = 0;
    std::uint64_t ticks_at_last_draw = 0;
    std::uint64_t ticks_at_previous_draw = 0;
    // Log a line for every frame (a few hundred in the scenarios that ask).
    bool log_draws = false;
    // Log every frame's ticks, time, CPU time and interpolation value.
    bool log_frames = false;
    double cpu_started_ms = 0;
    float interpolation_min = std::numeric_limits<float>::infinity();
    float interpolation_max = -std::numeric_limits<float>::infinity();
    Clock::time_point started;
    Clock::time_point first_tick;
    Clock::time_point last_tick;
    Clock::time_point first_draw;
    Clock::time_point last_draw;
    // Runs in every think after the tick count went up.
    std::function<void(ProbeState&, GameControl&)> on_tick;
};

class ProbeThinker final : public orvane::ThinkerSystem {
public:
    explicit ProbeThinker(std::shared_ptr<ProbeState> state) : state_(std::move(state)) {}

    void start(orvane::SceneComponents&, orvane::SceneControl& control, GameControl&) override {
        state_->started = Clock::now();
        state_->cpu_started_ms = thread_cpu_ms();
        ORVANE_INFO(kTarget, "{} start", state_->name);
        if (state_->name == "B")
            for (int i = 0; i < 3; ++i)
                (void)control.spawn().with(ProbeMarker{i}).build();
    }

    void think(orvane::SceneComponents&, orvane::SceneControl&, GameControl& game) override {
        ProbeState& s = *state_;
        s.ticks += 1;
        const auto now = Clock::now();
        if (s.ticks == 1) {
            s.first_tick = now;
            ORVANE_INFO(kTarget, "{} tick 1", s.name);
        }
        s.last_tick = now;
        if (s.on_tick) s.on_tick(s, game);
    }

    void end(orvane::SceneComponents&, orvane::SceneControl&, GameControl&) override {
        const ProbeState& s = *state_;
        const double tick_seconds =
            std::chrono::duration<double>(s.last_tick - s.first_tick).count();
        const double draw_seconds =
            std::chrono::duration<double>(s.last_draw - s.first_draw).count();
        ORVANE_INFO(kTarget, "{} end", s.name);
        note(s.name + " end");
        // From the scene's start to its last tick: the loop never runs a tick
        // early, so this is more than one tick's time per tick after the first.
        const double span_ms =
            std::chrono::duration<double, std::milli>(s.last_tick - s.started).count();
        ORVANE_INFO(kTarget,
                    "{} summary ticks {} draws {} first_draw_after {} interp_min {} interp_max {} "
                    "tick_rate {:.3f} draw_rate {:.3f} last_draw_after {} previous_draw_after {} "
                    "span_ms {:.6f}",
                    s.name, s.ticks, s.draws, s.ticks_at_first_draw, s.interpolation_min,
                    s.interpolation_max, s.ticks > 1 ? (s.ticks - 1) / tick_seconds : 0.0,
                    s.draws > 1 ? (s.draws - 1) / draw_seconds : 0.0, s.ticks_at_last_draw,
                    s.ticks_at_previous_draw, span_ms);
    }

private:
    std::shared_ptr<ProbeState> state_;
};

class ProbeDrawer final : public orvane::DrawerSystem {
public:
    explicit ProbeDrawer(std::shared_ptr<ProbeState> state) : state_(std::move(state)) {}

    void draw(orvane::SceneComponents&, orvane::DrawControl&, const orvane::Transform&,
              float interpolation) override {
        ProbeState& s = *state_;
        const auto now = Clock::now();
        if (s.draws == 0) {
            s.first_draw = now;
            s.ticks_at_first_draw = s.ticks;
            ORVANE_INFO(kTarget, "{} first draw after tick {}", s.name, s.ticks);
            note(fmt::format("{} first draw after tick {}", s.name, s.ticks));
        }
        s.last_draw = now;
        s.draws += 1;
        s.ticks_at_previous_draw = s.ticks_at_last_draw;
        s.ticks_at_last_draw = s.ticks;
        if (s.log_draws)
            ORVANE_INFO(kTarget, "{} draw after tick {} at ms {:.6f}", s.name, s.ticks,
                        std::chrono::duration<double, std::milli>(now - s.started).count());
        if (s.log_frames)
            ORVANE_INFO(kTarget, "{} frame after tick {} at ms {:.6f} cpu ms {:.6f} value {}",
                        s.name, s.ticks,
                        std::chrono::duration<double, std::milli>(now - s.started).count(),
                        thread_cpu_ms() - s.cpu_started_ms, interpolation);
        s.interpolation_min = std::min(s.interpolation_min, interpolation);
        s.interpolation_max = std::max(s.interpolation_max, interpolation);
    }

private:
    std::shared_ptr<ProbeState> state_;
};

std::function<void(ProbeState&, GameControl&)> behaviour_of(const std::string& scenario,
                                                            const std::string& scene);

// How often this thread has given up the processor of its own accord
// (blocked or slept); being preempted does not count.
long voluntary_switches() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The loop's renderer with the wait measured: the loop flushes, waits and
// then presents, so from the end of a flush to the next present lies only
// the wait. Each present logs the main thread's CPU time, the wall time and
// the voluntary context switches since the flush.
class WaitTimingRenderer final : public orvane::Renderer {
public:
    explicit WaitTimingRenderer(std::unique_ptr<orvane::Renderer> inner)
        : inner_(std::move(inner)) {}

    const orvane::Transform& view_transform() const override { return inner_->view_transform(); }
    orvane::StoreSyncResult
    sync_sheet_store(orvane::datapack::DataStore<orvane::datapack::Sheet>& sheets) override {
        return inner_->sync_sheet_store(sheets);
    }
    orvane::StoreSyncResult
    sync_shader_store(orvane::datapack::DataStore<orvane::datapack::Shader>& shaders) override {
        return inner_->sync_shader_store(shaders);
    }
    void draw_sprite(const orvane::DrawSpriteInfo& info) override { inner_->draw_sprite(info); }
    void draw_fill(const orvane::DrawFillInfo& info) override { inner_->draw_fill(info); }
    void recalculate_viewport(float base_width, float base_height) override {
        inner_->recalculate_viewport(base_width, base_height);
    }
    void draw() override { inner_->draw(); }
    void flush() override {
        inner_->flush();
        flushed_at_ = Clock::now();
        flushed_cpu_ms_ = thread_cpu_ms();
        flushed_switches_ = voluntary_switches();
    }
    void present() override {
        const long switches = voluntary_switches();
        const double cpu_ms = thread_cpu_ms();
        const auto now = Clock::now();
        ORVANE_INFO(kTarget, "wait cpu ms {:.6f} wall ms {:.6f} voluntary switches {}",
                    cpu_ms - flushed_cpu_ms_,
                    std::chrono::duration<double, std::milli>(now - flushed_at_).count(),
                    switches - flushed_switches_);
        inner_->present();
    }

private:
    std::unique_ptr<orvane::Renderer> inner_;
    Clock::time_point flushed_at_ = Clock::now();
    double flushed_cpu_ms_ = thread_cpu_ms();
    long flushed_switches_ = voluntary_switches();
};

// A scene type per name, so that the scene switch moves between types.
template <char Name> struct ProbeScene {
    std::shared_ptr<ProbeState> state = std::make_shared<ProbeState>();

    void init(GameControl& game) {
        state->name = std::string(1, Name);
        const std::string& scenario = game.global_data<Scenario>().name;
        state->on_tick = behaviour_of(scenario, state->name);
        state->log_draws = scenario == "switch";
        state->log_frames = scenario == "switch" || scenario == "interpolate" || scenario == "wait";
        ORVANE_INFO(kTarget, "{} init", state->name);
    }
    orvane::ThinkerList thinkers() {
        orvane::ThinkerList list;
        list.push_back(std::make_unique<ProbeThinker>(state));
        return list;
    }
    orvane::DrawerList drawers() {
        orvane::DrawerList list;
        list.push_back(std::make_unique<ProbeDrawer>(state));
        return list;
    }
};

template <char Name> std::unique_ptr<orvane::Scene> make_scene() {
    return std::make_unique<orvane::GenericScene<ProbeScene<Name>>>();
}

std::string window_state(GameControl& game) {
    if (!game.draw_control.window) return "none";
    auto window = game.draw_control.window->shared();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(*window, &w, &h);
    const Uint32 flags = SDL_GetWindowFlags(*window);
    // The renderer's whole enlargement factor follows the window's size.
    std::uint32_t upscale = 0;
    if (const auto* gl =
            dynamic_cast<const orvane::OpenGlRenderer*>(game.draw_control.renderer.get()))
        upscale = gl->viewport().upscale_factor;
    return fmt::format("size {}x{} fullscreen_desktop {} upscale {} title '{}'", w, h,
                       (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
                       upscale, SDL_GetWindowTitle(*window));
}

// Reports every change of an action at the tick it is seen; true when it
// changed.
bool report_action(const ProbeState& s, GameControl& game, std::string_view action) {
    const orvane::ActionState state = game.input.action_state(action);
    if (state.held == state.was_held) return false;
    ORVANE_INFO(kTarget, "action {} {} at tick {} pressed {} frames {}", action,
                state.held ? "held" : "released", s.ticks, game.input.action_pressed(action),
                state.frames_in_state);
    return true;
}

// Keys: each step runs one xdotool in a child process (the game stays on one
// thread) and is done when xdotool has exited, the ticks have seen the changes
// the step causes and the window has settled; only then does the next step
// begin, so no key is let go before the game saw it held, however slowly the
// machine runs.
struct KeysStep {
    std::vector<std::string> xdotool;
    // Changes the step causes: actions held or released, fullscreen entered
    // or left; the second number in kiosk mode, where Alt+Return is Return.
    int changes = 0;
    int kiosk_changes = 0;
};

struct KeysRun {
    std::size_t step = 0;
    pid_t xdotool = -1;
    int changes = 0;
    std::string window;
    std::string mode;
    Clock::time_point began = Clock::now();
};

// True when the window's size and the renderer's enlargement have caught up
// with its mode: fullscreen is the whole screen; without a window manager,
// leaving it may keep that size.
bool window_settled(GameControl& game) {
    auto window = game.draw_control.window->shared();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(*window, &w, &h);
    const bool fullscreen = (SDL_GetWindowFlags(*window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                            SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::uint32_t upscale = 0;
    if (const auto* gl =
            dynamic_cast<const orvane::OpenGlRenderer*>(game.draw_control.renderer.get()))
        upscale = gl->viewport().upscale_factor;
    const bool whole_screen = w == 1920 && h == 1080 && upscale == 4;
    return whole_screen || (!fullscreen && w == 960 && h == 528 && upscale == 2);
}

void keys_tick(KeysRun& run, ProbeState& s, GameControl& game) {
    const std::string title = SDL_GetWindowTitle(*game.draw_control.window->shared());
    const std::vector<KeysStep> steps{
        {{"search", "--sync", "--name", title, "windowfocus", "--sync"}, 0, 0},
        {{"keydown", "a"}, 1, 1},
        {{"keyup", "a"}, 1, 1},
        {{"keydown", "alt", "keydown", "Return"}, 1, 1},
        {{"keyup", "Return", "keyup", "alt"}, 0, 1},
        {{"keydown", "alt", "keydown", "Return"}, 1, 1},
        {{"keyup", "Return", "keyup", "alt"}, 0, 1},
        // Held until the key repeats: the repeats reach the input as Return.
        {{"keydown", "alt", "keydown", "Return"}, 2, 1},
        {{"keyup", "Return", "keyup", "alt"}, 1, 1},
    };

    run.changes += report_action(s, game, "a");
    run.changes += report_action(s, game, "return");
    if (std::string state = window_state(game); state != run.window) {
        ORVANE_INFO(kTarget, "window {} at tick {}", state, s.ticks);
        run.window = std::move(state);
        const std::string mode = run.window.find("fullscreen_desktop true") != std::string::npos
                                     ? "true"
                                     : "false";
        if (!run.mode.empty() && mode != run.mode) run.changes += 1;
        run.mode = mode;
    }
    if (Clock::now() > run.began + std::chrono::seconds(45)) {
        ORVANE_INFO(kTarget, "timeout at step {}", run.step);
        game.quit();
        return;
    }
    if (s.ticks < 10) return;

    if (run.xdotool > 0) {
        int status = 0;
        if (::waitpid(run.xdotool, &status, WNOHANG) != run.xdotool) return;
        run.xdotool = -1;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code != 0) {
            ORVANE_INFO(kTarget, "xdotool exited {} at step {}", code, run.step);
            game.quit();
            return;
        }
    }
    if (run.xdotool < 0 && run.step > 0) {
        const KeysStep& done = steps[run.step - 1];
        if (run.changes < (game.draw_control.kiosk ? done.kiosk_changes : done.changes)) return;
        if (!window_settled(game)) return;
    }
    if (run.step == steps.size()) {
        ORVANE_INFO(kTarget, "xdotool exited 0");
        game.quit();
        return;
    }
    // Start the next step.
    std::vector<const char*> argv{"xdotool"};
    for (const std::string& arg : steps[run.step].xdotool)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    run.xdotool = ::fork();
    if (run.xdotool == 0) {
        ::execvp(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    run.step += 1;
    run.changes = 0;
}

// Controller: a virtual SDL joystick that SDL presents as a game controller.
// The steps run one after the other; a step that waits for the loop to see an
// event gives up after ten seconds, so that a lost event shows in the log
// instead of as a hang (a busy machine may run many ticks before the loop
// polls the event).
struct ControllerRun {
    int device_index = -1;
    std::size_t step = 0;
    Clock::time_point step_began;
    std::unordered_map<std::string, double> axes_before;
    std::size_t controllers_before = 0;
    bool bogus_pushed = false;
};

SDL_Joystick* virtual_joystick(GameControl& game) {
    if (game.controllers.size() != 1) return nullptr;
    return SDL_GameControllerGetJoystick(game.controllers.begin()->second.get());
}

void report_stick(GameControl& game, std::int16_t raw) {
    const auto& axes = game.input.axis_values();
    auto value = [&](const char* source) {
        auto found = axes.find(source);
        return found == axes.end() ? -1.0 : found->second;
    };
    ORVANE_INFO(kTarget, "stick {} left {} {:.6f} right {} {:.6f}", raw,
                game.input.source_held("gamepad lstick left"), value("gamepad lstick left"),
                game.input.source_held("gamepad lstick right"), value("gamepad lstick right"));
}

void controller_tick(ControllerRun& run, ProbeState&, GameControl& game) {
    static constexpr std::int16_t kStick[] = {-32768, -19660, -19661, 19660, 19661, 32767, 0};
    const bool waited_long = Clock::now() > run.step_began + std::chrono::seconds(10);
    auto next = [&] {
        ++run.step;
        run.step_began = Clock::now();
        run.axes_before = game.input.axis_values();
        run.controllers_before = game.controllers.size();
    };
    auto controllers_changed = [&] {
        return game.controllers.size() != run.controllers_before || waited_long;
    };
    auto attach = [&] {
        run.device_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        ORVANE_INFO(kTarget, "virtual attached as device {}{}", run.device_index,
                    run.device_index < 0 ? std::string(": ") + SDL_GetError() : "");
    };
    auto detach = [&] {
        SDL_JoystickDetachVirtual(run.device_index);
        ORVANE_INFO(kTarget, "virtual detached");
    };
    auto open_count = [&] { ORVANE_INFO(kTarget, "open controllers {}", game.controllers.size()); };

    // First the events of a device that cannot be opened and of the removal
    // of one never seen.
    if (!run.bogus_pushed) {
        run.bogus_pushed = true;
        SDL_Event event{};
        event.type = SDL_CONTROLLERDEVICEADDED;
        event.cdevice.which = 57;
        SDL_PushEvent(&event);
        event.type = SDL_CONTROLLERDEVICEREMOVED;
        event.cdevice.which = 58;
        SDL_PushEvent(&event);
        ORVANE_INFO(kTarget, "bogus device events pushed");
        return;
    }
    // Steps 0-3: attach, press A, see it. Then one stick position per two
    // steps. Then release A, detach, attach again, detach, quit.
    const std::size_t stick_steps = 2 * std::size(kStick);
    const std::size_t step = run.step;
    if (step == 0) {
        attach();
        next();
    } else if (step == 1) {
        if (!controllers_changed()) return;
        open_count();
        if (SDL_Joystick* joystick = virtual_joystick(game))
            SDL_JoystickSetVirtualButton(joystick, 0, 1);
        next();
    } else if (step == 2) {
        if (!game.input.source_held("gamepad a") && !waited_long) return;
        ORVANE_INFO(kTarget, "button a held {}", game.input.source_held("gamepad a"));
        next();
    } else if (step < 3 + stick_steps) {
        const std::size_t i = (step - 3) / 2;
        if ((step - 3) % 2 == 0) {
            if (SDL_Joystick* joystick = virtual_joystick(game))
                SDL_JoystickSetVirtualAxis(joystick, 0, kStick[i]);
            next();
        } else {
            if (game.input.axis_values() == run.axes_before && !waited_long) return;
            report_stick(game, kStick[i]);
            next();
        }
    } else if (step == 3 + stick_steps) {
        if (SDL_Joystick* joystick = virtual_joystick(game))
            SDL_JoystickSetVirtualButton(joystick, 0, 0);
        next();
    } else if (step == 4 + stick_steps) {
        if (game.input.source_held("gamepad a") && !waited_long) return;
        ORVANE_INFO(kTarget, "button a held {}", game.input.source_held("gamepad a"));
        detach();
        next();
    } else if (step == 5 + stick_steps) {
        if (!controllers_changed()) return;
        open_count();
        attach();
        next();
    } else if (step == 6 + stick_steps) {
        if (!controllers_changed()) return;
        detach();
        next();
    } else if (step == 7 + stick_steps) {
        if (!controllers_changed()) return;
        open_count();
        game.quit();
        next();
    }
}

std::function<void(ProbeState&, GameControl&)> behaviour_of(const std::string& scenario,
                                                            const std::string& scene) {
    if (scenario == "switch" && scene == "A") {
        return [](ProbeState& s, GameControl& game) {
            if (s.ticks == 1) game.global_data<int>() = 42;
            if (s.ticks == 30) {
                // The second request replaces the first, which is never started.
                game.goto_new_scene(make_scene<'X'>());
                game.goto_new_scene(make_scene<'B'>());
            }
        };
    }
    if (scenario == "switch" && scene == "B") {
        return [](ProbeState& s, GameControl& game) {
            if (s.ticks == 1) ORVANE_INFO(kTarget, "B sees world {}", game.global_data<int>());
            if (s.ticks == 200) game.quit();
        };
    }
    if (scenario == "interpolate") {
        return [](ProbeState& s, GameControl& game) {
            if (s.ticks == 180) game.quit();
        };
    }
    if (scenario == "wait") {
        return [](ProbeState& s, GameControl& game) {
            if (s.ticks == 180) game.quit();
        };
    }
    if (scenario == "slow") {
        return [](ProbeState& s, GameControl& game) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (s.ticks == 100) game.quit();
        };
    }
    if (scenario == "rate_zero" || scenario == "rate_fast") {
        // A logic rate whose tick rounds to nothing, or one shorter than the
        // millisecond the waiting sleeps in.
        const double rate = scenario == "rate_zero" ? 1e300 : 2000.0;
        return [rate](ProbeState& s, GameControl& game) {
            if (s.ticks == 5) game.logic_rate = rate;
        };
    }
    if (scenario == "quit_event") {
        // The frames drawn when the event was pushed: the iteration of the push
        // draws one more, so a tick that sees more runs in a later iteration.
        auto draws_at_push = std::make_shared<std::uint64_t>(0);
        return [draws_at_push](ProbeState& s, GameControl& game) {
            if (s.ticks == 10) {
                SDL_Event event{};
                event.type = SDL_QUIT;
                SDL_PushEvent(&event);
                *draws_at_push = s.draws;
                ORVANE_INFO(kTarget, "quit event pushed");
            }
            if (s.ticks > 10 && s.draws > *draws_at_push && !game.quit_requested) {
                ORVANE_INFO(kTarget, "quit requested at tick {}", s.ticks);
                game.quit();
            }
        };
    }
    if (scenario == "stall") {
        // The frame log begins before the first frame, which follows the first tick.
        auto stall_ended = std::make_shared<Clock::time_point>();
        return [stall_ended](ProbeState& s, GameControl& game) {
            s.log_draws = true;
            if (s.ticks >= 10 && s.ticks < 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (s.ticks == 80) {
                ORVANE_INFO(kTarget, "stall at tick {}", s.ticks);
                std::this_thread::sleep_for(std::chrono::milliseconds(3500));
                *stall_ended = Clock::now();
            }
            if (s.ticks > 80 && Clock::now() > *stall_ended + std::chrono::seconds(1))
                game.quit();
        };
    }
    if (scenario == "switch_quit" && scene == "A") {
        return [](ProbeState& s, GameControl& game) {
            if (s.ticks == 5) {
                game.goto_new_scene(make_scene<'B'>());
                game.quit();
            }
        };
    }
    if (scenario == "idle") {
        return [](ProbeState&, GameControl&) {};
    }
    if (scenario == "throw") {
        return [](ProbeState& s, GameControl&) {
            if (s.ticks == 3) throw std::bad_alloc();
        };
    }
    if (scenario == "keys") {
        auto run = std::make_shared<KeysRun>();
        return [run](ProbeState& s, GameControl& game) { keys_tick(*run, s, game); };
    }
    if (scenario == "controller") {
        auto run = std::make_shared<ControllerRun>();
        return [run](ProbeState& s, GameControl& game) { controller_tick(*run, s, game); };
    }
    return [](ProbeState&, GameControl& game) { game.quit(); };
}

} // namespace

int main(int argc, char** argv) {
    // The scenario is the first argument, unless that is an option.
    const std::string scenario = argc > 1 && argv[1][0] != '-' ? argv[1] : "startup";

    orvane::GameInfo info;
    info.package_name = "probe";
    info.display_name = "Orvane Probe";
    if (scenario == "nul_title") info.display_name = std::string("Orvane\0Probe", 12);
    info.logic_rate = 60.0;
    info.fps_limit = 120.0;
    info.base_width = 480;
    info.base_height = 264;
    info.window_scale = 2;
    info.upscale_mode = true;

    auto made = orvane::Gameloop::create(info, argc, argv);
    if (!made) orvane::startup_failed(made.error());
    orvane::Gameloop& loop = *made;
    GameControl& game = loop.control();
    game.global_data<Scenario>().name = scenario;
    game.input.add_binding("a", "a");
    game.input.add_binding("return", "Return");
    ORVANE_INFO(kTarget, "window {}", window_state(game));
    note(fmt::format("descriptors 0 {} 1 {} 2 {}", descriptor_target(0), descriptor_target(1),
                     descriptor_target(2)));

    if (scenario == "wait")
        game.draw_control.renderer =
            std::make_unique<WaitTimingRenderer>(std::move(game.draw_control.renderer));
    if (scenario == "startup" || scenario == "nul_title") {
        game.quit();
    } else {
        game.goto_new_scene(make_scene<'A'>());
    }
    loop.run();
    ORVANE_INFO(kTarget, "run returned");
    note("run returned");
    return 0;
}
