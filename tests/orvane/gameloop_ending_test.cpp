// How the running game ends when it is told to from outside or something
// goes wrong: stop signals, an exception nobody catches, a frame-rate limit
// too low to wait for, a command line that is not UTF-8. The probe game
// (tests/programs/gameloop_probe.cpp) runs in a child process without a
// display (SDL's off-screen driver), so a message box fails at once unless a
// test puts a stand-in box in its place.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

// The child's body: runs the probe with the arguments, OpenAL's silent output,
// no display and the environment variables given. An alarm ends a probe that
// hangs.
std::function<void()> probe_program(std::vector<std::string> args,
                                    std::vector<std::pair<std::string, std::string>> env = {}) {
    return [args = std::move(args), env = std::move(env)] {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::unsetenv("DISPLAY");
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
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

// An error box that stays open until it is killed: a `zenity` first in PATH,
// which SDL runs for its message box before it tries one of its own. It
// writes its process id to a file; released, this kills it and removes it.
class StandInBox {
public:
    StandInBox() {
        char pattern[] = "/tmp/orvane-box-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        dir_ = pattern;
        pid_file_ = dir_ / "pid";
        const std::filesystem::path script = dir_ / "zenity";
        std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pid_file_.string()
                              << ".part'\nmv '" << pid_file_.string() << ".part' '"
                              << pid_file_.string() << "'\nexec sleep 600\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    ~StandInBox() {
        if (const pid_t pid = read_pid(); pid > 0) ::kill(pid, SIGKILL);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    StandInBox(const StandInBox&) = delete;
    StandInBox& operator=(const StandInBox&) = delete;

    // The PATH under which SDL finds the stand-in first.
    std::string path() const {
        const char* rest = std::getenv("PATH");
        return dir_.string() + ":" + (rest ? rest : "/usr/bin:/bin");
    }
    // Waits until the box is open; false when it has not opened by `deadline`.
    bool wait_until_open(std::chrono::steady_clock::time_point deadline) const {
        while (read_pid() <= 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

private:
    pid_t read_pid() const {
        std::ifstream in(pid_file_);
        pid_t pid = 0;
        return in >> pid ? pid : 0;
    }

    std::filesystem::path dir_;
    std::filesystem::path pid_file_;
};

TEST(GameloopEnding, StopSignalEndsTheProcessWhileTheErrorBoxIsOpen) {
    // The box is a child process the report waits for. A stop signal that
    // only raised the loop's flag would leave the process waiting until a
    // person closed the box; it must end the process as its default does.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const StandInBox box;
        const auto started = std::chrono::steady_clock::now();
        RunningChild child(probe_program({"throw"}, {{"PATH", box.path()}}));
        ASSERT_TRUE(child.wait_for_line(
            [](std::string_view line) { return line.starts_with("A panic error occurred on "); },
            kDeadline));
        ASSERT_TRUE(box.wait_until_open(started + kDeadline));
        // Ending takes no work of the process's own, so a fraction of the
        // time it took to get here is plenty; the floor keeps a loaded
        // machine from failing the check.
        const auto opened = std::chrono::steady_clock::now();
        const auto end_deadline =
            std::max<std::chrono::steady_clock::duration>(20s, 10 * (opened - started));
        child.send(signal);
        const ChildResult result =
            child.finish(std::chrono::duration_cast<std::chrono::seconds>(end_deadline) + 1s);
        const auto took = std::chrono::steady_clock::now() - opened;
        EXPECT_EQ(result.signal, signal) << "ended after "
                                         << std::chrono::duration<double>(took).count() << " s\n"
                                         << result.out << result.err;
        EXPECT_LT(took, end_deadline);
        // The report as it always is, and no box shown.
        EXPECT_NE(result.out.find(": \nUncaught exception: std::bad_alloc\n\n"), std::string::npos)
            << result.out;
        EXPECT_EQ(result.out.find("(Messagebox could not be displayed)"), std::string::npos);
    }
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
