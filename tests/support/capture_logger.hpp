#pragma once
// A logger for test binaries that keeps every record in memory: tests call
// start_log_capture() in their SetUp and compare log_lines() afterwards.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <orvane_core/log.hpp>

namespace test_support {

struct LogLine {
    orvane::log::Level level;
    std::string target;
    std::string message;

    friend bool operator==(const LogLine&, const LogLine&) = default;
    friend void PrintTo(const LogLine& line, std::ostream* out) {
        *out << "[" << orvane::log::level_name(line.level) << " " << line.target << "] "
             << line.message;
    }
};

inline std::vector<LogLine>& log_lines() {
    static std::vector<LogLine> lines;
    return lines;
}

inline void clear_log_lines() {
    log_lines().clear();
}

class CaptureLogger final : public orvane::log::Logger {
public:
    bool enabled(orvane::log::Level, std::string_view) const override { return true; }
    void log(const orvane::log::Record& record) override {
        log_lines().push_back(
            {record.level, std::string(record.target), std::string(record.message)});
    }
    void flush() override {}
};

// Installs the capturing logger with every level admitted (the first call in
// a process; a logger can be installed only once) and forgets earlier lines.
// Call it from the SetUp of every test that checks log lines. Installing on
// first use rather than for the whole binary keeps tests that install a
// logger of their own (in a child process) working.
inline void start_log_capture() {
    static const bool installed = [] {
        const bool ok = orvane::log::set_logger(std::make_unique<CaptureLogger>());
        orvane::log::set_max_level(orvane::log::Level::Trace);
        return ok;
    }();
    ASSERT_TRUE(installed) << "another logger was installed before the capturing one";
    clear_log_lines();
}

} // namespace test_support
