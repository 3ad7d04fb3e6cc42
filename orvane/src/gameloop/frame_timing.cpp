/*
 * Converts between clock readings, frame rates and nanosecond Durations for the game loop,
 * clamping any double that falls out of range into what a Duration can hold.
 */
#include "orvane/frame_timing.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace orvane {

Instant Instant::now() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return {Duration::from_nanos(static_cast<std::uint64_t>(n))};
}

void sleep_one_millisecond() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Duration duration_from_nanos_f64(double x) {
    // NaN, zero and negative values give a default-constructed Duration.
    if (std::isnan(x) || x <= 0.0) return {};
    // 2^64 exactly; every double below it fits into 64 bits when truncated.
    constexpr double kLimit = 18446744073709551616.0;
    if (x >= kLimit) return Duration::from_nanos(std::numeric_limits<std::uint64_t>::max());
    return Duration::from_nanos(static_cast<std::uint64_t>(x));
}

Duration tick_duration_for(double logic_rate) {
    // For example, 60 ticks per second give 16666666.67 ns, truncated to 16666666.
    return duration_from_nanos_f64((1000.0 / logic_rate) * 1000000.0);
}

Duration frame_minimum_for(std::optional<double> fps_limit) {
    // Without a limit, the minimum frame is 1 ms; a limit of 120 gives 8333333 ns, capped at
    // kLongestFrameMinimum.
    if (!fps_limit) return duration_from_nanos_f64(1000000.0);
    return std::min(duration_from_nanos_f64((1000.0 / *fps_limit) * 1000000.0),
                    kLongestFrameMinimum);
}

float interpolation_value(Duration accumulator, Duration tick, bool interpolate) {
    if (!interpolate) return 0.0f;
    const double a = static_cast<double>(accumulator.total_nanos());
    const double t = static_cast<double>(tick.total_nanos());
    // For example, an accumulator of 1.5 ticks gives 0.5, and one of exactly one tick gives 0.
    return static_cast<float>(a / t - 1.0);
}

} // namespace orvane
