/*
 * Tests DefaultLogger's fixed line layout from format_line, its target filter that admits only the
 * roots given to the constructor, and banner_line's centring. The last test installs the logger
 * through log::set_logger in a child process and compares the child's standard output. That test
 * exercises the front-end macros, the global max level and log_banner together, so a change to any
 * of them shows up in one expected string.
 */
#include <orvane/default_logger.hpp>

#include <gtest/gtest.h>

#include "child_process.hpp"

using orvane::DefaultLogger;
using orvane::log::Level;

namespace {

// Every test that needs the filter goes through this helper, so they all agree on the two accepted
// roots.
DefaultLogger engine_and_game() { return DefaultLogger({"orvane", "zandrel"}); }

} // namespace

TEST(DefaultLogger, LineLayoutPadsTheLevelToFive) {
    struct Case {
        Level level;
        const char* line;
    };
    // Level names are padded to five characters, so WARN and INFO get a trailing space and the
    // target always starts at the same column; one space and the message follow the closing
    // bracket, then a newline.
    const Case cases[] = {
        {Level::Error, "[ ERROR orvane::gameloop ] Gameloop constructed\n"},
        {Level::Warn, "[ WARN  orvane::gameloop ] Gameloop constructed\n"},
        {Level::Info, "[ INFO  orvane::gameloop ] Gameloop constructed\n"},
        {Level::Debug, "[ DEBUG orvane::gameloop ] Gameloop constructed\n"},
        {Level::Trace, "[ TRACE orvane::gameloop ] Gameloop constructed\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultLogger::format_line(c.level, "orvane::gameloop", "Gameloop constructed"),
                  c.line);
}

TEST(DefaultLogger, AcceptsOnlyTheEngineAndGameRoots) {
    const DefaultLogger logger = engine_and_game();
    struct Case {
        const char* target;
        bool accepted;
    };
    // A target is admitted when it equals a root or continues it with "::". A longer first
    // component, an empty target, another root or a leading "::" is refused.
    const Case cases[] = {
        {"orvane", true},
        {"orvane::scene", true},
        {"orvane::renderer::opengl", true},
        {"zandrel::scenetypes::gamescene", true},
        {"orvanex::scene", false}, // a longer first component
        {"orvanes", false},
        {"", false},
        {"sdl2::video", false},
        {"::orvane", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logger.enabled(Level::Info, c.target), c.accepted) << c.target;
}

TEST(DefaultLogger, BannerLinesAreCentredByCharacters) {
    struct Case {
        const char* text;
        const char* line;
    };
    // Banners are forty characters wide. "START GAMELOOP" has fourteen, plus a space on each side
    // leaves 24 dashes, split 12 and 12. "NEW SCENE" has nine, leaving 29, so the odd dash goes to
    // the right (14 and 15). Texts of 38 characters or more get only the two spaces and no dashes.
    const Case cases[] = {
        {"START GAMELOOP", "------------ START GAMELOOP ------------"},
        {"NEW SCENE", "-------------- NEW SCENE ---------------"},
        {"END GAMELOOP", "------------- END GAMELOOP -------------"},
        // Multi-byte characters count one each.
        {"\xC3\xA9t\xC3\xA9", "----------------- \xC3\xA9t\xC3\xA9 ------------------"},
        {"12345678901234567890123456789012345678", " 12345678901234567890123456789012345678 "},
        {"1234567890123456789012345678901234567890",
         " 1234567890123456789012345678901234567890 "},
    };
    for (const Case& c : cases) EXPECT_EQ(orvane::banner_line(c.text), c.line) << c.text;
}

// The front end and the installed logger, end to end: installation is once
// per process, so each case runs in a child.
TEST(DefaultLogger, WritesAdmittedRecordsThroughTheFrontEnd) {
    // A logger installed by another suite of this process (a run without
    // ctest's one process per test) is inherited by the child.
    if (orvane::log::logger() != nullptr) GTEST_SKIP() << "a logger is installed already";
    // Expected output: the Info record logged before set_max_level is absent; Trace is above the
    // Debug limit; "other::module" fails the target filter. The banner appears as three Info lines
    // under "orvane::gameloop": empty, centred, empty.
    const auto result = test_support::run_in_child([] {
        ASSERT_TRUE(orvane::log::set_logger(std::make_unique<DefaultLogger>(engine_and_game())));
        ORVANE_INFO("orvane::gameloop", "before the level is set");
        orvane::log::set_max_level(Level::Debug);
        ORVANE_TRACE("orvane::gameloop", "never written");
        ORVANE_DEBUG("zandrel::objects", "tick {}", 42);
        ORVANE_WARN("other::module", "dropped");
        orvane::log_banner("NEW SCENE");
        // A second logger is refused and the first stays.
        EXPECT_FALSE(orvane::log::set_logger(std::make_unique<DefaultLogger>(engine_and_game())));
    });
    // The child's standard error is printed with the failure when its exit code is not zero.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "[ DEBUG zandrel::objects ] tick 42\n"
                          "[ INFO  orvane::gameloop ] \n"
                          "[ INFO  orvane::gameloop ] -------------- NEW SCENE ---------------\n"
                          "[ INFO  orvane::gameloop ] \n");
}
