#pragma once
// The engine object that owns the running game, and its main loop. Logic runs
// in fixed ticks (GameInfo::logic_rate per second); frames are drawn once per
// tick, or with interpolation as often as the frame-rate limit allows. Each
// iteration polls events, syncs the sound store, runs the due ticks, draws,
// waits, presents, writes the statistics once a second, and carries out the
// scene switch and quit requests that systems leave in the GameControl.
//
//     auto made = orvane::Gameloop::create(info, argc, argv);
//     if (!made) orvane::startup_failed(made.error());
//     orvane::Gameloop& loop = *made;
//     loop.control().goto_new_scene(std::make_unique<GenericScene<TitleScene>>());
//     loop.run();

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <orvane/frame_timing.hpp>
#include <orvane/game_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/input.hpp>
#include <orvane/scene.hpp>
#include <orvane/sdl_context.hpp>
#include <orvane/sdl_handles.hpp>
#include <orvane/startup_error.hpp>
#include <orvane/stop_signals.hpp>
#include <orvane_datapack/result.hpp>

union SDL_Event;

namespace orvane {

// Writes the text and a newline to standard output and shows it in an
// information box titled "Commandline Help" ("(Messagebox could not be
// displayed)" on standard output when the box cannot be shown).
void show_command_line_help(std::string_view text);

// A controller axis motion as input sources: the axis's negative direction
// gets value * (-1 / 32768), its positive direction value / 32767, each
// clamped to [0, 1]; a direction is held from 0.6 on.
void apply_controller_axis(Input& input, std::uint32_t axis, std::int16_t value);

class Gameloop {
public:
    // Installs the default logger and the engine's fatal-error reporter,
    // reads the command line (argv[0] is the program's name; help and parse
    // errors end the process with status 1), starts SDL and builds the
    // GameControl, sets the base size and the window title.
    static datapack::Result<Gameloop, StartupError> create(const GameInfo& game_info, int argc,
                                                           const char* const* argv);

    Gameloop(Gameloop&&) = default;
    Gameloop& operator=(Gameloop&&) = default;

    // Runs until the window system asks to quit (outside kiosk mode), SIGINT
    // or SIGTERM arrives (in every mode) or a system raises the quit request.
    // Run it once.
    void run();

    GameControl& control() { return control_; }
    const GameControl& control() const { return control_; }
    bool kiosk() const { return kiosk_; }

private:
    Gameloop(std::shared_ptr<SdlContext> sdl, std::shared_ptr<SdlSubsystemHandle> event_pump,
             GameControl control, bool kiosk);

    // Handles every pending event; false when a quit event or a stop signal
    // ends the loop.
    bool handle_events();
    void handle_event(const SDL_Event& event);
    void toggle_fullscreen();
    void attach_controller(int device_index);
    void detach_controller(std::uint32_t instance_id);
    void write_statistics();
    void switch_scene();
    void end_loop();
    std::array<StageTimer*, 4> stage_timers() {
        return {&think_timer_, &draw_timer_, &wait_timer_, &present_timer_};
    }

    // Released from the last declared to the first: the signal catcher, the
    // SDL handle, the event part, the GameControl (in its own order) and last
    // the scene.
    std::unique_ptr<Scene> current_scene_;
    GameControl control_;
    std::shared_ptr<SdlSubsystemHandle> event_pump_;
    std::shared_ptr<SdlContext> sdl_;

    Instant current_time_;  // latest clock reading of the wait phase
    Instant previous_time_; // when time was last added to the accumulator
    Instant stats_start_;   // start of the one-second statistics window
    Duration accumulator_;  // time the ticks have not consumed yet
    Duration tick_duration_;
    Duration frame_minimum_; // shortest time between presents under the limit
    Instant last_present_;   // when the frame-rate limit last let a frame through
    StageTimer think_timer_;
    StageTimer draw_timer_;
    StageTimer wait_timer_;
    StageTimer present_timer_;
    std::uint32_t dropped_ticks_ = 0; // in the current statistics window
    bool ticked_ = false;             // a tick has run since the scene became current
    bool kiosk_ = false;
    StopSignalCatcher stop_signals_; // catches SIGINT and SIGTERM while the Gameloop lives
};

} // namespace orvane
