#include "x11_error_trap.hpp"

#include <string_view>

#include <SDL.h>
#include <SDL_syswm.h>
#include <fmt/format.h>

namespace orvane {

struct X11ErrorTrap::Record {
    XErrorHandler previous = nullptr;
    std::string first;
};

namespace {

// The living trap's record. Xlib's handler takes no user data, so it finds
// the record here; set and cleared by the trap alone.
X11ErrorTrap::Record* active_record = nullptr;

// Keeps the first error's text and lets Xlib go on. Only local look-ups here:
// an error handler must not send requests.
int catch_x11_error(Display* display, XErrorEvent* event) {
    if (!active_record || !active_record->first.empty()) return 0;
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::string request = fmt::format("request {}.{}", event->request_code, event->minor_code);
    if (event->request_code < 128) {
        // A core request: the error database knows its name.
        char name[128] = {};
        const std::string code = std::to_string(event->request_code);
        XGetErrorDatabaseText(display, "XRequest", code.c_str(), "", name, sizeof name);
        if (name[0] != '\0') request = name;
    }
    active_record->first = fmt::format("X error {} in {}", text, request);
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11" || active_record) return;
    record_ = std::make_unique<Record>();
    active_record = record_.get();
    record_->previous = XSetErrorHandler(&catch_x11_error);
}

X11ErrorTrap::~X11ErrorTrap() {
    if (!record_) return;
    // The previous handler comes back only while ours is the installed one: a
    // handler set after ours stays. Xlib can only swap handlers, so this looks
    // by swapping, and swaps back when the one out was not ours.
    const XErrorHandler installed = XSetErrorHandler(record_->previous);
    if (installed != &catch_x11_error) XSetErrorHandler(installed);
    active_record = nullptr;
}

std::optional<std::string> X11ErrorTrap::first_error(SDL_Window* window) const {
    if (!record_) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
    if (record_->first.empty()) return std::nullopt;
    return record_->first;
}

} // namespace orvane
