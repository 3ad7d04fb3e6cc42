#include "orvane_core/panic.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orvane {
namespace {

void default_report(const std::optional<std::string>& reason,
                    const std::source_location& location) {
    std::fflush(stdout);
    std::fprintf(stderr, "panic at %s:%u: %s\n", location.file_name(),
                 static_cast<unsigned>(location.line()),
                 reason ? reason->c_str() : "No reason was given.");
    std::fflush(stderr);
    std::abort();
}

// The only process-wide fatal-error state: written once at installation.
PanicHook g_hook = &default_report;

std::optional<std::string> uncaught_exception_reason(const std::exception_ptr& exception) {
    if (!exception) return std::nullopt;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return fmt::format("Uncaught exception: {}", e.what());
    } catch (...) {
        return std::string("Uncaught exception of a type that is not std::exception");
    }
}

// std::terminate's handler once a reporter is installed: an exception nobody
// caught is an unrecoverable failure like any other.
[[noreturn]] void report_uncaught() {
    panic_at(std::source_location::current(), uncaught_exception_reason(std::current_exception()));
}

} // namespace

void set_panic_hook(PanicHook hook) {
    g_hook = hook ? hook : &default_report;
    std::set_terminate(&report_uncaught);
}

void panic_at(const std::source_location& location, std::optional<std::string> reason) {
    g_hook(reason, location);
    // A reporter that returns breaks its contract; end the process anyway.
    std::abort();
}

} // namespace orvane
