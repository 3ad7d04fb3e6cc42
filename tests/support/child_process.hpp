#pragma once
// Runs a piece of code in a forked child with its standard output and error
// captured, for checking fatal errors and other process-ending paths: what it
// printed and how it ended.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace test_support {

struct ChildResult {
    int exit_code = -1; // the exit status, or -1 when the child died from a signal
    int signal = 0;     // the signal that ended it, or 0
    std::string out;
    std::string err;
};

namespace detail {
inline std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(fd);
    return text;
}
} // namespace detail

// Runs `body` in a child process. When `body` returns, the child exits with
// status 0. `env_unset` names environment variables removed in the child
// (for example "DISPLAY", so that an SDL message box fails at once instead of
// waiting for a click).
inline ChildResult run_in_child(const std::function<void()>& body,
                                std::initializer_list<const char*> env_unset = {"DISPLAY"}) {
    std::fflush(nullptr);
    // Output goes to temporary files, not pipes: a chatty child cannot block.
    std::FILE* out_file = std::tmpfile();
    std::FILE* err_file = std::tmpfile();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const char* name : env_unset) ::unsetenv(name);
        ::dup2(::fileno(out_file), STDOUT_FILENO);
        ::dup2(::fileno(err_file), STDERR_FILENO);
        body();
        std::fflush(nullptr);
        ::_exit(0);
    }
    ChildResult result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    std::rewind(out_file);
    std::rewind(err_file);
    result.out = detail::drain(::dup(::fileno(out_file)));
    result.err = detail::drain(::dup(::fileno(err_file)));
    std::fclose(out_file);
    std::fclose(err_file);
    return result;
}

// A child process the test acts on while it runs: its standard output comes
// through a pipe and is read line by line, so that the test can wait for the
// child to get somewhere (a log line), then send it a signal. A child still
// running when this is released is killed.
class RunningChild {
public:
    // Runs `body` in a forked child (usually it execs a program); when it
    // returns, the child exits with status 0. Standard error goes to a file.
    explicit RunningChild(const std::function<void()>& body) {
        std::fflush(nullptr);
        err_file_ = std::tmpfile();
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(::fileno(err_file_), STDERR_FILENO);
            ::close(fds[1]);
            body();
            std::fflush(nullptr);
            ::_exit(0);
        }
        ::close(fds[1]);
        out_fd_ = fds[0];
    }
    ~RunningChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_fd_ >= 0) ::close(out_fd_);
        if (err_file_) std::fclose(err_file_);
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // Reads output until a whole line for which `matches` holds has come (true),
    // or the output ends or `timeout` passes (false).
    bool wait_for_line(const std::function<bool(std::string_view)>& matches,
                       std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (std::size_t end; (end = out_.find('\n', scanned_)) != std::string::npos;) {
                const std::string_view line(out_.data() + scanned_, end - scanned_);
                scanned_ = end + 1;
                if (matches(line)) return true;
            }
            if (!read_some(deadline)) return false;
        }
    }
    bool wait_for_line(std::string_view line, std::chrono::seconds timeout) {
        return wait_for_line([&](std::string_view l) { return l == line; }, timeout);
    }

    void send(int signal) const {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    // Reads the output to its end and collects the exit status; a child that
    // has not closed its output within `timeout` is killed first.
    ChildResult finish(std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (read_some(deadline)) {
        }
        ChildResult result;
        if (pid_ > 0) {
            if (!output_ended_) ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        }
        result.out = out_;
        if (err_file_) {
            std::rewind(err_file_);
            result.err = detail::drain(::dup(::fileno(err_file_)));
        }
        return result;
    }

private:
    // Waits for output until `deadline`; false once it has ended or time is up.
    bool read_some(std::chrono::steady_clock::time_point deadline) {
        if (out_fd_ < 0 || output_ended_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{out_fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0) return true; // interrupted: try again
        if (polled == 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
        if (n <= 0) {
            output_ended_ = true;
            return false;
        }
        out_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::FILE* err_file_ = nullptr;
    std::string out_;
    std::size_t scanned_ = 0; // output up to here has been looked at line by line
    bool output_ended_ = false;
};

} // namespace test_support
