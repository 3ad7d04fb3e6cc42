// How the running game ends when it is told to from outside or something
// goes wrong: stop signals, an exception nobody catches, a frame-rate limit
// too low to wait for, a command line that is not UTF-8. The probe game
// (tests/programs/gameloop_probe.cpp) runs in a child process without a
// display (SDL's off-screen driver), so a message box fails at once.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <orvane/command_line.hpp>
#include <orvane_core/utf8.hpp>

#include "child_process.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::ChildResult;
using test_support::RunningChild;

// Generous: a busy machine or a sanitizer build starts the probe slowly.
constexpr auto kDeadline = 60s;

const std::string kEndBanner = "[ INFO  orvane::gameloop ] ------------- END GAMELOOP -------------";

std::string probe(const std::string& message) {
    return "[ INFO  probe ] " + message;
}

// The child's body: runs the probe with the arguments, OpenAL's silent output
// and no display. An alarm ends a probe that hangs.
std::function<void()> probe_program(std::vector<std::string> args) {
    return [args = std::move(args)] {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::unsetenv("DISPLAY");
        std::vector<const char*> argv{ORVANE_GAMELOOP_PROBE};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        ::alarm(180);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    };
}

// Expects a loop that ended as a quit does: the banner, then the scene's
// end, then run returned and the process exited with status 0.
void expect_clean_end(const ChildResult& result) {
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    const std::size_t banner = result.out.find(kEndBanner);
    const std::size_t scene_end = result.out.find(probe("A end"));
    const std::size_t returned = result.out.find(probe("run returned"));
    ASSERT_NE(banner, std::string::npos) << result.out;
    ASSERT_NE(scene_end, std::string::npos) << result.out;
    ASSERT_NE(returned, std::string::npos) << result.out;
    EXPECT_LT(banner, scene_end);
    EXPECT_LT(scene_end, returned);
}

TEST(GameloopEnding, StopSignalsEndTheLoopInEveryMode) {
    struct Case {
        int signal;
        std::vector<std::string> args;
    };
    // Kiosk mode ignores the window's close button (a quit event), but not
    // these.
    const std::vector<Case> cases{
        {SIGTERM, {"idle"}},
        {SIGINT, {"idle"}},
        {SIGTERM, {"idle", "--kiosk"}},
        {SIGINT, {"idle", "--kiosk"}},
        {SIGTERM, {"idle", "--kiosk", "--interpolate", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << " " << c.args.back());
        RunningChild child(probe_program(c.args));
        ASSERT_TRUE(child.wait_for_line(probe("A tick 1"), kDeadline));
        child.send(c.signal);
        expect_clean_end(child.finish(kDeadline));
    }
}

TEST(GameloopEnding, UncaughtExceptionIsAFatalError) {
    RunningChild child(probe_program({"throw"}));
    const ChildResult result = child.finish(kDeadline);
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.signal, 0);
    EXPECT_NE(result.out.find("A panic error occurred on "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(": \nUncaught exception: std::bad_alloc\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("(Messagebox could not be displayed)\n"), std::string::npos);
    // Nothing unwinds: the scene is not ended.
    EXPECT_EQ(result.out.find(kEndBanner), std::string::npos);
}

TEST(GameloopEnding, TinyFrameLimitStillDrawsAndHandlesEvents) {
    // With a limit of 1e-9 frames per second the frame minimum would be 31
    // years; the loop still draws, and still sees the signal.
    for (const char* mode : {"--window", "--kiosk"}) {
        SCOPED_TRACE(mode);
        RunningChild child(probe_program({"idle", "--interpolate", "1e-9", mode}));
        ASSERT_TRUE(child.wait_for_line(
            [](std::string_view line) { return line.starts_with(probe("A first draw after")); },
            kDeadline));
        child.send(SIGTERM);
        expect_clean_end(child.finish(kDeadline));
    }
}

TEST(GameloopEnding, CommandLineErrorsShowBytesThatAreNotUtf8Lossily) {
    struct Case {
        std::string arg;
        std::string shown_name;
    };
    const std::vector<Case> cases{
        {"-\xff", "\xEF\xBF\xBD"},
        {"--\xff\xfe", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"--caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown_name);
        RunningChild child(probe_program({c.arg}));
        const ChildResult result = child.finish(kDeadline);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "Unrecognized option: '" + c.shown_name + "'\n" +
                                  orvane::command_line_usage(
                                      "Command parsing failed. Run without options to use defaults.") +
                                  "\n(Messagebox could not be displayed)\n");
        EXPECT_TRUE(orvane::utf8::is_valid(result.out));
    }
}

} // namespace
