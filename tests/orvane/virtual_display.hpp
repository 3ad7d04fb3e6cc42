#pragma once
// Gives a test process an X display of its own for real windows and real GL:
// a private Xvfb started here (Xvfb picks a free display number), stopped
// when the process ends, even when it aborts. Tests read window pixels back
// from the X server, so a window of another test process must never overlap
// theirs; a server per process sees to that also when ctest runs tests in
// parallel under one xvfb-run display. When no Xvfb can be started, the
// display in DISPLAY (if any) is used.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_support {

namespace detail {

inline constexpr const char* private_display_marker = "ORVANE_TEST_PRIVATE_DISPLAY";

struct PrivateXvfb {
    pid_t pid = -1;
    pid_t owner = ::getpid();
    ~PrivateXvfb() {
        // A forked child that exits normally must not stop its parent's server.
        if (pid > 0 && ::getpid() == owner) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

inline bool start_private_xvfb(PrivateXvfb& server) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server goes when this process goes, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // -noreset: a server that resets as its last client leaves drops a
        // client that connects meanwhile, such as a death test's child.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    server.pid = pid;
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    // Child processes (death tests) run inside this process's server.
    ::setenv(private_display_marker, "1", 1);
    return true;
}

} // namespace detail

// True when a display is usable from here on.
inline bool ensure_display() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display && std::getenv(detail::private_display_marker)) return true;
    static detail::PrivateXvfb server;
    static const bool started = detail::start_private_xvfb(server);
    if (started) return true;
    display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace test_support
