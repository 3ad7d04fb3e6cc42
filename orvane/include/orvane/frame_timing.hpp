#pragma once
// Time keeping of the game loop: exact durations and clock readings, the
// stopwatch of one loop phase, and the fixed-step rules (how many ticks run,
// when ticks are dropped, how the loop waits, the interpolation value). The
// rules take the clock and the sleep as arguments, so they run the same on
// the real clock and on a test's fake one.

#include <compare>
#include <cstdint>
#include <optional>

#include <orvane_core/panic.hpp>

namespace orvane {

// Whole seconds and nanoseconds below 1,000,000,000. Compared exactly,
// seconds first; adding carries nanoseconds into seconds.
struct Duration {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;

    static constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;

    static constexpr Duration from_nanos(std::uint64_t n) {
        return {n / kNanosPerSecond, static_cast<std::uint32_t>(n % kNanosPerSecond)};
    }
    static constexpr Duration from_millis(std::uint64_t ms) {
        return {ms / 1000, static_cast<std::uint32_t>(ms % 1000 * 1'000'000)};
    }
    static constexpr Duration from_seconds(std::uint64_t s) { return {s, 0}; }

    // The whole length in nanoseconds (wider than 64 bits for long durations).
    constexpr unsigned __int128 total_nanos() const {
        return static_cast<unsigned __int128>(seconds) * kNanosPerSecond + nanos;
    }

    friend constexpr auto operator<=>(const Duration&, const Duration&) = default;

    friend constexpr Duration operator+(Duration a, Duration b) {
        std::uint64_t seconds = a.seconds + b.seconds;
        std::uint32_t nanos = a.nanos + b.nanos;
        if (nanos >= kNanosPerSecond) {
            nanos -= kNanosPerSecond;
            ++seconds;
        }
        return {seconds, nanos};
    }
    Duration& operator+=(Duration other) { return *this = *this + other; }

    // The longer minus the shorter; the other way round is a broken invariant.
    friend Duration operator-(Duration a, Duration b) {
        if (a < b) ORVANE_PANIC("Subtracted a longer duration from a shorter one");
        std::uint64_t seconds = a.seconds - b.seconds;
        std::uint32_t nanos;
        if (a.nanos >= b.nanos) {
            nanos = a.nanos - b.nanos;
        } else {
            nanos = a.nanos + kNanosPerSecond - b.nanos;
            --seconds;
        }
        return {seconds, nanos};
    }
    Duration& operator-=(Duration other) { return *this = *this - other; }
};

// A reading of the monotonic clock: the time since the clock's epoch.
struct Instant {
    Duration since_epoch;

    static Instant now();

    friend constexpr auto operator<=>(const Instant&, const Instant&) = default;

    // The later minus the earlier; an earlier minus a later is zero.
    friend Duration operator-(Instant later, Instant earlier) {
        if (later.since_epoch <= earlier.since_epoch) return {};
        return later.since_epoch - earlier.since_epoch;
    }
    friend Instant operator+(Instant at, Duration d) { return {at.since_epoch + d}; }
};

// Sleeps for one millisecond.
void sleep_one_millisecond();

// n nanoseconds from a floating-point count, saturating: not a number or
// x <= 0 gives 0, x at or above 2^64 gives 2^64 - 1, otherwise x truncated.
Duration duration_from_nanos_f64(double x);

// One tick at `logic_rate` ticks per second: (1000 / rate) * 1,000,000 ns.
// 16,666,666 ns at 60.
Duration tick_duration_for(double logic_rate);

// The longest frame minimum: the limited wait spins without handling events,
// so a limit below one frame per second waits one second, or a tiny limit
// would keep the loop from ever answering again.
inline constexpr Duration kLongestFrameMinimum = Duration::from_seconds(1);

// The shortest time between two frames under a frame-rate limit (8,333,333
// ns at 120), at most kLongestFrameMinimum; one millisecond without a limit.
Duration frame_minimum_for(std::optional<double> fps_limit);

// How far the drawn moment lies behind the latest logic state: accumulator /
// tick - 1 with interpolation (between -1 and 0), else 0.
float interpolation_value(Duration accumulator, Duration tick, bool interpolate);

// The stopwatch of one phase of the loop iteration, with the sums of its
// current statistics window.
struct StageTimer {
    Instant start;
    Duration elapsed;
    Duration total;
    std::uint32_t count = 0;       // units counted in the running measurement
    std::uint32_t count_total = 0; // sum of `count` over the window
    std::uint32_t samples = 0;     // measurements in the window
    bool running = false;

    // Starts a measurement unless one is running.
    void begin(Instant now) {
        if (running) return;
        running = true;
        start = now;
        elapsed = {};
        count = 0;
    }
    // Ends the running measurement and adds it to the window.
    void finish(Instant now) {
        if (!running) return;
        running = false;
        elapsed = now - start;
        count_total += count;
        total += elapsed;
        samples += 1;
    }
    void clear_window() {
        total = {};
        count_total = 0;
        samples = 0;
    }
    // Time since the running measurement began.
    Duration running_time(Instant now) const { return now - start; }
    // Average measurement of the window in milliseconds.
    double average_millis() const {
        return static_cast<double>(total.total_nanos()) * 0.000001 / samples;
    }
};

// The tick phase. While the accumulator holds strictly more than one tick:
// if the phase has already run longer than one tick (`elapsed()`, checked
// before every tick, the first included), every remaining whole tick is taken
// out and counted as dropped; otherwise `run_tick()` runs and one tick is
// taken out. Afterwards the accumulator holds at most one tick. Returns the
// number of dropped ticks.
template <typename Elapsed, typename RunTick>
std::uint32_t run_tick_phase(Duration& accumulator, Duration tick, Elapsed&& elapsed,
                             RunTick&& run_tick) {
    std::uint32_t dropped = 0;
    while (accumulator > tick) {
        if (elapsed() > tick) {
            while (accumulator > tick) {
                accumulator -= tick;
                ++dropped;
            }
            break;
        }
        run_tick();
        accumulator -= tick;
    }
    return dropped;
}

// Waiting without interpolation: adds clock time to the accumulator until it
// holds more than one tick, sleeping 1 ms at a time while at least a
// millisecond remains and spinning through the last one. A tick shorter than
// one millisecond cannot be waited for this way and is fatal.
template <typename Now, typename Sleep>
void wait_for_next_tick(Duration& accumulator, Duration tick, Instant& previous_time,
                        Instant& current_time, Now&& now, Sleep&& sleep) {
    const Duration one_ms = Duration::from_millis(1);
    while (!(accumulator > tick)) {
        current_time = now();
        accumulator += current_time - previous_time;
        previous_time = current_time;
        if (tick < one_ms)
            ORVANE_PANIC("The tick is shorter than one millisecond; the logic rate is too high "
                         "to run without interpolation");
        if (accumulator <= tick - one_ms) sleep();
    }
}

// Waiting with interpolation: under a frame-rate limit, spins until more than
// `frame_minimum` has passed since the last frame let through; then adds the
// clock time to the accumulator. Without a limit there is no waiting.
template <typename Now>
void wait_for_frame_limit(Duration& accumulator, bool limited, Duration frame_minimum,
                          Instant& last_present, Instant& previous_time, Instant& current_time,
                          Now&& now) {
    if (limited) {
        while (!(now() - last_present > frame_minimum)) {
        }
        last_present = now();
    }
    current_time = now();
    accumulator += current_time - previous_time;
    previous_time = current_time;
}

} // namespace orvane
