#pragma once
// SIGINT and SIGTERM as a request to end the game loop. SDL would turn them
// into quit events, which kiosk mode ignores; kept apart from the window's
// close button, they end the game in every mode, so that Ctrl+C, a service
// manager or a system shutdown always gets it to stop cleanly.

namespace orvane {

// While alive, catches SIGINT and SIGTERM: the handler only raises a flag,
// which the loop reads in its event phase. A signal the process ignores, or
// one that already has a handler of the program's own, is left alone.
// Released, it gives the signals it caught back their default action.
class StopSignalCatcher {
public:
    // Clears the flag and starts catching.
    StopSignalCatcher();
    ~StopSignalCatcher();

    StopSignalCatcher(StopSignalCatcher&& other) noexcept;
    StopSignalCatcher& operator=(StopSignalCatcher&& other) noexcept;
    StopSignalCatcher(const StopSignalCatcher&) = delete;
    StopSignalCatcher& operator=(const StopSignalCatcher&) = delete;

private:
    void release();

    unsigned caught_ = 0; // one bit per signal this catcher installed its handler for
};

// Whether SIGINT or SIGTERM arrived since the last catcher started.
bool stop_signal_received();

// For the fatal-error report, once it has been written and before it waits
// for its error box: the signals a catcher holds get their default action
// back, so that from now on they end the process at once, and one the catcher
// has already caught ends it now. Nothing would read the loop's flag again,
// and the box can stay open until a person closes it.
void let_stop_signals_end_the_process();

} // namespace orvane
