#include "orvane_core/panic.hpp"

#include <cstdio>
#include <cstdlib>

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

} // namespace

void set_panic_hook(PanicHook hook) { g_hook = hook ? hook : &default_report; }

void panic_at(const std::source_location& location, std::optional<std::string> reason) {
    g_hook(reason, location);
    // A reporter that returns breaks its contract; end the process anyway.
    std::abort();
}

} // namespace orvane
