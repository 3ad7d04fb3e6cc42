#pragma once
// Runs a piece of code in a forked child with its standard output and error
// captured, for checking fatal errors and other process-ending paths: what it
// printed and how it ended.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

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

} // namespace test_support
