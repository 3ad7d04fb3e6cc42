#pragma once
// Fatal errors. Code that meets a broken invariant or an unrecoverable
// failure raises one with a reason text; the installed reporter reports it and
// ends the process. Nothing unwinds: the reporter never returns.

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace orvane {

// A reporter gets the reason (absent when the payload was not a text) and the
// location that raised the error. It must not return.
using PanicHook = void (*)(const std::optional<std::string>& reason,
                           const std::source_location& location);

// Installs the process's reporter, and makes std::terminate raise a fatal
// error, so that an exception nobody catches is reported by it too: "Uncaught
// exception: " and its what() text (or a fixed text for an exception of
// another type; no reason when std::terminate is called without one). Before
// one is installed the platform's default report is used: "panic at
// FILE:LINE: REASON" on standard error, then abort.
void set_panic_hook(PanicHook hook);

[[noreturn]] void panic_at(const std::source_location& location,
                           std::optional<std::string> reason);

} // namespace orvane

#define ORVANE_PANIC(...)                                                                \
    ::orvane::panic_at(std::source_location::current(), ::fmt::format(__VA_ARGS__))
