// The X error trap that the OpenGL renderer holds while it creates its window,
// on SDL's X11 driver in a child process (SDL's video part is started there).

#include "renderer/opengl/x11_error_trap.hpp"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

#include "child_process.hpp"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {

int first_handler(Display*, XErrorEvent*) {
    return 0;
}
int later_handler(Display*, XErrorEvent*) {
    return 0;
}

// Xlib can only swap handlers: swaps to see the installed one, then puts it back.
XErrorHandler installed_handler() {
    const XErrorHandler installed = XSetErrorHandler(nullptr);
    XSetErrorHandler(installed);
    return installed;
}

TEST(X11ErrorTrap, GivesThePreviousHandlerBackOnlyWhileItsOwnIsInstalled) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X display";
    const auto result = test_support::run_in_child(
        [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                std::printf("x11 driver failed: %s\n", SDL_GetError());
                return;
            }
            XSetErrorHandler(&first_handler);
            {
                const orvane::X11ErrorTrap trap;
                std::printf("alone: own installed %d\n", installed_handler() != &first_handler);
            }
            std::printf("alone: previous back %d\n", installed_handler() == &first_handler);
            {
                // Another handler set while the trap lives, and not taken down
                // before it: the trap's release must not take it away.
                const orvane::X11ErrorTrap trap;
                XSetErrorHandler(&later_handler);
            }
            std::printf("covered: later one stays %d\n", installed_handler() == &later_handler);
            std::fflush(stdout);
            std::_Exit(0);
        },
        {});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "alone: own installed 1\n"
                          "alone: previous back 1\n"
                          "covered: later one stays 1\n");
}

} // namespace
