#pragma once
// The engine's logger: writes one line per accepted record to standard output,
// "[ LEVEL target ] message", for records whose target belongs to the engine
// or to the game.

#include <set>
#include <string>
#include <string_view>

#include <orvane_core/log.hpp>

namespace orvane {

class DefaultLogger final : public log::Logger {
public:
    explicit DefaultLogger(std::set<std::string, std::less<>> accepted_roots)
        : accepted_roots(std::move(accepted_roots)) {}

    // True when the target's first module-path component (the text before the
    // first ':', or the whole target) is an accepted root. The level is the
    // front end's business.
    bool enabled(log::Level level, std::string_view target) const override;
    void log(const log::Record& record) override;
    void flush() override {}

    // The formatted line for a record, newline included.
    static std::string format_line(log::Level level, std::string_view target,
                                   std::string_view message);

    std::set<std::string, std::less<>> accepted_roots;
};

// The banner text line: the text framed by two blanks, centred with '-' in a
// field of 40 characters counted in Unicode scalar values.
std::string banner_line(std::string_view text);

// Writes the three Info lines of a banner with the target "orvane::gameloop".
void log_banner(std::string_view text);

} // namespace orvane
