/*
 * Runs the game. Gameloop::create prepares the process (standard descriptors, logger, panic hook,
 * command line), starts SDL and its event subsystem, builds the GameControl, and sizes and titles
 * the window. run then repeats a frame: poll events into Input, run fixed-length ticks of the
 * scene's think, draw once a tick has happened, wait for the frame limit or the next tick,
 * present, and then write statistics, switch scene or stop as requested. Events reach Input
 * through set_source_held, set_gamepad_button and apply_controller_axis, and controllers are kept
 * in control_.controllers under their joystick instance id.
 */
#include "orvane/gameloop.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include <orvane/command_line.hpp>
#include <orvane/default_logger.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/panic_report.hpp>
#include <orvane_core/log.hpp>
#include <orvane_core/panic.hpp>

namespace orvane {
namespace {

// Log target for the loop's own lines; renderer matters are logged under kRendererTarget.
constexpr std::string_view kTarget = "orvane::gameloop";
constexpr std::string_view kRendererTarget = "orvane::renderer";
// An axis value at or above this marks its source as held, so a trigger pulled past 0.6 acts like
// a pressed button.
constexpr double kHeldThreshold = 0.6;

// Gives each of standard input, output and error that is closed /dev/null.
// Otherwise the next file or connection opened takes its number: the X
// connection's socket as descriptor 1 would get the log's lines in its
// protocol stream, and the renderer would wait for ever for an answer.
void fill_closed_standard_descriptors() {
    // fcntl fails with EBADF only for a closed descriptor; an open one, or any other outcome, is
    // left as it is.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself, as the ones below are open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) return; // nothing to fill it with: go on as before
        // Should open return some other number, that descriptor is closed again rather than kept.
        if (opened != fd) ::close(opened);
    }
}

// The logger admits the "orvane" target and the package's own name. If it cannot be installed, the
// note goes to stderr and start-up continues without it.
void install_logger(const std::string& package_name) {
    auto logger =
        std::make_unique<DefaultLogger>(std::set<std::string, std::less<>>{"orvane", package_name});
    if (log::set_logger(std::move(logger))) {
        log::set_max_level(log::Level::Debug);
    } else {
        std::fputs("Could not initialize default logger.\n", stderr);
        std::fflush(stderr);
    }
}

// A scene that does nothing, used wherever the loop needs a scene before or after a real one.
std::unique_ptr<Scene> empty_scene() {
    return std::make_unique<GenericScene<NullScene>>();
}

} // namespace

// Prints the help to stdout and also tries to show it in a message box; the note below is printed
// only when the box fails or cannot take the text.
void show_command_line_help(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // SDL takes a C string: a text with a NUL in it cannot be shown whole.
    const bool shown = text.find('\0') == std::string_view::npos &&
                       SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Commandline Help",
                                                std::string(text).c_str(), nullptr) == 0;
    if (!shown) {
        std::fputs("(Messagebox could not be displayed)\n", stdout);
        std::fflush(stdout);
    }
}

// Turns one SDL axis reading into up to two sources. The negative side is scaled by -1/32768 and
// the positive side by 1/32767, so each extreme gives exactly 1.0. For example, -16384 gives the
// negative source 0.5 (not held) and the positive source -0.5, which is clamped to 0.0.
void apply_controller_axis(Input& input, std::uint32_t axis, std::int16_t value) {
    auto apply = [&](std::string_view source, double v) {
        v = std::clamp(v, 0.0, 1.0) + 0.0; // + 0.0 turns -0.0 into 0.0
        input.set_axis(source, v);
        input.set_source_held(source, v >= kHeldThreshold);
    };
    if (const std::string_view source = input.negative_axis_source(axis); !source.empty())
        apply(source, value * (-1.0 / 32768.0));
    if (const std::string_view source = input.positive_axis_source(axis); !source.empty())
        apply(source, value / 32767.0);
}

// Returns a failure for SDL or renderer problems. An empty package name panics, and a command line
// that asks for help exits the process.
datapack::Result<Gameloop, StartupError> Gameloop::create(const GameInfo& game_info, int argc,
                                                          const char* const* argv) {
    // First of all, before the log writes and anything opens a file.
    fill_closed_standard_descriptors();
    // A copy, because read_command_line may change settings in it.
    GameInfo info = game_info;
    // Checked before the logger is installed, because the logger is built with this name.
    if (info.package_name.empty()) ORVANE_PANIC("Package name cannot be empty.");
    install_logger(info.package_name);
    set_panic_hook(&engine_panic_hook);

    // Skips the program name in argv[0]; with argc 0 the range is empty.
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    // Text back from read_command_line means help was asked for: it is shown and the process exits
    // with status 1.
    if (const std::optional<std::string> shown = read_command_line(args, info)) {
        show_command_line_help(*shown);
        std::exit(1);
    }

    log_banner("\xF0\x9F\x90\xB6 ORVANE Game Engine \xF0\x9F\x90\xB6");
    SDL_version version;
    SDL_GetVersion(&version);
    ORVANE_INFO(kTarget, "Starting SDL version {}.{}.{}", version.major, version.minor,
                version.patch);

    // SIGINT and SIGTERM are the loop's own business (StopSignalCatcher): SDL
    // would turn them into quit events, which kiosk mode ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string error;
    // The context is shared with every subsystem handle started from it.
    std::shared_ptr<SdlContext> sdl = SdlContext::start(error);
    if (!sdl) return datapack::fail(StartupError::sdl(SdlSubsystem::Main, error));
    // Gameloop keeps the event subsystem handle for as long as it lives.
    std::shared_ptr<SdlSubsystemHandle> event_pump =
        SdlSubsystemHandle::start(SDL_INIT_EVENTS, error, sdl);
    if (!event_pump) return datapack::fail(StartupError::sdl(SdlSubsystem::Event, error));

    auto made = create_game_control(info, sdl);
    if (!made) return datapack::fail(std::move(made).error());
    GameControl control = std::move(made).value();

    DrawControl& draw = control.draw_control;
    // Replaces the 100x100 placeholder viewport with the game's base size.
    draw.base_size = {static_cast<float>(info.base_width), static_cast<float>(info.base_height)};
    draw.renderer->recalculate_viewport(draw.base_size[0], draw.base_size[1]);
    if (draw.window) {
        // SDL reads the title as a C string and would cut it at a NUL, so such a title is reported
        // and the window keeps its default title.
        if (const std::size_t nul = info.display_name.find('\0'); nul != std::string::npos) {
            ORVANE_WARN(kRendererTarget, "Window title error: {}",
                        fmt::format("the title holds a NUL character at position {}", nul));
        } else {
            auto access = draw.window->exclusive();
            SDL_SetWindowTitle(*access, info.display_name.c_str());
        }
    }

    ORVANE_INFO(kTarget, "Gameloop constructed");
    return Gameloop(std::move(sdl), std::move(event_pump), std::move(control), info.kiosk);
}

// current_scene_ starts as the empty scene; a real scene enters only through switch_scene.
Gameloop::Gameloop(std::shared_ptr<SdlContext> sdl, std::shared_ptr<SdlSubsystemHandle> event_pump,
                   GameControl control, bool kiosk)
    : current_scene_(empty_scene()), control_(std::move(control)),
      event_pump_(std::move(event_pump)), sdl_(std::move(sdl)), kiosk_(kiosk) {}

// Resets every timer and counter, then runs frames until an event, a stop signal or quit_requested
// ends the loop, which always goes through end_loop.
void Gameloop::run() {
    log_banner("START GAMELOOP");
    current_time_ = previous_time_ = Instant::now();
    stats_start_ = Instant::now();
    last_present_ = Instant::now();
    for (StageTimer* timer : stage_timers()) {
        *timer = StageTimer{};
        timer->start = Instant::now();
    }
    accumulator_ = tick_duration_ = frame_minimum_ = Duration{};
    dropped_ticks_ = 0;
    ticked_ = false;

    // A quit asked for before the loop starts ends it without running a frame.
    if (control_.quit_requested) return end_loop();

    for (;;) {
        if (!handle_events()) return end_loop();

        think_timer_.begin(Instant::now());
        // Recomputed every frame, so a change to logic_rate or fps_limit takes effect on the next
        // frame.
        tick_duration_ = tick_duration_for(control_.logic_rate);
        // A zero tick would never be used up: the tick phase would not end.
        if (tick_duration_ == Duration{})
            ORVANE_PANIC("The logic rate must be a positive finite number, not {}",
                         control_.logic_rate);
        frame_minimum_ = frame_minimum_for(control_.fps_limit);

        // Sounds added to the store are handed to the audio backend each frame before the scene
        // thinks.
        if (auto failed = control_.sound_player->sync_sound_store(control_.resources.sounds))
            ORVANE_PANIC("Audio backend store sync failed: {}", datapack::kind_name(*failed));

        // Each tick updates the actions and then lets the scene think. The second callback gives
        // the time the think stage has run so far, and the count that run_tick_phase returns is
        // added to dropped_ticks_ for the statistics warning.
        dropped_ticks_ += run_tick_phase(
            accumulator_, tick_duration_, [&] { return think_timer_.running_time(Instant::now()); },
            [&] {
                control_.input.update_actions();
                current_scene_->think(control_);
                think_timer_.count += 1;
                ticked_ = true;
            });
        think_timer_.finish(Instant::now());

        draw_timer_.begin(Instant::now());
        Renderer& renderer = *control_.draw_control.renderer;
        // Nothing is drawn until a tick has happened since start or the last scene switch, so a
        // scene is never drawn before it has thought once; flush and present still run.
        if (ticked_) {
            // The fraction between ticks comes from what is left in the accumulator, and
            // interpolation_value is also given the interpolate setting.
            const float interpolation =
                interpolation_value(accumulator_, tick_duration_, control_.interpolate);
            if (auto synced = renderer.sync_sheet_store(control_.resources.sheets); !synced)
                ORVANE_PANIC("GPU sheet store sync failed: {}",
                             datapack::kind_name(synced.error()));
            if (auto synced = renderer.sync_shader_store(control_.resources.shaders); !synced)
                ORVANE_PANIC("GPU shader store sync failed: {}",
                             datapack::kind_name(synced.error()));
            renderer.draw();
            const Transform view = renderer.view_transform();
            current_scene_->draw(control_.draw_control, view, interpolation);
        }
        renderer.flush();
        draw_timer_.finish(Instant::now());

        wait_timer_.begin(Instant::now());
        // With interpolation the loop waits only for the frame limit; without it the loop waits
        // until the next tick is due, sleeping a millisecond at a time.
        if (control_.interpolate) {
            wait_for_frame_limit(accumulator_, control_.fps_limit.has_value(), frame_minimum_,
                                 last_present_, previous_time_, current_time_,
                                 [] { return Instant::now(); });
        } else {
            wait_for_next_tick(
                accumulator_, tick_duration_, previous_time_, current_time_,
                [] { return Instant::now(); }, [] { sleep_one_millisecond(); });
        }
        wait_timer_.finish(Instant::now());

        present_timer_.begin(Instant::now());
        renderer.present();
        present_timer_.finish(Instant::now());

        // Statistics are written once current_time_ is a second or more past the start of the
        // window.
        if (current_time_ >= stats_start_ + Duration::from_seconds(1)) write_statistics();
        // Switching after present means the old scene's last frame is shown before the new scene
        // starts.
        if (control_.scene_change_requested) switch_scene();
        if (control_.quit_requested) return end_loop();
    }
}

// The debug line shows entities and components, frames drawn and ticks in the window, and the
// average milliseconds of each stage. The window then moves on by exactly one second rather than
// to the present time, so after a long stall it fires again on the next frames until it has caught
// up.
void Gameloop::write_statistics() {
    if (log::level_admitted(log::Level::Debug)) {
        ORVANE_DEBUG(kTarget,
                     "{} ent {} com  |  {} / {} FPS  |  avg ms  think {:.2f}  draw {:.2f}  "
                     "present {:.2f}  wait {:.2f}",
                     current_scene_->entity_count(), current_scene_->component_count(),
                     draw_timer_.samples, think_timer_.count_total, think_timer_.average_millis(),
                     draw_timer_.average_millis(), present_timer_.average_millis(),
                     wait_timer_.average_millis());
    }
    if (dropped_ticks_ != 0) ORVANE_WARN(kTarget, "Too much CPU work, game is slowing down!");
    for (StageTimer* timer : stage_timers())
        timer->clear_window();
    stats_start_ = stats_start_ + Duration::from_seconds(1);
    dropped_ticks_ = 0;
}

// The old scene ends while it is still current. After the swap, giving next_scene a fresh empty
// scene destroys the old one before the new scene starts. Timers, dropped ticks, clocks and
// ticked_ are reset, so the new scene's first frame neither catches up on time lost in the switch
// nor draws before its first tick.
void Gameloop::switch_scene() {
    current_scene_->end(control_);
    log_banner("NEW SCENE");
    std::swap(current_scene_, control_.next_scene);
    control_.next_scene = empty_scene(); // releases the old current scene
    current_scene_->start(control_);
    // Leaves at most one tick of backlog: 3.5 ticks becomes 0.5, and exactly 2 ticks becomes 1
    // because the loop stops once the two are equal.
    while (accumulator_ > tick_duration_)
        accumulator_ -= tick_duration_;
    for (StageTimer* timer : stage_timers())
        timer->clear_window();
    dropped_ticks_ = 0;
    current_time_ = previous_time_ = Instant::now();
    stats_start_ = Instant::now();
    last_present_ = current_time_;
    ticked_ = false;
    control_.scene_change_requested = false;
}

// The scene gets its end call on every way out of run.
void Gameloop::end_loop() {
    log_banner("END GAMELOOP");
    current_scene_->end(control_);
}

// Returns false to stop the loop. A quit event stops it at once unless in kiosk mode, leaving any
// later events in the queue; in kiosk mode quit events are dropped.
bool Gameloop::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            if (!kiosk_) return false;
            continue;
        }
        handle_event(event);
    }
    // SIGINT and SIGTERM end the loop in every mode, kiosk mode included.
    return !stop_signal_received();
}

void Gameloop::handle_event(const SDL_Event& event) {
    Input& input = control_.input;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // After a resize, the viewport is fitted again to the same base size.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            const auto& size = control_.draw_control.base_size;
            control_.draw_control.renderer->recalculate_viewport(size[0], size[1]);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        const bool down = event.type == SDL_KEYDOWN;
        // Alt+Enter toggles fullscreen on a first press only, never on key repeat and never in
        // kiosk mode; that press is not passed on to Input.
        if (down && !event.key.repeat && (event.key.keysym.mod & KMOD_ALT) != 0 &&
            scancode == SDL_SCANCODE_RETURN && !kiosk_) {
            toggle_fullscreen();
            break;
        }
        // Keys SDL knows no scancode for are ignored.
        if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES)
            input.set_source_held(SDL_GetScancodeName(scancode), down);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        input.set_gamepad_button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        apply_controller_axis(input, event.caxis.axis, event.caxis.value);
        break;
    // SDL gives a device index when a controller is added and an instance id when one is removed,
    // hence the two different calls.
    case SDL_CONTROLLERDEVICEADDED: attach_controller(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        detach_controller(static_cast<std::uint32_t>(event.cdevice.which));
        break;
    default: break;
    }
}

// Leaves fullscreen only when the window is fullscreen and not in kiosk mode. Every other case
// sets desktop fullscreen, so in kiosk mode the window is always fullscreen.
void Gameloop::toggle_fullscreen() {
    DrawControl& draw = control_.draw_control;
    if (!draw.window) return;
    auto access = draw.window->exclusive();
    const Uint32 flags = SDL_GetWindowFlags(*access);
    const Uint32 mode = (flags & SDL_WINDOW_FULLSCREEN) != 0 && !draw.kiosk
                            ? 0
                            : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (SDL_SetWindowFullscreen(*access, mode) != 0)
        ORVANE_WARN(kRendererTarget, "Could not set fullscreen mode: {}", SDL_GetError());
}

void Gameloop::attach_controller(int device_index) {
    // No controller subsystem, as in a headless control, means no controllers are opened.
    if (!control_.controller_subsystem) return;
    SDL_GameController* opened = SDL_GameControllerOpen(device_index);
    if (!opened) {
        ORVANE_ERROR(kTarget, "Could not open controller: {}", SDL_GetError());
        return;
    }
    GameController controller(opened, control_.controller_subsystem);
    ORVANE_INFO(kTarget, "Attached controller {}: {}", device_index, controller.name());
    const auto id =
        static_cast<std::uint32_t>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened)));
    // Keyed by joystick instance id, the id that removal events carry. An existing entry with the
    // same id is replaced, and the move assignment closes its handle.
    control_.controllers.insert_or_assign(id, std::move(controller));
}

void Gameloop::detach_controller(std::uint32_t instance_id) {
    auto found = control_.controllers.find(instance_id);
    if (found == control_.controllers.end()) return;
    // Moved out of the map so the name can still be logged after the entry is erased; the handle
    // closes when controller goes out of scope.
    GameController controller = std::move(found->second);
    control_.controllers.erase(found);
    ORVANE_INFO(kTarget, "Detached controller {}: {}", instance_id, controller.name());
}

} // namespace orvane
