#pragma once
// Catches the X errors raised while it lives, when SDL runs on its X11 video
// driver. Xlib's default handler prints an X error and ends the process on
// the spot, which would skip the start-up error and its box: a GL driver that
// cannot be loaded, for one, fails that way inside SDL's window creation. With
// the trap in place the renderer reports such a failure as its own error.
//
// One trap lives at a time, on the thread that creates the window; a second
// one made meanwhile catches nothing. SDL's own handlers (around its context
// creation) stack above it and restore it. Released, it gives the handler
// before it back, unless another one was set after its own: that one stays.

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace orvane {

class X11ErrorTrap {
public:
    X11ErrorTrap();
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // The first X error caught so far, e.g. "X error BadValue (integer
    // parameter out of range for operation) in request 150.3", if any.
    // Given a window, waits first for the answers to every request sent to its
    // display until now, so that their errors have arrived.
    std::optional<std::string> first_error(SDL_Window* window = nullptr) const;

    struct Record;

private:
    std::unique_ptr<Record> record_; // null when not installed
};

} // namespace orvane
