#pragma once
// Logging front end: five levels, one process-wide maximum level and one
// installed logger. Call sites pass a target (a module path such as
// "orvane::scene") and a {fmt} message; the message is formatted only when
// the level is admitted, so a disabled call costs one comparison.

#include <cstdint>
#include <memory>
#include <source_location>
#include <string_view>

#include <fmt/format.h>

namespace orvane::log {

// From most to least severe. Off admits nothing and is the maximum until a
// logger is installed.
enum class Level : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

// The name a log line shows for a level ("ERROR", "WARN", ...).
std::string_view level_name(Level level);

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
    std::source_location location;
};

class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void log(const Record& record) = 0;
    virtual void flush() = 0;
};

// Installs the process's logger. Fails (returns false, keeps the old one)
// when a logger is installed already.
bool set_logger(std::unique_ptr<Logger> logger);
Logger* logger();

void set_max_level(Level level);
Level max_level();

inline bool level_admitted(Level level) {
    return level != Level::Off && level <= max_level();
}

// Hands an already formatted record to the installed logger.
void write(Level level, std::string_view target, std::string_view message,
           std::source_location location);

template <typename... Args>
void write_fmt(Level level, std::string_view target, std::source_location location,
               fmt::format_string<Args...> format, Args&&... args) {
    const fmt::memory_buffer text = [&] {
        fmt::memory_buffer buffer;
        fmt::format_to(std::back_inserter(buffer), format, std::forward<Args>(args)...);
        return buffer;
    }();
    write(level, target, std::string_view(text.data(), text.size()), location);
}

} // namespace orvane::log

#define ORVANE_LOG(level, target, ...)                                                   \
    do {                                                                                 \
        if (::orvane::log::level_admitted(level))                                        \
            ::orvane::log::write_fmt(level, target, std::source_location::current(),     \
                                     __VA_ARGS__);                                       \
    } while (0)

#define ORVANE_ERROR(target, ...) ORVANE_LOG(::orvane::log::Level::Error, target, __VA_ARGS__)
#define ORVANE_WARN(target, ...) ORVANE_LOG(::orvane::log::Level::Warn, target, __VA_ARGS__)
#define ORVANE_INFO(target, ...) ORVANE_LOG(::orvane::log::Level::Info, target, __VA_ARGS__)
#define ORVANE_DEBUG(target, ...) ORVANE_LOG(::orvane::log::Level::Debug, target, __VA_ARGS__)
#define ORVANE_TRACE(target, ...) ORVANE_LOG(::orvane::log::Level::Trace, target, __VA_ARGS__)
