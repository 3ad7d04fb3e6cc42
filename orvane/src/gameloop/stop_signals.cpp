#include "orvane/stop_signals.hpp"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <iterator>
#include <utility>

namespace orvane {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

// The last stop signal caught, or 0. Written by the signal handler, read by
// the loop and the fatal-error report; a signal can land on any thread, so
// this must be an atomic that takes no lock.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_stop_signal(int signal) {
    g_stop_signal.store(signal, std::memory_order_relaxed);
}

bool handler_is(int signal, void (*handler)(int)) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) != 0) return false;
    return current.sa_handler == handler;
}

bool set_handler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // interrupted system calls go on; the loop reads the flag
    return ::sigaction(signal, &action, nullptr) == 0;
}

} // namespace

StopSignalCatcher::StopSignalCatcher() {
    g_stop_signal.store(0, std::memory_order_relaxed);
    for (unsigned i = 0; i < std::size(kStopSignals); ++i)
        if (handler_is(kStopSignals[i], SIG_DFL) && set_handler(kStopSignals[i], &on_stop_signal))
            caught_ |= 1u << i;
}

StopSignalCatcher::~StopSignalCatcher() {
    release();
}

StopSignalCatcher::StopSignalCatcher(StopSignalCatcher&& other) noexcept
    : caught_(std::exchange(other.caught_, 0)) {}

StopSignalCatcher& StopSignalCatcher::operator=(StopSignalCatcher&& other) noexcept {
    if (this != &other) {
        release();
        caught_ = std::exchange(other.caught_, 0);
    }
    return *this;
}

void StopSignalCatcher::release() {
    for (unsigned i = 0; i < std::size(kStopSignals); ++i) {
        // A handler someone installed after ours stays.
        if ((caught_ & (1u << i)) != 0 && handler_is(kStopSignals[i], &on_stop_signal))
            set_handler(kStopSignals[i], SIG_DFL);
    }
    caught_ = 0;
}

bool stop_signal_received() {
    return g_stop_signal.load(std::memory_order_relaxed) != 0;
}

void let_stop_signals_end_the_process() {
    bool given_back[std::size(kStopSignals)] = {};
    for (unsigned i = 0; i < std::size(kStopSignals); ++i)
        given_back[i] =
            handler_is(kStopSignals[i], &on_stop_signal) && set_handler(kStopSignals[i], SIG_DFL);
    // One caught before that (while the report was being written, say) ends
    // the process now, as it would have had it come a moment later.
    const int caught = g_stop_signal.load(std::memory_order_relaxed);
    for (unsigned i = 0; i < std::size(kStopSignals); ++i)
        if (given_back[i] && kStopSignals[i] == caught) ::raise(caught);
}

} // namespace orvane
