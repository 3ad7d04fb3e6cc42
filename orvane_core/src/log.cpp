/*
 * Holds the installed logger and the maximum level behind the header's functions. write drops a
 * record unless a logger exists, the level is admitted and the logger enables the target.
 */
#include "orvane_core/log.hpp"

namespace orvane::log {
namespace {

// The only process-wide logging state: written once at installation.
std::unique_ptr<Logger> g_logger;
Level g_max_level = Level::Off;

} // namespace

std::string_view level_name(Level level) {
    switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    case Level::Off: break;
    }
    return "OFF";
}

bool set_logger(std::unique_ptr<Logger> logger) {
    // A second installation is refused, and the logger passed in is destroyed when the parameter
    // goes out of scope.
    if (g_logger) return false;
    g_logger = std::move(logger);
    return true;
}

Logger* logger() { return g_logger.get(); }

void set_max_level(Level level) { g_max_level = level; }

Level max_level() { return g_max_level; }

void write(Level level, std::string_view target, std::string_view message,
           std::source_location location) {
    // The level is checked again because write can be called directly, without the macro's test.
    if (!g_logger || !level_admitted(level)) return;
    if (!g_logger->enabled(level, target)) return;
    g_logger->log(Record{level, target, message, location});
}

} // namespace orvane::log
