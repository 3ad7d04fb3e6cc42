#include "orvane/panic_report.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <SDL.h>
#include <boost/stacktrace.hpp>
#include <fmt/format.h>

#include <orvane/stop_signals.hpp>

namespace orvane {

namespace {
constexpr const char* no_reason = "No reason was given.";
}

std::string panic_message(const std::optional<std::string>& reason,
                          const std::source_location& location) {
    return fmt::format("A panic error occurred on {}:{}: \n{}", location.file_name(),
                       location.line(), reason ? *reason : no_reason);
}

void engine_panic_hook(const std::optional<std::string>& reason,
                       const std::source_location& location) {
    const std::string message = panic_message(reason, location);
    std::ostringstream trace;
    trace << boost::stacktrace::stacktrace();
    std::fflush(stdout);
    std::fputs(fmt::format("{}\n\n{}\n", message, trace.str()).c_str(), stdout);
    std::fflush(stdout);
    // The box below waits for a person; a stop signal must not wait with it.
    let_stop_signals_end_the_process();

    const std::string box = fmt::format("A panic error occurred.\n\n{}",
                                        reason ? *reason : no_reason);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Panic Error", box.c_str(), nullptr) != 0)
        std::fputs("(Messagebox could not be displayed)\n", stdout);

    // Leave without running destructors: the state that raised the error is
    // broken, and nothing may unwind through it.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace orvane
