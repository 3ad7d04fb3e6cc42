#pragma once
// The engine's fatal-error reporter: prints the reason with its source
// location and a stack trace to standard output, shows an SDL error box and
// ends the process with exit status 1.

#include <optional>
#include <source_location>
#include <string>

namespace orvane {

// The report's first part: "A panic error occurred on FILE:LINE: \nREASON".
std::string panic_message(const std::optional<std::string>& reason,
                          const std::source_location& location);

[[noreturn]] void engine_panic_hook(const std::optional<std::string>& reason,
                                    const std::source_location& location);

} // namespace orvane
