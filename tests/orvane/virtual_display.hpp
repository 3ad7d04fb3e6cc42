#pragma once
// X servers of a test's own for real windows and real GL.
//
// `Xvfb` starts one on a free display number (Xvfb picks it) and stops it
// when the object goes, or with its owner when that process dies, however it
// ends. `ensure_display` gives the whole test process one: tests read window
// pixels back from the X server, so a window of another test process must
// never overlap theirs; a server per process sees to that also when ctest
// runs tests in parallel under one xvfb-run display. When no Xvfb can be
// started, the display in DISPLAY (if any) is used.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

class Xvfb {
public:
    // `extra` goes to the server's command line.
    explicit Xvfb(const std::vector<std::string>& extra = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // The command line is built before the fork: the child only execs.
        // -noreset: a server that resets as its last client leaves drops a
        // client that connects meanwhile, and a test's clients (the program
        // under test, xdotool, a death test's child) come and go side by side.
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv{"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                      "1920x1080x24", "-nolisten",  "tcp",      "-noreset"};
        for (const std::string& arg : extra)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server goes when its owner goes, however it ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number and a newline once it is ready.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~Xvfb() {
        // A forked child that exits normally must not stop its parent's server.
        if (pid_ > 0 && ::getpid() == owner_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    pid_t owner_ = ::getpid();
    std::string name_;
};

namespace detail {
inline constexpr const char* private_display_marker = "ORVANE_TEST_PRIVATE_DISPLAY";
} // namespace detail

// True when a display is usable from here on.
inline bool ensure_display() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display && std::getenv(detail::private_display_marker)) return true;
    static const Xvfb server;
    if (!server.name().empty()) {
        ::setenv("DISPLAY", server.name().c_str(), 1);
        // Child processes (death tests) run inside this process's server.
        ::setenv(detail::private_display_marker, "1", 1);
        return true;
    }
    display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace test_support
