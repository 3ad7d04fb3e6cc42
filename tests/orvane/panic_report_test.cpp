#include <orvane/panic_report.hpp>
#include <orvane/stop_signals.hpp>

#include <orvane_core/panic.hpp>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "child_process.hpp"

namespace {

// Raises a fatal error through the engine's reporter in a child without a
// display, so the message box fails at once instead of waiting for a click.
test_support::ChildResult panic_in_child(std::function<void()> raise) {
    return test_support::run_in_child([&] {
        orvane::set_panic_hook(&orvane::engine_panic_hook);
        raise();
    });
}

} // namespace

TEST(PanicReport, ReportsReasonLocationAndStackTrace) {
    const int panic_line = __LINE__ + 2;
    const auto result = panic_in_child([] {
        ORVANE_PANIC("Failed to load {}/{}: {}", "common", "objects.png", "DataNotFound");
    });
    EXPECT_EQ(result.exit_code, 1);
    const std::string head = "A panic error occurred on " + std::string(__FILE__) + ":" +
                             std::to_string(panic_line) + ": \n" +
                             "Failed to load common/objects.png: DataNotFound\n\n";
    ASSERT_GE(result.out.size(), head.size());
    EXPECT_EQ(result.out.substr(0, head.size()), head);
    // The trace names the functions it passed through.
    EXPECT_NE(result.out.find("engine_panic_hook"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("(Messagebox could not be displayed)\n"), std::string::npos);
}

TEST(PanicReport, PayloadWithoutTextHasTheFixedReason) {
    const auto result = panic_in_child(
        [] { orvane::panic_at(std::source_location::current(), std::nullopt); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find(": \nNo reason was given.\n"), std::string::npos) << result.out;
}

TEST(PanicReport, UncaughtExceptionsAreReported) {
    // Thrown on a thread of their own: nothing catches them there, so
    // std::terminate runs, as for one thrown out of main.
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* reason;
    };
    const Case cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Uncaught exception: std::bad_alloc"},
        {"runtime_error", [] { throw std::runtime_error("disk on fire"); },
         "Uncaught exception: disk on fire"},
        {"int", [] { throw 42; }, "Uncaught exception of a type that is not std::exception"},
        {"terminate without exception", [] { std::terminate(); }, "No reason was given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = panic_in_child([&] { std::thread(c.fail).join(); });
        EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
        EXPECT_TRUE(result.out.starts_with("A panic error occurred on ")) << result.out;
        EXPECT_NE(result.out.find(std::string(": \n") + c.reason + "\n\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("(Messagebox could not be displayed)\n"), std::string::npos);
    }
}

TEST(PanicReport, StopSignalCaughtBeforeTheReportEndsTheProcessAfterIt) {
    // A stop signal caught while the report is being written only raised the
    // loop's flag, which nothing reads any more: once the report is out, it
    // ends the process instead of the report waiting for its box.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const auto result = panic_in_child([&] {
            const orvane::StopSignalCatcher catcher; // as the running loop holds it
            ::raise(signal);
            ORVANE_PANIC("broken after a stop");
        });
        EXPECT_EQ(result.signal, signal) << result.out << result.err;
        EXPECT_NE(result.out.find(": \nbroken after a stop\n\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("(Messagebox could not be displayed)"), std::string::npos);
    }
}

TEST(PanicReport, DefaultReportBeforeInstallationAborts) {
    const auto result = test_support::run_in_child([] { ORVANE_PANIC("broken {}", 7); });
    EXPECT_EQ(result.signal, SIGABRT);
    EXPECT_NE(result.err.find("broken 7"), std::string::npos) << result.err;
}
