// The game loop for real: the probe game (tests/programs/gameloop_probe.cpp)
// runs in a child process on the display when there is one (SDL's off-screen
// driver otherwise) with OpenAL's silent output, and the tests read its log.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <orvane/command_line.hpp>

#include "child_process.hpp"
#include "virtual_display.hpp"

namespace {

// What holds of the real loop on a machine of any speed. When the process is
// held up (a busy machine, tests in parallel), the next iteration runs every
// tick that piled up meanwhile, so tick counts, frame counts and rates vary;
// what does not vary is how ticks, frames and requests fall into iterations,
// and that no tick runs early and no frame comes sooner than its limit.
// Pacing itself is tested on the fake clock (frame_timing_test.cpp).

// The tick at 60 ticks per second, in milliseconds (16,666,666 ns).
constexpr double kTickMs = 16.666666;

struct ProbeRun {
    int exit_code = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;

    // Index of the first line equal to `line` at or after `from`, or npos.
    std::size_t find(const std::string& line, std::size_t from = 0) const {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return i;
        return std::string::npos;
    }
    // Index of the first line that begins with `prefix`, or npos.
    std::size_t find_prefix(const std::string& prefix) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with(prefix)) return i;
        return std::string::npos;
    }
    std::size_t count(const std::string& line) const {
        std::size_t n = 0;
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }
    // The lines matching `pattern`, with their captures.
    std::vector<std::smatch> matches(const std::regex& pattern) const {
        std::vector<std::smatch> out;
        for (const std::string& l : lines) {
            std::smatch m;
            if (std::regex_match(l, m, pattern)) out.push_back(m);
        }
        return out;
    }
};

struct ProbeOptions {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> set_env;
    bool without_display = false;
};

// Runs the probe with the arguments; a child that hangs is killed after a
// minute by its alarm.
ProbeRun run_probe(const ProbeOptions& options) {
    const auto result = test_support::run_in_child(
        [&] {
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            for (const auto& [name, value] : options.set_env)
                ::setenv(name.c_str(), value.c_str(), 1);
            if (options.without_display) ::unsetenv("DISPLAY");
            std::vector<const char*> argv{ORVANE_GAMELOOP_PROBE};
            for (const std::string& arg : options.args)
                argv.push_back(arg.c_str());
            argv.push_back(nullptr);
            ::alarm(60);
            ::execv(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        },
        {});
    ProbeRun run{result.exit_code, result.out, result.err, {}};
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

ProbeRun run_probe(std::vector<std::string> args) {
    return run_probe({std::move(args), {}, false});
}

std::string info(const std::string& target, const std::string& message) {
    return "[ INFO  " + target + " ] " + message;
}
std::string probe(const std::string& message) {
    return info("probe", message);
}
std::string gameloop(const std::string& message) {
    return info("orvane::gameloop", message);
}

// Expects the empty lines of a banner around its text line at `at`.
void expect_banner_at(const ProbeRun& run, std::size_t at) {
    ASSERT_LT(at, run.lines.size());
    ASSERT_GE(at, 1u);
    ASSERT_LT(at + 1, run.lines.size());
    EXPECT_EQ(run.lines[at - 1], gameloop(""));
    EXPECT_EQ(run.lines[at + 1], gameloop(""));
}

struct Summary {
    unsigned long ticks = 0;
    unsigned long draws = 0;
    unsigned long first_draw_after = 0;
    double interp_min = 0;
    double interp_max = 0;
    double tick_rate = 0;
    double draw_rate = 0;
    unsigned long last_draw_after = 0;
    unsigned long previous_draw_after = 0;
    double span_ms = 0; // from the scene's start to its last tick
};

Summary summary_of(const ProbeRun& run, const std::string& scene) {
    const std::regex pattern(
        "\\[ INFO  probe \\] " + scene +
        " summary ticks (\\d+) draws (\\d+) first_draw_after (\\d+) "
        "interp_min (\\S+) interp_max (\\S+) tick_rate (\\S+) draw_rate (\\S+) "
        "last_draw_after (\\d+) previous_draw_after (\\d+) span_ms (\\S+)");
    const auto found = run.matches(pattern);
    EXPECT_EQ(found.size(), 1u) << run.out;
    if (found.empty()) return {};
    const std::smatch& m = found[0];
    return {std::stoul(m[1]), std::stoul(m[2]), std::stoul(m[3]),  std::stod(m[4]),
            std::stod(m[5]),  std::stod(m[6]),  std::stod(m[7]),   std::stoul(m[8]),
            std::stoul(m[9]), std::stod(m[10])};
}

// A scene that asked to quit (or to switch) on tick `request`: that
// iteration ran every tick due, drew once and ended the scene, so the last
// frame shows every tick and the frame before it none from `request` on.
void expect_ended_in_the_iteration_of(const Summary& s, unsigned long request) {
    EXPECT_GE(s.ticks, request);
    EXPECT_EQ(s.last_draw_after, s.ticks);
    EXPECT_LT(s.previous_draw_after, request);
}

// No tick ran early: tick k needs more than k - 1 ticks' time since the start.
void expect_no_early_ticks(const Summary& s) {
    ASSERT_GE(s.ticks, 1u);
    EXPECT_GT(s.span_ms, (s.ticks - 1) * kTickMs) << s.ticks << " ticks";
}

// The highest draw rate of `draws` frames each more than 1/limit seconds
// after the one before: the first and last frame lie between the presents
// that bound them, one interval short.
double draw_rate_bound(double limit, unsigned long draws) {
    return draws > 2 ? limit * double(draws - 1) / double(draws - 2) : 1e300;
}

const std::regex kStatistics(
    "\\[ DEBUG orvane::gameloop \\] (\\d+) ent (\\d+) com  \\|  (\\d+) / (\\d+) FPS  \\|  avg ms  "
    "think \\d+\\.\\d\\d  draw \\d+\\.\\d\\d  present \\d+\\.\\d\\d  wait \\d+\\.\\d\\d");

bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server of the test's own, so that no other test's window can take the
// keyboard focus while keys are sent. Keys repeat only after 3 s held, so
// that the probe's waits for the game to see a key never make it repeat.
class PrivateDisplay : public test_support::Xvfb {
public:
    // `extra` goes to the server's command line.
    explicit PrivateDisplay(std::vector<std::string> extra = {})
        : Xvfb(with_key_repeat_delay(std::move(extra))) {}

private:
    static std::vector<std::string> with_key_repeat_delay(std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"-ardelay", "3000"});
        return extra;
    }
};

// A scene's frames and the statistics lines written while it ran, in the
// order of the log.
struct LoopFrame {
    unsigned long ticks; // the scene's ticks when the frame was drawn
    double at_ms;        // since the scene's start
};
struct LoopStatistics {
    std::size_t frames_before; // the scene's frames drawn before the line
    int entities, components, frames, ticks;
    double think, draw, present, wait; // average milliseconds
    bool warned;                       // followed by the slow-down warning
};
struct LoopLog {
    std::vector<LoopFrame> frames;
    std::vector<LoopStatistics> stats;
};

const std::regex kStatisticsWithAverages(
    "\\[ DEBUG orvane::gameloop \\] (\\d+) ent (\\d+) com  \\|  (\\d+) / (\\d+) FPS  \\|  avg ms  "
    "think (\\d+\\.\\d\\d)  draw (\\d+\\.\\d\\d)  present (\\d+\\.\\d\\d)  wait (\\d+\\.\\d\\d)");
const std::string kSlowDownWarning =
    "[ WARN  orvane::gameloop ] Too much CPU work, game is slowing down!";

std::optional<LoopStatistics> statistics_of(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m, kStatisticsWithAverages)) return std::nullopt;
    return LoopStatistics{0,
                          std::stoi(m[1]),
                          std::stoi(m[2]),
                          std::stoi(m[3]),
                          std::stoi(m[4]),
                          std::stod(m[5]),
                          std::stod(m[6]),
                          std::stod(m[7]),
                          std::stod(m[8]),
                          false};
}

// The frames of `scene` (whose frame lines the probe writes) and the
// statistics lines from the line at `from` to the end of the loop.
LoopLog loop_log_of(const ProbeRun& run, const std::string& scene, std::size_t from) {
    // The frame line may carry more after its time.
    const std::regex frame_line("\\[ INFO  probe \\] " + scene +
                                " draw after tick (\\d+) at ms (\\d+\\.\\d+)( .*)?");
    const std::size_t ended = run.find(gameloop("------------- END GAMELOOP -------------"));
    LoopLog log;
    for (std::size_t i = from; i < std::min(ended, run.lines.size()); ++i) {
        std::smatch m;
        if (std::regex_match(run.lines[i], m, frame_line)) {
            log.frames.push_back({std::stoul(m[1]), std::stod(m[2])});
        } else if (auto line = statistics_of(run.lines[i])) {
            line->frames_before = log.frames.size();
            line->warned = i + 1 < run.lines.size() && run.lines[i + 1] == kSlowDownWarning;
            log.stats.push_back(*line);
        }
    }
    return log;
}

// The first statistics line written in frame k's iteration or later (the one
// that reports the ticks dropped there), or npos.
std::size_t line_covering(const LoopLog& log, std::size_t k) {
    for (std::size_t i = 0; i < log.stats.size(); ++i)
        if (log.stats[i].frames_before > k) return i;
    return std::string::npos;
}

// What holds of a scene's frames and statistics lines on a machine of any
// speed, taken from the loop's own clock:
// - Ticks are never lost without a warning. Between the ends of the tick
//   phases of frames j and k the loop's clock moved on by at least frame k-1's
//   time minus frame j's, all of it ticks run or dropped but for at most one
//   tick left over; so without drops (no warning) frame k shows at least
//   (time of k-1 - time of j) / tick - 1 ticks more than frame j.
// - A window ends exactly whole seconds after the first one began, before the
//   first tick: line i is written no sooner than i + 1 seconds after the
//   scene's start, and once frame k is whole seconds after the first frame
//   that iteration writes a line for each second not yet written (one per
//   iteration, catching up after a stall).
// - Only a tick phase longer than a tick drops ticks: a window whose think
//   phases took less than a tick in all, or whose every frame came less than
//   a tick after the one before (each phase lies between two frames), has no
//   warning. Returns the number of such windows.
std::size_t expect_statistics_follow_the_loop_clock(const LoopLog& log) {
    const auto& frames = log.frames;
    const auto& stats = log.stats;
    for (std::size_t k = 1; k < frames.size(); ++k) {
        const std::size_t covering = line_covering(log, k);
        if (covering == std::string::npos) break; // drops after the last line are not reported
        // The frame of the latest iteration whose drops were reported, or the first.
        std::size_t j = 0;
        for (std::size_t i = covering + 1; i-- > 0;) {
            if (stats[i].warned) {
                j = stats[i].frames_before == 0 ? 0 : stats[i].frames_before - 1;
                if (i == covering) j = k; // frame k's own iteration may have dropped
                break;
            }
        }
        if (j >= k) continue;
        const double bound = (frames[k - 1].at_ms - frames[j].at_ms) / kTickMs - 1.0;
        if (double(frames[k].ticks - frames[j].ticks) < bound - 1e-6) {
            ADD_FAILURE() << "frame " << k + 1 << " at " << frames[k].at_ms << " ms shows "
                          << frames[k].ticks - frames[j].ticks << " ticks since frame " << j + 1
                          << ", fewer than " << bound;
            break; // the later frames would say the same
        }
    }

    std::size_t next_line = 0; // the first line not written before frame k's iteration
    for (std::size_t k = 0; k < frames.size(); ++k) {
        while (next_line < stats.size() && stats[next_line].frames_before <= k)
            ++next_line;
        const auto due = std::size_t((frames[k].at_ms - frames[0].at_ms) / 1000.0);
        if (next_line < due &&
            !(next_line < stats.size() && stats[next_line].frames_before == k + 1)) {
            ADD_FAILURE() << "no statistics line after frame " << k + 1 << " at "
                          << frames[k].at_ms << " ms, " << next_line << " written before it";
            break; // the later frames would say the same
        }
    }
    std::size_t checked = 0;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const LoopStatistics& l = stats[i];
        if (l.frames_before < frames.size()) {
            EXPECT_GT(frames[l.frames_before].at_ms, 1000.0 * double(i + 1))
                << "statistics line " << i + 1;
        }
        // The window's think phases took at most (average + 0.005) ms (as
        // written) times its iterations in all; or its frames were quick.
        bool quick = (l.think + 0.005) * l.frames + 1e-6 < kTickMs;
        const std::size_t first = i == 0 ? 0 : stats[i - 1].frames_before;
        if (!quick && first > 0 && first < l.frames_before) {
            quick = true;
            for (std::size_t k = first; k < l.frames_before; ++k)
                quick = quick && frames[k].at_ms - frames[k - 1].at_ms + 1e-6 < kTickMs;
        }
        if (!quick) continue;
        ++checked;
        EXPECT_FALSE(l.warned) << "statistics line " << i + 1 << " over frames " << first + 1
                               << " to " << l.frames_before;
    }
    return checked;
}

TEST(GameloopRun, StartsUpAndEndsInOrder) {
    const ProbeRun run = run_probe({"startup"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::vector<std::string> start{
        gameloop(""),
        gameloop("-------- \xF0\x9F\x90\xB6 ORVANE Game Engine \xF0\x9F\x90\xB6 --------"),
        gameloop(""),
    };
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.begin() + 3), start);
    EXPECT_TRUE(std::regex_match(run.lines[3], std::regex("\\[ INFO  orvane::gameloop \\] "
                                                          "Starting SDL version 2\\.\\d+\\.\\d+")))
        << run.lines[3];
    const std::size_t trying =
        run.find(info("orvane::renderer", "Trying renderer backend \"opengl\"..."));
    const std::size_t using_ =
        run.find(info("orvane::renderer", "Using renderer backend \"opengl\""));
    const std::size_t constructed = run.find(gameloop("Gameloop constructed"));
    const std::size_t started = run.find(gameloop("------------ START GAMELOOP ------------"));
    const std::size_t ended = run.find(gameloop("------------- END GAMELOOP -------------"));
    const std::size_t returned = run.find(probe("run returned"));
    EXPECT_LT(trying, using_);
    EXPECT_LT(using_, constructed);
    EXPECT_LT(constructed, started);
    EXPECT_LT(started, ended);
    EXPECT_LT(ended, returned);
    EXPECT_NE(returned, std::string::npos) << run.out;
    expect_banner_at(run, started);
    expect_banner_at(run, ended);
    // A quit requested before the loop begins ends it at once: no scene switch,
    // and the empty scene is never started.
    EXPECT_EQ(run.find(gameloop("-------------- NEW SCENE ---------------")), std::string::npos);
    EXPECT_EQ(run.out.find("No scene loaded in gameloop!"), std::string::npos);
    EXPECT_NE(run.find(probe(
                  "window size 960x528 fullscreen_desktop false upscale 2 title 'Orvane Probe'")),
              std::string::npos)
        << run.out;
}

TEST(GameloopRun, WindowStartModeFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        const char* window;
    };
    const std::vector<Case> cases{
        {{"startup", "--fullscreen"}, "fullscreen_desktop true"},
        {{"startup", "-f", "-w"}, "size 960x528 fullscreen_desktop false"},
        {{"startup"}, "size 960x528 fullscreen_desktop false"},
        {{"startup", "--kiosk"}, "fullscreen_desktop true"},
        {{"startup", "--kiosk", "--window"}, "fullscreen_desktop true"},
        {{"startup", "level-free-argument"}, "size 960x528 fullscreen_desktop false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProbeRun run = run_probe(c.args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.out.find(std::string("[ INFO  probe ] window size ")), std::string::npos);
        EXPECT_NE(run.out.find(c.window), std::string::npos) << run.out;
    }
}

TEST(GameloopRun, TitleWithNulIsRefusedWithAWarning) {
    const ProbeRun run = run_probe({"nul_title"});
    EXPECT_EQ(run.exit_code, 0);
    const auto warned =
        run.matches(std::regex("\\[ WARN  orvane::renderer \\] Window title error: .*position 6"));
    EXPECT_EQ(warned.size(), 1u) << run.out;
    EXPECT_NE(run.out.find("title ''"), std::string::npos) << run.out;
    EXPECT_NE(run.find(gameloop("Gameloop constructed")), std::string::npos);
}

TEST(GameloopRun, SwitchesScenesAtSixtyTicksPerSecond) {
    const ProbeRun run = run_probe({"switch"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string new_scene = gameloop("-------------- NEW SCENE ---------------");
    EXPECT_EQ(run.count(new_scene), 2u);

    // First switch: the empty scene to A, at the end of the first iteration.
    const std::size_t first_switch = run.find(new_scene);
    const std::size_t a_init = run.find(probe("A init"));
    const std::size_t a_start = run.find(probe("A start"));
    const std::size_t a_tick = run.find(probe("A tick 1"));
    // The first frame may follow more than one tick on a busy machine.
    const std::size_t a_draw = run.find_prefix(probe("A first draw after tick "));
    const std::size_t a_end = run.find(probe("A end"));
    // Second switch: A ended before the banner, then B starts.
    const std::size_t second_switch = run.find(new_scene, first_switch + 1);
    const std::size_t b_init = run.find(probe("B init"));
    const std::size_t b_start = run.find(probe("B start"));
    const std::size_t b_tick = run.find(probe("B tick 1"));
    const std::size_t b_world = run.find(probe("B sees world 42"));
    const std::size_t b_draw = run.find_prefix(probe("B first draw after tick "));
    const std::size_t ended = run.find(gameloop("------------- END GAMELOOP -------------"));
    const std::size_t b_end = run.find(probe("B end"));
    const std::vector<std::size_t> order{first_switch, a_init,        a_start, a_tick,  a_draw,
                                         a_end,        second_switch, b_init,  b_start, b_tick,
                                         b_world,      b_draw,        ended,   b_end};
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(order[i], std::string::npos) << "step " << i << "\n" << run.out;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << "\n" << run.out;
        }
    }
    expect_banner_at(run, first_switch);
    expect_banner_at(run, second_switch);
    // The scene replaced in the next-scene slot was never started.
    EXPECT_EQ(run.out.find("X init"), std::string::npos);
    EXPECT_EQ(run.out.find("No scene loaded in gameloop!"), std::string::npos);

    // A asked for the switch on tick 30 and B quit on tick 200; the rest of
    // that iteration still ran with the scene, however many ticks were due.
    const Summary a = summary_of(run, "A");
    const Summary b = summary_of(run, "B");
    expect_ended_in_the_iteration_of(a, 30);
    expect_ended_in_the_iteration_of(b, 200);
    expect_no_early_ticks(a);
    expect_no_early_ticks(b);
    // Frames only after a scene's first tick; without interpolation at most
    // one frame per tick, drawn with the value 0.
    EXPECT_GE(a.first_draw_after, 1u);
    EXPECT_GE(b.first_draw_after, 1u);
    EXPECT_EQ(a.interp_min, 0.0);
    EXPECT_EQ(a.interp_max, 0.0);
    EXPECT_EQ(b.interp_min, 0.0);
    EXPECT_EQ(b.interp_max, 0.0);
    EXPECT_LE(b.draws, b.ticks + 1);

    // B's frames and statistics lines in the order of the log.
    const std::regex frame_line(
        "\\[ INFO  probe \\] B draw after tick (\\d+) at ms (\\d+\\.\\d+)");
    struct Frame {
        unsigned long ticks;
        double at_ms;
    };
    struct Line {
        std::size_t frames_before; // B's frames drawn before the line
        int entities, components, frames, ticks;
        bool warned;
    };
    std::vector<Frame> frames;
    std::vector<Line> stats;
    for (std::size_t i = second_switch; i < ended; ++i) {
        std::smatch m;
        if (std::regex_match(run.lines[i], m, frame_line)) {
            frames.push_back({std::stoul(m[1]), std::stod(m[2])});
        } else if (std::regex_match(run.lines[i], m, kStatistics)) {
            const bool warned = i + 1 < run.lines.size() &&
                                run.lines[i + 1] == "[ WARN  orvane::gameloop ] Too much CPU "
                                                    "work, game is slowing down!";
            stats.push_back({frames.size(), std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]),
                             std::stoi(m[4]), warned});
        }
    }
    ASSERT_EQ(frames.size(), b.draws) << run.out;
    ASSERT_FALSE(stats.empty()) << run.out;
    // The slow-down warning comes only right after a statistics line.
    std::size_t warned = 0;
    for (const Line& l : stats)
        warned += l.warned;
    EXPECT_EQ(run.count("[ WARN  orvane::gameloop ] Too much CPU work, game is slowing down!"),
              warned)
        << run.out;

    // Each line shows B's three entities with their one component each, the
    // ticks run and the frames presented since the line before (or the
    // switch, whose first iteration presents without drawing), and at most
    // one line per iteration.
    auto ticks_before = [&](std::size_t frame_count) {
        return frame_count == 0 ? 0ul : frames[frame_count - 1].ticks;
    };
    for (std::size_t i = 0; i < stats.size(); ++i) {
        SCOPED_TRACE("statistics line " + std::to_string(i + 1));
        const Line& l = stats[i];
        const std::size_t frames_then = i == 0 ? 0 : stats[i - 1].frames_before;
        EXPECT_EQ(l.entities, 3);
        EXPECT_EQ(l.components, 3);
        EXPECT_EQ(unsigned(l.ticks), ticks_before(l.frames_before) - ticks_before(frames_then));
        if (i == 0) {
            EXPECT_GE(std::size_t(l.frames), l.frames_before + 1);
        } else {
            EXPECT_GT(l.frames_before, frames_then);
            EXPECT_EQ(std::size_t(l.frames), l.frames_before - frames_then);
        }
        // Not before its second is over: the next iteration begins later.
        if (l.frames_before < frames.size()) {
            EXPECT_GT(frames[l.frames_before].at_ms, 1000.0 * double(i + 1));
        }
    }
    // Nor later: once the frames span a whole second more than the lines
    // written, that iteration writes one (one per iteration, catching up
    // after a stall).
    std::size_t next_line = 0; // the first line not written before frame k's iteration
    for (std::size_t k = 0; k < frames.size(); ++k) {
        while (next_line < stats.size() && stats[next_line].frames_before <= k)
            ++next_line;
        const std::size_t written = next_line;
        const auto due = std::size_t((frames[k].at_ms - frames[0].at_ms) / 1000.0);
        if (written < due) {
            const bool line_follows =
                next_line < stats.size() && stats[next_line].frames_before == k + 1;
            ASSERT_TRUE(line_follows) << "no statistics line after frame " << k + 1 << " at "
                                      << frames[k].at_ms << " ms\n"
                                      << run.out;
        }
    }
}

TEST(GameloopRun, InterpolationDrawsUpToTheFrameLimit) {
    struct Case {
        std::vector<std::string> args;
        double limit; // 0: none
    };
    const std::vector<Case> cases{
        {{"interpolate", "--interpolate", "120"}, 120.0},
        {{"interpolate", "--interpolate=90"}, 90.0},
        // No limit: as fast as the renderer goes.
        {{"interpolate", "--interpolate", "0"}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProbeRun run = run_probe(c.args);
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        const Summary s = summary_of(run, "A");
        expect_ended_in_the_iteration_of(s, 180);
        expect_no_early_ticks(s);
        // Never above the limit; how far above the logic rate depends on
        // the machine.
        if (c.limit > 0) {
            EXPECT_LE(s.draw_rate, draw_rate_bound(c.limit, s.draws)) << s.draws << " frames";
        }
        // Values between -1 and 0 that follow the time between ticks.
        EXPECT_GE(s.interp_min, -1.0);
        EXPECT_LE(s.interp_max, 0.0);
        EXPECT_LT(s.interp_min, s.interp_max);
        EXPECT_GE(s.first_draw_after, 1u);
    }
    // no-interpolate wins over interpolate: the value 0, a frame per tick.
    const ProbeRun locked = run_probe({"interpolate", "--interpolate", "144", "--no-interpolate"});
    ASSERT_EQ(locked.exit_code, 0) << locked.out << locked.err;
    const Summary s = summary_of(locked, "A");
    expect_ended_in_the_iteration_of(s, 180);
    EXPECT_EQ(s.interp_min, 0.0);
    EXPECT_EQ(s.interp_max, 0.0);
    EXPECT_LE(s.draws, s.ticks + 1);
}

TEST(GameloopRun, SlowTicksAreDroppedWithAWarning) {
    const ProbeRun run = run_probe({"slow"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const Summary s = summary_of(run, "A");
    // Each tick takes 25 ms, longer than a tick, so it runs alone in its
    // iteration and the ticks due after it drop: exactly one tick a frame,
    // at most 40 a second.
    EXPECT_EQ(s.ticks, 100u);
    EXPECT_EQ(s.last_draw_after, 100u);
    EXPECT_EQ(s.previous_draw_after, 99u);
    EXPECT_LT(s.tick_rate, 40.01);
    // Each tick adds its 25 ms to the accumulator and takes one tick (16.7
    // ms) out, so the third iteration of a window at the latest drops ticks
    // (the fourth in the first window, whose first iteration runs no tick): a
    // statistics line whose window holds four frames or more is followed by
    // the warning. The run lasts 2.5 s, so at least one line is written.
    const std::string warning = "[ WARN  orvane::gameloop ] Too much CPU work, game is slowing down!";
    std::size_t lines = 0;
    std::size_t warnings = 0;
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        std::smatch m;
        if (run.lines[i] == warning) {
            ++warnings;
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(std::regex_match(run.lines[i - 1], kStatistics)) << run.lines[i - 1];
        } else if (std::regex_match(run.lines[i], m, kStatistics)) {
            ++lines;
            if (std::stoi(m[3]) >= 4) {
                EXPECT_TRUE(i + 1 < run.lines.size() && run.lines[i + 1] == warning)
                    << run.lines[i] << "\n"
                    << run.out;
            }
            // The think phase holds every tick's 25 ms: its average over the
            // window's iterations is at least 25 ms times ticks / frames (as
            // written, to two decimals).
            const std::optional<LoopStatistics> line = statistics_of(run.lines[i]);
            ASSERT_TRUE(line.has_value()) << run.lines[i];
            EXPECT_GE(line->think, 25.0 * line->ticks / line->frames - 0.005 - 1e-9)
                << run.lines[i];
        }
    }
    EXPECT_GE(lines, 1u) << run.out;
    EXPECT_GE(warnings, 1u) << run.out;
}

TEST(GameloopRun, StatisticsWindowsCatchUpAfterAStall) {
    // Ticks 10 to 19 take 25 ms each, so ticks drop (each adds more than a
    // third of a tick to the accumulator that the next one cannot take out);
    // tick 80 takes 3.5 s. Then the loop runs the piled-up ticks in one
    // iteration and writes the statistics lines of the stalled seconds, one
    // per iteration; drops are reported only in their own window.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"stall"},
          std::vector<std::string>{"stall", "--interpolate", "120"}}) {
        SCOPED_TRACE(args.back());
        const bool failed_before = HasFailure();
        const ProbeRun run = run_probe(args);
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        const std::size_t started = run.find(probe("A start"));
        ASSERT_NE(started, std::string::npos) << run.out;
        const LoopLog log = loop_log_of(run, "A", started);
        ASSERT_FALSE(log.frames.empty()) << run.out;
        ASSERT_FALSE(log.stats.empty()) << run.out;
        EXPECT_EQ(run.count(kSlowDownWarning), std::size_t(std::count_if(
                                                   log.stats.begin(), log.stats.end(),
                                                   [](const LoopStatistics& l) { return l.warned; })))
            << run.out;

        // The frame of the stall, more than 3.5 s after the one before, and
        // one after it.
        std::size_t stall = 0;
        while (stall < log.frames.size() && log.frames[stall].ticks < 80)
            ++stall;
        ASSERT_GT(stall, 0u) << run.out;
        ASSERT_LT(stall + 1, log.frames.size()) << run.out;
        EXPECT_GE(log.frames[stall].at_ms - log.frames[stall - 1].at_ms, 3500.0);
        // The slow ticks dropped some: a line up to the stall's says so.
        const std::size_t stall_line = line_covering(log, stall);
        ASSERT_NE(stall_line, std::string::npos) << run.out;
        bool warned = false;
        for (std::size_t i = 0; i <= stall_line; ++i)
            warned = warned || log.stats[i].warned;
        EXPECT_TRUE(warned) << run.out;

        const std::size_t quick_windows = expect_statistics_follow_the_loop_clock(log);
        if (HasFailure() && !failed_before) {
            ADD_FAILURE() << run.out;
        } else if (quick_windows == 0) {
            std::cout << "note: no window whose tick phases were all shorter than a tick "
                         "(a busy machine); the check that such a window has no warning did "
                         "not run\n";
        }
    }
}

TEST(GameloopRun, SwitchAndQuitInOneTickSwitchFirst) {
    // A asks for B and to quit on tick 5: the switch comes first, then the
    // loop ends with B, which never ticks.
    const ProbeRun run = run_probe({"switch_quit"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string new_scene = gameloop("-------------- NEW SCENE ---------------");
    const std::size_t a_start = run.find(probe("A start"));
    const std::size_t a_end = run.find(probe("A end"));
    const std::size_t switched = run.find(new_scene, a_start);
    const std::size_t b_start = run.find(probe("B start"));
    const std::size_t ended = run.find(gameloop("------------- END GAMELOOP -------------"));
    const std::size_t b_end = run.find(probe("B end"));
    const std::size_t returned = run.find(probe("run returned"));
    const std::vector<std::size_t> order{a_start, a_end, switched, b_start, ended, b_end, returned};
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(order[i], std::string::npos) << "step " << i << "\n" << run.out;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << "\n" << run.out;
        }
    }
    EXPECT_EQ(run.count(new_scene), 2u) << run.out;
    EXPECT_EQ(run.out.find("B tick 1"), std::string::npos) << run.out;
    EXPECT_EQ(summary_of(run, "B").ticks, 0u);
    expect_ended_in_the_iteration_of(summary_of(run, "A"), 5);
}

TEST(GameloopRun, QuitEventEndsTheLoopOutsideKioskMode) {
    // The event is pushed on tick 10; the first tick of a later iteration
    // asks to quit. Outside kiosk mode the event ends the loop in the events
    // of the next iteration, before its ticks: the iteration of the push drew
    // the last frame, with every tick.
    const ProbeRun normal = run_probe({"quit_event"});
    ASSERT_EQ(normal.exit_code, 0) << normal.out << normal.err;
    ASSERT_NE(normal.find(probe("quit event pushed")), std::string::npos) << normal.out;
    expect_ended_in_the_iteration_of(summary_of(normal, "A"), 10);
    EXPECT_EQ(normal.out.find("quit requested"), std::string::npos) << normal.out;
    EXPECT_LT(normal.find(gameloop("------------- END GAMELOOP -------------")),
              normal.find(probe("A end")));

    // In kiosk mode the event is ignored: the loop goes on to the request,
    // which ends it at the end of its iteration.
    const ProbeRun kiosk = run_probe({"quit_event", "--kiosk"});
    ASSERT_EQ(kiosk.exit_code, 0) << kiosk.out << kiosk.err;
    const auto requested =
        kiosk.matches(std::regex("\\[ INFO  probe \\] quit requested at tick (\\d+)"));
    ASSERT_EQ(requested.size(), 1u) << kiosk.out;
    const Summary k = summary_of(kiosk, "A");
    expect_ended_in_the_iteration_of(k, std::stoul(requested[0][1]));
    EXPECT_GE(k.previous_draw_after, 10u);
}

TEST(GameloopRun, ClosedStandardDescriptorsAreFilledBeforeStartUp) {
    // A closed standard descriptor's number would go to the next file or
    // connection opened: the X connection's socket as descriptor 1 got the
    // log's lines in its protocol stream, and start-up waited for ever on an
    // answer. The probe's notes descriptor stands in for the log here.
    constexpr int kNotes = 9;
    struct Case {
        std::vector<int> closed;
        std::string descriptors; // a part of the probe's note on them
    };
    const std::vector<Case> cases{
        {{STDOUT_FILENO}, " 1 /dev/null 2 "},
        {{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
         "descriptors 0 /dev/null 1 /dev/null 2 /dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptors);
        test_support::RunningChild child([&] {
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            ::setenv("ORVANE_PROBE_NOTES_FD", std::to_string(kNotes).c_str(), 1);
            ::dup2(STDOUT_FILENO, kNotes);
            for (const int fd : c.closed)
                ::close(fd);
            ::alarm(180);
            ::execl(ORVANE_GAMELOOP_PROBE, ORVANE_GAMELOOP_PROBE, "idle", nullptr);
            ::_exit(127);
        });
        const auto deadline = std::chrono::seconds(60);
        ASSERT_TRUE(child.wait_for_line(
            [&](std::string_view line) {
                return line.starts_with("descriptors ") &&
                       line.find(c.descriptors) != std::string_view::npos;
            },
            deadline));
        ASSERT_TRUE(child.wait_for_line(
            [](std::string_view line) { return line.starts_with("A first draw after tick "); },
            deadline));
        child.send(SIGTERM);
        const test_support::ChildResult result = child.finish(deadline);
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_TRUE(result.out.ends_with("A end\nrun returned\n")) << result.out;
    }
}

TEST(GameloopRun, ControllersAttachDetachAndFeedTheGamepadSources) {
    // Stick moves away from the centre reach a window without keyboard focus
    // only with this hint, and tests in parallel share the display.
    const ProbeRun run =
        run_probe({{"controller"}, {{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"}}, false});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string open_failed = "[ ERROR orvane::gameloop ] Could not open controller: ";
    const std::vector<std::string> expected{
        // A device that cannot be opened is dropped with an Error line; the
        // removal of an unknown id does nothing.
        probe("bogus device events pushed"),
        open_failed,
        probe("virtual attached as device 0"),
        gameloop("Attached controller 0: Virtual Controller"),
        probe("open controllers 1"),
        probe("button a held true"),
        probe("stick -32768 left true 1.000000 right false 0.000000"),
        probe("stick -19660 left false 0.599976 right false 0.000000"),
        probe("stick -19661 left true 0.600006 right false 0.000000"),
        probe("stick 19660 left false 0.000000 right false 0.599994"),
        probe("stick 19661 left false 0.000000 right true 0.600024"),
        probe("stick 32767 left false 0.000000 right true 1.000000"),
        probe("stick 0 left false 0.000000 right false 0.000000"),
        probe("button a held false"),
        probe("virtual detached"),
        gameloop("Detached controller 0: Virtual Controller"),
        probe("open controllers 0"),
        // Plugged in again: opened again, under its new instance id.
        probe("virtual attached as device 0"),
        gameloop("Attached controller 0: Virtual Controller"),
        probe("virtual detached"),
        gameloop("Detached controller 1: Virtual Controller"),
        probe("open controllers 0"),
    };
    std::vector<std::string> seen;
    for (const std::string& line : run.lines)
        if ((line.starts_with("[ INFO  probe ] ") && !line.starts_with("[ INFO  probe ] A ") &&
             !line.starts_with("[ INFO  probe ] window") && line != probe("run returned")) ||
            line.find("controller") != std::string::npos)
            seen.push_back(line.starts_with(open_failed) ? open_failed : line);
    EXPECT_EQ(seen, expected) << run.out;
}

TEST(GameloopRun, KeysAndAltReturnThroughTheWindowSystem) {
    if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::vector<std::pair<std::string, std::string>> env{{"DISPLAY", display.name()}};

    const ProbeRun run = run_probe({{"keys"}, env, false});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    ASSERT_NE(run.find(probe("xdotool exited 0")), std::string::npos) << run.out;
    const std::regex action("\\[ INFO  probe \\] action (\\w+) (held|released) at tick (\\d+) "
                            "pressed (true|false) frames (\\d+)");
    const std::regex window("\\[ INFO  probe \\] window size (\\d+x\\d+) fullscreen_desktop "
                            "(true|false) upscale (\\d+) title 'Orvane Probe' at tick (\\d+)");
    // The window's states as the ticks see them: a mode change shows at
    // once, the new size (and the viewport that follows it) a little later.
    // Each mode ends up with the renderer's enlargement fitted to the size:
    // fullscreen is the whole screen; without a window manager, leaving it
    // may keep that size.
    auto events_of = [&](const ProbeRun& of) {
        std::vector<std::string> events;
        std::string mode;
        std::string settled;
        auto settle = [&] {
            if (mode == "true") {
                EXPECT_EQ(settled, "1920x1080 upscale 4") << of.out;
            } else if (mode == "false") {
                EXPECT_TRUE(settled == "960x528 upscale 2" || settled == "1920x1080 upscale 4")
                    << of.out;
            }
        };
        for (const std::string& line : of.lines) {
            std::smatch m;
            if (std::regex_match(line, m, action)) {
                events.push_back(m[1].str() + " " + m[2].str());
                // Pressed exactly at the tick the action becomes held.
                EXPECT_EQ(m[4] == "true", m[2] == "held") << line;
                EXPECT_EQ(m[5], "1") << line;
            } else if (std::regex_match(line, m, window)) {
                if (m[2] != mode) {
                    settle();
                    mode = m[2];
                    events.push_back("fullscreen " + mode);
                }
                settled = m[1].str() + " upscale " + m[3].str();
            }
        }
        settle();
        return events;
    };
    std::vector<std::string> events = events_of(run);
    // Alt+Return toggles and is not passed on; held long enough, its repeats
    // reach the input as "return".
    const std::vector<std::string> expected{
        "fullscreen false", "a held",          "a released",  "fullscreen true",
        "fullscreen false", "fullscreen true", "return held", "return released",
    };
    EXPECT_EQ(events, expected) << run.out;

    const ProbeRun kiosk = run_probe({{"keys", "--kiosk"}, env, false});
    ASSERT_EQ(kiosk.exit_code, 0) << kiosk.out << kiosk.err;
    events = events_of(kiosk);
    // In kiosk mode the window stays fullscreen and Alt+Return is an ordinary
    // Return.
    const std::vector<std::string> kiosk_expected{
        "fullscreen true", "a held",          "a released",  "return held",     "return released",
        "return held",     "return released", "return held", "return released",
    };
    EXPECT_EQ(events, kiosk_expected) << kiosk.out;
}

TEST(GameloopRun, LogicRatesTheLoopCannotRunAreFatal) {
    struct Case {
        const char* scenario;
        const char* reason;
    };
    for (const Case& c :
         {Case{"rate_zero", "\nThe logic rate must be a positive finite number, not 1e+300\n"},
          Case{"rate_fast", "\nThe tick is shorter than one millisecond"}}) {
        SCOPED_TRACE(c.scenario);
        const ProbeRun run = run_probe({{c.scenario}, {}, true});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
    }
}

// Frame by frame on the loop's own clock: every frame of one scene with its
// ticks, time and main-thread CPU time since the scene's start and its
// interpolation value, and the statistics lines written while the scene was
// current, with their averages. The bounds below hold on a machine of any
// speed: a held-up process runs the ticks that piled up in its next
// iteration, and only a tick phase longer than a tick drops ticks, which the
// warning after that window's statistics line shows. Load can only switch a
// check off (ticks dropped, no two frames within one tick, less CPU time).

struct FrameLog {
    unsigned long ticks;
    double at_ms;
    double cpu_ms;
    double value;
};

struct WindowLog {
    std::size_t frames_before; // the scene's frames drawn before the line, its iteration's included
    unsigned long iterations;  // frames presented in the window
    double think_ms, draw_ms, present_ms, wait_ms;
    bool warned;
};

struct SceneLog {
    std::vector<FrameLog> frames;
    std::vector<WindowLog> windows;

    // Per frame: whether ticks may have been dropped in its iteration, that
    // is, its window was followed by the warning or no line came after it.
    std::vector<bool> drops_possible() const {
        std::vector<bool> possible(frames.size(), true);
        std::size_t from = 0;
        for (const WindowLog& w : windows) {
            for (std::size_t k = from; k < w.frames_before; ++k)
                possible[k] = w.warned;
            from = w.frames_before;
        }
        return possible;
    }
};

SceneLog scene_log(const ProbeRun& run, const std::string& scene) {
    const std::regex frame_line("\\[ INFO  probe \\] " + scene +
                                " frame after tick (\\d+) at ms (\\S+) cpu ms (\\S+) value (\\S+)");
    SceneLog log;
    const std::size_t start = run.find(probe(scene + " start"));
    const std::size_t end = run.find(probe(scene + " end"));
    EXPECT_LT(start, end) << run.out;
    for (std::size_t i = start; i < end && i < run.lines.size(); ++i) {
        std::smatch m;
        if (std::regex_match(run.lines[i], m, frame_line)) {
            log.frames.push_back(
                {std::stoul(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
        } else if (auto line = statistics_of(run.lines[i])) {
            const bool warned = i + 1 < run.lines.size() && run.lines[i + 1] == kSlowDownWarning;
            log.windows.push_back({log.frames.size(), static_cast<unsigned long>(line->frames),
                                   line->think, line->draw, line->present, line->wait, warned});
        }
    }
    return log;
}

// Every clock reading goes into the accumulator and at most one tick stays
// there, so from frame j to frame k without dropped ticks in between the
// ticks shown grow by at least (time of frame k-1 - time of frame j) / tick
// - 1: the reading that fed frame k's ticks came after frame k-1 was drawn,
// the one that fed frame j's before frame j.
void expect_ticks_keep_up_with_the_clock(const SceneLog& log) {
    const std::vector<bool> drops = log.drops_possible();
    std::size_t base = 0;
    for (std::size_t k = 1; k < log.frames.size(); ++k) {
        if (drops[k]) {
            base = k;
            continue;
        }
        const FrameLog& j = log.frames[base];
        const double due = (log.frames[k - 1].at_ms - j.at_ms) / kTickMs - 1.0;
        const double ran = double(log.frames[k].ticks - j.ticks);
        if (ran + 1e-6 < due) {
            ADD_FAILURE() << "frame " << k + 1 << " at " << log.frames[k].at_ms << " ms shows "
                          << ran << " ticks since frame " << base + 1 << ", fewer than " << due;
            return;
        }
    }
}

// Between ticks the accumulator only grows, so the value of each frame is at
// least that of the frame before in the same tick; above it, when a frame
// limit keeps frames apart.
void expect_interpolation_rises_within_a_tick(const SceneLog& log, bool limited) {
    const std::vector<bool> drops = log.drops_possible();
    for (std::size_t k = 1; k < log.frames.size(); ++k) {
        const FrameLog& before = log.frames[k - 1];
        const FrameLog& frame = log.frames[k];
        if (drops[k] || frame.ticks != before.ticks) continue;
        const bool rose = limited ? frame.value > before.value : frame.value >= before.value;
        if (!rose) {
            ADD_FAILURE() << "frame " << k + 1 << " after tick " << frame.ticks << " has the value "
                          << frame.value << ", the frame before " << before.value;
            return;
        }
    }
}

TEST(GameloopRun, TicksAndInterpolationFollowTheLoopClock) {
    struct Case {
        std::vector<std::string> args;
        std::string scene;
        bool interpolate;
        bool limited;
    };
    const std::vector<Case> cases{
        {{"switch"}, "B", false, false},
        {{"interpolate", "--interpolate", "120"}, "A", true, true},
        {{"interpolate", "--interpolate", "0"}, "A", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProbeRun run = run_probe(c.args);
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        const SceneLog log = scene_log(run, c.scene);
        ASSERT_EQ(log.frames.size(), summary_of(run, c.scene).draws) << run.out;
        expect_ticks_keep_up_with_the_clock(log);
        if (c.interpolate) expect_interpolation_rises_within_a_tick(log, c.limited);
    }
}

// The loop's waits while `scene` was current, as the "wait" scenario logs
// them: their number and their main-thread CPU and wall times.
struct Waits {
    unsigned long count = 0;
    double cpu_ms = 0;
    double wall_ms = 0;
    double longest_wall_ms = 0;
    // The most CPU time a wait used in which the main thread never gave up
    // the processor of its own accord.
    double most_cpu_ms_never_blocked = 0;
};

Waits waits_of(const ProbeRun& run, const std::string& scene) {
    const std::regex wait_line(
        "\\[ INFO  probe \\] wait cpu ms (\\S+) wall ms (\\S+) voluntary switches (\\d+)");
    const std::size_t start = run.find(probe(scene + " start"));
    const std::size_t end = run.find(probe(scene + " end"));
    EXPECT_LT(start, end) << run.out;
    Waits waits;
    for (std::size_t i = start; i < end && i < run.lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(run.lines[i], m, wait_line)) continue;
        ++waits.count;
        const double cpu_ms = std::stod(m[1]);
        const double wall_ms = std::stod(m[2]);
        waits.cpu_ms += cpu_ms;
        waits.wall_ms += wall_ms;
        waits.longest_wall_ms = std::max(waits.longest_wall_ms, wall_ms);
        if (std::stoul(m[3]) == 0)
            waits.most_cpu_ms_never_blocked = std::max(waits.most_cpu_ms_never_blocked, cpu_ms);
    }
    return waits;
}

// Slack per iteration for what no stage timer covers (events, the statistics
// line) and the two decimals of the averages.
constexpr double kUntimedMs = 1.0;

TEST(GameloopRun, FrameLimitHoldsFromAboveAndBelow) {
    // A limit every machine reaches: one frame per 50 ms.
    const double frame_ms = 50.0;
    const ProbeRun run = run_probe({"wait", "--interpolate", "20"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const SceneLog log = scene_log(run, "A");
    ASSERT_GE(log.frames.size(), 3u) << run.out;
    ASSERT_FALSE(log.windows.empty()) << run.out;

    // Above: frame k is drawn between the presents of iterations k-1 and k,
    // and each present comes more than the frame minimum after the one before.
    const double span = log.frames.back().at_ms - log.frames.front().at_ms;
    EXPECT_GT(span, double(log.frames.size() - 2) * frame_ms) << log.frames.size() << " frames";

    // Below: an iteration spends at most the frame minimum spinning, so its
    // CPU time is at most that plus its think, draw and present times. The
    // CPU time up to the frame of a statistics line thus bounds the frames
    // presented up to that line from below, with each window's own averages.
    unsigned long iterations = 0;
    double allowed_ms = 0;
    for (std::size_t i = 0; i < log.windows.size(); ++i) {
        SCOPED_TRACE("statistics line " + std::to_string(i + 1));
        const WindowLog& w = log.windows[i];
        iterations += w.iterations;
        allowed_ms +=
            double(w.iterations) * (frame_ms + w.think_ms + w.draw_ms + w.present_ms + kUntimedMs);
        if (w.frames_before == 0) continue;
        const double cpu_ms = log.frames[w.frames_before - 1].cpu_ms;
        EXPECT_LE(cpu_ms, allowed_ms) << iterations << " frames presented\n" << run.out;
    }

    // Nor does a wait spin longer than the frame minimum after the present
    // before: its CPU time is at most that (and a little for the clock).
    const Waits waits = waits_of(run, "A");
    ASSERT_GE(waits.count, log.frames.size()) << run.out;
    EXPECT_LE(waits.cpu_ms, double(waits.count) * (frame_ms + kUntimedMs))
        << waits.count << " waits took " << waits.wall_ms << " ms";
}

TEST(GameloopRun, WaitingForTheNextTickSleeps) {
    const ProbeRun run = run_probe({"wait"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    // Without interpolation the wait sleeps in 1 ms steps and spins only
    // through the last millisecond, so the main thread spends at most a
    // millisecond of CPU time a wait spinning, and far less than half of the
    // rest, asleep, on the sleeps' own calls. Load only lowers the CPU time.
    const Waits waits = waits_of(run, "A");
    ASSERT_GE(waits.count, summary_of(run, "A").draws) << run.out;
    EXPECT_LE(waits.cpu_ms, 1.0 * double(waits.count) + 0.5 * waits.wall_ms)
        << waits.count << " waits took " << waits.wall_ms << " ms\n"
        << run.out;

    // Load can make a spinner's CPU time look like a sleeper's, but not its
    // context switches: each sleep gives up the processor of its own accord,
    // while a spin (the clock never blocks) is only ever preempted. A wait
    // that never slept began with at most a millisecond left, so it ran for
    // at most that millisecond, however long it was kept off the processor;
    // the allowance doubles it for the clock reads around it.
    constexpr double spin_allowance_ms = 2.0;
    if (waits.longest_wall_ms <= spin_allowance_ms)
        GTEST_SKIP() << "every frame took the whole tick: no wait to tell sleeping from spinning";
    EXPECT_LE(waits.most_cpu_ms_never_blocked, spin_allowance_ms)
        << "a wait ran that long without giving up the processor\n"
        << run.out;
}

TEST(GameloopStartup, HelpShowsOnlyTheUsageAndExitsWithOne) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"},
          std::vector<std::string>{"--kiosk", "--help", "-f"}}) {
        ProbeOptions options{args, {}, true};
        const ProbeRun run = run_probe(options);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, orvane::command_line_usage("Commandline Parameters Help") +
                               "\n(Messagebox could not be displayed)\n");
    }
}

TEST(GameloopStartup, ParseErrorsShowTheErrorAndUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const std::vector<Case> cases{
        {{"--interpolate"}, "Argument to option 'interpolate' missing"},
        {{"--kiosk", "--kiosk"}, "Option 'kiosk' given more than once"},
        {{"-x"}, "Unrecognized option: 'x'"},
        {{"--kiosk=1"}, "Option 'kiosk' does not take an argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const ProbeRun run = run_probe({c.args, {}, true});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, std::string(c.error) + "\n" +
                               orvane::command_line_usage(
                                   "Command parsing failed. Run without options to use defaults.") +
                               "\n(Messagebox could not be displayed)\n");
    }
}

TEST(GameloopStartup, VideoFailureIsFatal) {
    const ProbeRun run = run_probe({{"startup"}, {{"SDL_VIDEODRIVER", "x11"}}, true});
    EXPECT_EQ(run.exit_code, 1);
    const std::regex report("A panic error occurred on .*: ");
    const std::size_t at = run.out.find("\nStartup failed: SDL Video subsystem: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // SDL's own text follows.
    EXPECT_NE(run.out.substr(at).find("x11 not available"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("A panic error occurred on "), std::string::npos);
    EXPECT_NE(run.out.find("(Messagebox could not be displayed)"), std::string::npos);
    EXPECT_EQ(run.out.find("Gameloop constructed"), std::string::npos);
}

// The video driver in use is logged, with a warning when it shows no window.
TEST(GameloopStartup, TheVideoDriverIsLoggedAndAnOffScreenOneWarnedOf) {
    if (!have_program("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    const PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    struct Case {
        ProbeOptions options;
        const char* driver;
        bool warned;
    };
    const Case cases[] = {
        {{{"startup"}, {{"DISPLAY", display.name()}}, false}, "x11", false},
        {{{"startup"}, {}, true}, "offscreen", true},
        // No GL at all there: start-up fails after the driver was named.
        {{{"startup"}, {{"SDL_VIDEODRIVER", "dummy"}}, true}, "dummy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        const ProbeRun run = run_probe(c.options);
        const std::string driver = c.driver;
        EXPECT_NE(run.find(gameloop("Using SDL video driver \"" + driver + "\"")), std::string::npos)
            << run.out;
        const std::string warning = "[ WARN  orvane::gameloop ] The SDL video driver \"" + driver +
                                    "\" shows no window: is there a display?";
        EXPECT_EQ(run.find(warning) != std::string::npos, c.warned) << run.out;
    }
}

// Without a GL driver Mesa can load, SDL's window creation raises X errors;
// start-up fails with its own report instead of Xlib's default handler
// ending the process. The server has only its built-in fonts and the child
// has no PATH, so the error box can neither open nor fall back to a helper
// program: it fails at once instead of waiting for a click.
TEST(GameloopStartup, NoUsableGlDriverIsAStartupFailure) {
    if (!have_program("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    const PrivateDisplay display({"-fp", "built-ins"});
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const ProbeRun run = run_probe({{"startup"},
                                    {{"DISPLAY", display.name()},
                                     {"LIBGL_DRIVERS_PATH", "/nonexistent"},
                                     {"PATH", ""}},
                                    false});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_EQ(run.err.find("X Error of failed request"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\nStartup failed: Renderer init failed: Could not create game window: "),
              std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("(Messagebox could not be displayed)"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Gameloop constructed"), std::string::npos);
}

TEST(GameloopStartup, AudioFailureIsFatal) {
    const ProbeRun run = run_probe({{"startup"}, {{"ALSOFT_DRIVERS", "nonexistent"}}, true});
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.out.find("\nStartup failed: OpenAL failed: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Gameloop constructed"), std::string::npos);
}

} // namespace
