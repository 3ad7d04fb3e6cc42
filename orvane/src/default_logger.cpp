#include "orvane/default_logger.hpp"

#include <cstdio>

namespace orvane {

bool DefaultLogger::enabled(log::Level, std::string_view target) const {
    const std::string_view root = target.substr(0, target.find(':'));
    return accepted_roots.contains(root);
}

std::string DefaultLogger::format_line(log::Level level, std::string_view target,
                                       std::string_view message) {
    return fmt::format("[ {:<5} {} ] {}\n", log::level_name(level), target, message);
}

void DefaultLogger::log(const log::Record& record) {
    if (!enabled(record.level, record.target)) return;
    const std::string line = format_line(record.level, record.target, record.message);
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Lines go out as they come, so a crash or a kill loses none.
    std::fflush(stdout);
}

std::string banner_line(std::string_view text) {
    // Count scalar values: every UTF-8 byte that is not a continuation byte.
    std::size_t chars = 2;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    const std::size_t dashes = chars < 40 ? 40 - chars : 0;
    std::string line(dashes / 2, '-');
    line += ' ';
    line += text;
    line += ' ';
    line.append(dashes - dashes / 2, '-');
    return line;
}

void log_banner(std::string_view text) {
    constexpr std::string_view target = "orvane::gameloop";
    ORVANE_INFO(target, "");
    ORVANE_INFO(target, "{}", banner_line(text));
    ORVANE_INFO(target, "");
}

} // namespace orvane
