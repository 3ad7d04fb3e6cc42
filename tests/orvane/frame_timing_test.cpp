/*
 * Tests the fixed-step timing helpers: Duration and Instant arithmetic on seconds plus
 * nanoseconds, and the conversion of rates into tick lengths and frame minimums. It also covers
 * the tick phase that runs whole ticks out of an accumulator, the two waits that grow that
 * accumulator by reading a clock, the interpolation factor and StageTimer's measurement window.
 * The clock and the sleep reach the waits as callables, so FakeClock drives them step by step. The
 * waits update accumulator, previous and current through references, and the tick phase then
 * consumes that same accumulator.
 */
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/frame_timing.hpp"

namespace {

using orvane::Duration;
using orvane::Instant;

// One second divided by 60, truncated to whole nanoseconds.
constexpr Duration kTick = Duration::from_nanos(16'666'666);
// Used to land just past a tick boundary, where the strict comparisons in the tick phase change
// outcome.
constexpr Duration kNs = Duration::from_nanos(1);

TEST(Duration, CarriesAndComparesSecondsFirst) {
    // Nanoseconds stay below one billion: adding carries into seconds and subtracting borrows,
    // e.g. {3, 100} minus {1, 200} borrows a second and gives {1, 999'999'900}.
    EXPECT_EQ((Duration{1, 999'999'999} + kNs), (Duration{2, 0}));
    EXPECT_EQ((Duration{2, 0} - kNs), (Duration{1, 999'999'999}));
    EXPECT_EQ((Duration{3, 100} - Duration{1, 200}), (Duration{1, 999'999'900}));
    EXPECT_LT((Duration{1, 999'999'999}), (Duration{2, 0}));
    EXPECT_GT((Duration{2, 0}), (Duration{1, 999'999'999}));
    EXPECT_EQ(Duration::from_nanos(3'000'000'007), (Duration{3, 7}));
    EXPECT_EQ(Duration::from_millis(1500), (Duration{1, 500'000'000}));
    // Unlike Duration subtraction, Instant subtraction saturates at zero instead of aborting.
    EXPECT_EQ((Instant{{5, 0}} - Instant{{7, 0}}), Duration{}) << "earlier minus later is zero";
}

TEST(Duration, SubtractingALongerDurationIsFatal) {
    EXPECT_DEATH((void)(Duration{1, 0} - Duration{1, 1}),
                 "Subtracted a longer duration from a shorter one");
}

TEST(TickDuration, FromRatesAndLimits) {
    // Rates are turned into nanoseconds by truncation: 1e9 / 144 is 6'944'444.4, giving 6'944'444.
    // Without a limit the frame minimum is one millisecond.
    EXPECT_EQ(orvane::tick_duration_for(60.0), Duration::from_nanos(16'666'666));
    EXPECT_EQ(orvane::frame_minimum_for(120.0), Duration::from_nanos(8'333'333));
    EXPECT_EQ(orvane::frame_minimum_for(144.0), Duration::from_nanos(6'944'444));
    EXPECT_EQ(orvane::frame_minimum_for(std::nullopt), Duration::from_millis(1));
    // Saturating conversion: NaN and negative give 0, too large the maximum.
    const Duration max = Duration::from_nanos(std::numeric_limits<std::uint64_t>::max());
    // A rate of zero gives an infinite tick, saturated to the largest Duration. An infinite frame
    // limit gives a zero minimum, and so do negative and NaN limits.
    EXPECT_EQ(orvane::tick_duration_for(0.0), max);
    EXPECT_EQ(orvane::frame_minimum_for(-5.0), Duration{});
    EXPECT_EQ(orvane::frame_minimum_for(std::numeric_limits<double>::infinity()), Duration{});
    EXPECT_EQ(orvane::frame_minimum_for(std::numeric_limits<double>::quiet_NaN()), Duration{});
    // One past the largest uint64 saturates to the maximum, and 2.9 truncates down to two
    // nanoseconds.
    EXPECT_EQ(orvane::duration_from_nanos_f64(18446744073709551616.0), max);
    EXPECT_EQ(orvane::duration_from_nanos_f64(2.9), kNs + kNs);
}

TEST(FrameMinimum, LimitsBelowOneFramePerSecondWaitOneSecond) {
    // The limited wait handles no events, so it never lasts longer than a
    // second, however small the limit.
    struct Case {
        double limit;
        Duration minimum;
    };
    // At 2 fps the minimum is 500 ms; at 1 fps and any slower rate it is capped at one second.
    const Case cases[] = {
        {2.0, Duration::from_millis(500)},
        {1.0, Duration::from_seconds(1)},
        {0.5, Duration::from_seconds(1)},
        {1e-9, Duration::from_seconds(1)},
        {5e-324, Duration::from_seconds(1)}, // 1000 / limit is infinite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(orvane::frame_minimum_for(c.limit), c.minimum);
    }
}

// One tick-phase scenario: the accumulator going in, then the expected ticks run, ticks dropped
// and accumulator left.
struct TickCase {
    const char* name;
    Duration accumulator;
    // The tick phase's running time before each tick; the last value repeats.
    std::vector<Duration> elapsed_before_tick;
    int ticks_run;
    std::uint32_t dropped;
    Duration accumulator_after;
};

TEST(TickPhase, RunsWholeTicksAndDropsWhenBehind) {
    const Duration fast = Duration::from_millis(1);
    const Duration slow = kTick + kNs;
    // A tick runs only while the accumulator is more than one tick, so exactly three ticks run two
    // and keep one whole tick. That remainder is what wait_for_next_tick then tops up. Once the
    // phase's running time before a tick exceeds one tick ("slow"), every tick still due is
    // dropped instead of run. For four ticks plus a nanosecond with {fast, slow}, one tick runs,
    // three are dropped and a nanosecond is left. Elapsed equal to a tick is not slow.
    const std::vector<TickCase> cases{
        {"empty", {}, {fast}, 0, 0, {}},
        {"exactly one tick runs none", kTick, {fast}, 0, 0, kTick},
        {"one nanosecond more runs one", kTick + kNs, {fast}, 1, 0, kNs},
        {"three ticks and a bit", kTick + kTick + kTick + kNs, {fast}, 3, 0, kNs},
        {"exactly three ticks keep one", kTick + kTick + kTick, {fast}, 2, 0, kTick},
        {"elapsed equal to a tick still runs", kTick + kTick + kNs, {kTick}, 2, 0, kNs},
        {"slow before the first tick drops all", kTick + kTick + kTick + kNs, {slow}, 0, 3, kNs},
        {"slow after one tick drops the rest",
         kTick + kTick + kTick + kTick + kNs,
         {fast, slow},
         1,
         3,
         kNs},
        {"slow with nothing due drops nothing", kTick, {slow}, 0, 0, kTick},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Duration accumulator = c.accumulator;
        int ticks = 0;
        std::size_t asked = 0;
        auto elapsed = [&] {
            // Clamps the index, so the last listed value repeats once the list is used up.
            const std::size_t i = std::min(asked++, c.elapsed_before_tick.size() - 1);
            return c.elapsed_before_tick[i];
        };
        const std::uint32_t dropped =
            orvane::run_tick_phase(accumulator, kTick, elapsed, [&] { ++ticks; });
        EXPECT_EQ(ticks, c.ticks_run);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(accumulator, c.accumulator_after);
        // The phase never leaves more than one tick in the accumulator, whatever it ran or
        // dropped.
        EXPECT_LE(accumulator, kTick);
    }
}

// A clock that advances by `step` per reading and by 1 ms (plus `oversleep`)
// per sleep.
struct FakeClock {
    Instant at{{100, 0}};
    Duration step = Duration::from_nanos(1000);
    Duration oversleep{};
    int readings = 0;
    // The accumulator as seen at each sleep, used to check that no sleep began with less than a
    // millisecond left.
    std::vector<Duration> slept_with_accumulator;

    Instant read() {
        ++readings;
        at = at + step;
        return at;
    }
};

// Trace: 2 ms are already accumulated toward a tick of about 16.67 ms. Each sleep adds 1 ms plus a
// microsecond for the reading after it. Sleeping stops once less than a millisecond is left, which
// takes fourteen sleeps. The remaining fraction of a millisecond is spun through one microsecond
// per reading, hence well over a hundred readings.
TEST(WaitForNextTick, SleepsInMillisecondsAndSpinsTheLastOne) {
    FakeClock clock;
    Duration accumulator = Duration::from_nanos(2'000'000); // left over from the ticks
    Instant previous = clock.at;
    Instant current = clock.at;
    orvane::wait_for_next_tick(
        accumulator, kTick, previous, current, [&] { return clock.read(); },
        [&] {
            clock.slept_with_accumulator.push_back(accumulator);
            clock.at = clock.at + Duration::from_millis(1) + clock.oversleep;
        });
    // It stops at the first reading that brings the accumulator past one tick.
    EXPECT_GT(accumulator, kTick);
    // The overshoot is bounded by one sleep's millisecond plus one reading step.
    EXPECT_LE(accumulator, kTick + Duration::from_millis(1) + clock.step);
    EXPECT_EQ(current, clock.at);
    // Previous is moved up to current, so the next measurement starts from the last reading.
    EXPECT_EQ(previous, current);
    // Every sleep happened with at least a millisecond left, and the last
    // millisecond was spun through (several readings without sleeping).
    ASSERT_FALSE(clock.slept_with_accumulator.empty());
    for (Duration at_sleep : clock.slept_with_accumulator)
        EXPECT_LE(at_sleep, kTick - Duration::from_millis(1));
    EXPECT_EQ(clock.slept_with_accumulator.size(), 14u);
    EXPECT_GT(clock.readings, 100);
}

// When a tick is already due the wait returns without reading the clock, sleeping or touching the
// accumulator.
TEST(WaitForNextTick, ReturnsAtOnceWhenATickIsDue) {
    FakeClock clock;
    Duration accumulator = kTick + kNs;
    Instant previous = clock.at;
    Instant current = clock.at;
    orvane::wait_for_next_tick(
        accumulator, kTick, previous, current, [&] { return clock.read(); },
        [] { FAIL() << "slept"; });
    EXPECT_EQ(clock.readings, 0);
    EXPECT_EQ(accumulator, kTick + kNs);
}

// At 2000 Hz the tick is 500 µs, and the wait aborts with this message for any tick under one
// millisecond.
TEST(WaitForNextTick, TickShorterThanAMillisecondIsFatal) {
    EXPECT_DEATH(
        {
            FakeClock clock;
            Duration accumulator{};
            Instant previous = clock.at;
            Instant current = clock.at;
            orvane::wait_for_next_tick(
                accumulator, orvane::tick_duration_for(2000.0), previous, current,
                [&] { return clock.read(); }, [] {});
        },
        "The tick is shorter than one millisecond");
}

// With the limit on, the clock is read until more than the frame minimum has passed since
// last_present; last_present moves to that reading, and the whole wait is added to the
// accumulator. Each reading is one step, so the wait ends at most two steps past the minimum.
TEST(WaitForFrameLimit, SpinsPastTheFrameMinimumThenAddsTime) {
    FakeClock clock;
    const Duration minimum = orvane::frame_minimum_for(120.0);
    Instant last_present = clock.at;
    Instant previous = clock.at;
    Instant current = clock.at;
    const Instant began = clock.at;
    Duration accumulator{};
    orvane::wait_for_frame_limit(accumulator, true, minimum, last_present, previous, current,
                                 [&] { return clock.read(); });
    EXPECT_GT(last_present - began, minimum);
    EXPECT_LE(last_present - began, minimum + clock.step + clock.step);
    EXPECT_EQ(current, clock.at);
    EXPECT_EQ(accumulator, current - began);

    // Without a limit: one reading, no waiting.
    const int readings = clock.readings;
    // With the limit off the wait takes exactly one reading.
    orvane::wait_for_frame_limit(accumulator, false, minimum, last_present, previous, current,
                                 [&] { return clock.read(); });
    EXPECT_EQ(clock.readings, readings + 1);
}

// The value is accumulator / tick minus one: nothing accumulated gives -1, a full tick 0, half a
// tick -0.5. With interpolation off it is always 0.
TEST(Interpolation, LiesBetweenMinusOneAndZero) {
    EXPECT_EQ(orvane::interpolation_value({}, kTick, true), -1.0f);
    EXPECT_EQ(orvane::interpolation_value(kTick, kTick, true), 0.0f);
    EXPECT_FLOAT_EQ(orvane::interpolation_value(Duration::from_nanos(8'333'333), kTick, true),
                    -0.5f);
    EXPECT_EQ(orvane::interpolation_value(Duration::from_nanos(8'333'333), kTick, false), 0.0f);
    EXPECT_EQ(orvane::interpolation_value({}, kTick, false), 0.0f);
}

// Trace: a second begin keeps the 10 s start, so running_time at 10 s + 5 ns is 5 ns. The finish
// at 10 s + 4 ms records 4 ms and folds count 2 into count_total. The finish that follows is
// ignored because the timer is not running. begin resets count, and the second window measures 2
// ms with count 1. Totals are then 6 ms over 2 samples, an average of 3 ms. clear_window zeroes
// the sums but keeps the last elapsed.
TEST(StageTimer, MeasuresAndSumsTheWindow) {
    orvane::StageTimer timer;
    timer.begin(Instant{{10, 0}});
    timer.begin(Instant{{11, 0}}); // already running: keeps its start
    timer.count += 2;
    EXPECT_EQ(timer.running_time(Instant{{10, 5}}), Duration::from_nanos(5));
    timer.finish(Instant{{10, 4'000'000}});
    timer.finish(Instant{{12, 0}}); // not running: nothing
    timer.begin(Instant{{13, 0}});
    EXPECT_EQ(timer.count, 0u);
    timer.count += 1;
    timer.finish(Instant{{13, 2'000'000}});
    EXPECT_EQ(timer.elapsed, Duration::from_millis(2));
    EXPECT_EQ(timer.total, Duration::from_millis(6));
    EXPECT_EQ(timer.count_total, 3u);
    EXPECT_EQ(timer.samples, 2u);
    EXPECT_DOUBLE_EQ(timer.average_millis(), 3.0);
    timer.clear_window();
    EXPECT_EQ(timer.total, Duration{});
    EXPECT_EQ(timer.count_total, 0u);
    EXPECT_EQ(timer.samples, 0u);
    EXPECT_EQ(timer.elapsed, Duration::from_millis(2)) << "the last measurement stays";
}

} // namespace
