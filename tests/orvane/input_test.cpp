/*
 * Tests Input: how source names are case-folded, how each update_actions turns the held state of
 * bound sources into per-action held, pressed and frame counts, and how gamepad buttons and axes
 * map to source names.
 */
#include <orvane/input.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvane::Input;

TEST(Input, SourceNamesAreLowerCased) {
    EXPECT_EQ(orvane::lowercase_source("Return"), "return");
    EXPECT_EQ(orvane::lowercase_source("Keypad Enter"), "keypad enter");
    // The byte strings test letters beyond ASCII; both the input and its expected lower-case form
    // are written as raw UTF-8 bytes.
    EXPECT_EQ(orvane::lowercase_source("\xC3\x84\xCE\xA3\xD0\x96"), "\xC3\xA4\xCF\x83\xD0\xB6");
    // Beyond the first alphabets: capital sharp s, Greek with tonos, fullwidth A.
    EXPECT_EQ(orvane::lowercase_source("\xE1\xBA\x9E\xCE\x86\xEF\xBC\xA1"),
              "\xC3\x9F\xCE\xAC\xEF\xBD\x81");

    Input input;
    input.add_binding("accept", "Return");
    // The binding and the held source are both case-folded, so "RETURN" matches "Return"; the
    // action reflects this only after update_actions.
    input.set_source_held("RETURN", true);
    input.update_actions();
    EXPECT_TRUE(input.action_held("accept"));
    EXPECT_TRUE(input.source_held("return"));
}

TEST(Input, NothingIsHeldBeforeTheFirstTick) {
    Input input;
    input.add_binding("up", "Up");
    input.add_binding("accept", "Return");
    // An action that was never bound reads the same as a bound one before any update: not held,
    // not pressed, zero frames.
    for (const char* action : {"up", "accept", "never bound"}) {
        EXPECT_FALSE(input.action_held(action));
        EXPECT_FALSE(input.action_pressed(action));
        EXPECT_EQ(input.action_state(action).frames_in_state, 0u);
    }
}

// A script of ticks: which sources change before each update, and what the
// action "up" reads afterwards.
TEST(Input, ActionStatesFollowTheirSourcesTickByTick) {
    // The changes are applied before an update; held, pressed and frames are the expected readings
    // after it.
    struct Step {
        std::vector<std::pair<const char*, bool>> changes;
        bool held;
        bool pressed;
        std::uint64_t frames;
    };
    struct Case {
        const char* name;
        std::vector<const char*> sources;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"held over two ticks",
         {"up"},
         {{{{"up", true}}, true, true, 1}, {{}, true, false, 2}, {{{"up", false}}, false, false, 1}}},
        {"another source keeps the action held",
         {"up", "gamepad up", "gamepad lstick up"},
         {{{{"gamepad up", true}}, true, true, 1},
          {{{"up", true}}, true, false, 2},
          {{{"gamepad up", false}}, true, false, 3},
          {{{"up", false}, {"gamepad lstick up", true}}, true, false, 4},
          {{{"gamepad lstick up", false}}, false, false, 1}}},
        {"a source bound twice releases at once",
         {"up", "up"},
         {{{{"up", true}}, true, true, 1}, {{{"up", false}}, false, false, 1}}},
        {"press and release between ticks is never seen",
         {"up"},
         {{{{"up", true}, {"up", false}}, false, false, 1}, {{}, false, false, 2}}},
    };
    for (const Case& c : cases) {
        Input input;
        for (const char* source : c.sources) input.add_binding("up", source);
        // Used only to label failure messages.
        int tick = 0;
        for (const Step& step : c.steps) {
            for (const auto& [source, held] : step.changes) input.set_source_held(source, held);
            input.update_actions();
            EXPECT_EQ(input.action_held("up"), step.held) << c.name << " tick " << tick;
            EXPECT_EQ(input.action_pressed("up"), step.pressed) << c.name << " tick " << tick;
            EXPECT_EQ(input.action_state("up").frames_in_state, step.frames)
                << c.name << " tick " << tick;
            ++tick;
        }
    }
}

TEST(Input, GamepadTables) {
    Input input;
    input.add_binding("accept", "gamepad a");
    input.add_binding("right", "gamepad right");
    // Button 0 feeds "gamepad a" and 14 feeds "gamepad right", as the held actions below show.
    input.set_gamepad_button(0, true);
    input.set_gamepad_button(14, true);
    input.set_gamepad_button(21, true); // newer SDL buttons have no name: nothing changes
    input.update_actions();
    EXPECT_TRUE(input.action_held("accept"));
    EXPECT_TRUE(input.action_held("right"));
    input.set_gamepad_button(0, false);
    input.update_actions();
    EXPECT_FALSE(input.action_held("accept"));

    EXPECT_EQ(input.negative_axis_source(1), "gamepad lstick up");
    EXPECT_EQ(input.positive_axis_source(1), "gamepad lstick down");
    EXPECT_EQ(input.positive_axis_source(5), "gamepad rtrigger");
    // Some axes have only one direction or none, and for those an empty source name comes back.
    EXPECT_EQ(input.negative_axis_source(4), "");
    EXPECT_EQ(input.positive_axis_source(6), "");

    // set_axis case-folds the name, so the value is stored under the lower-case key.
    input.set_axis("Gamepad LStick Up", 0.75);
    EXPECT_DOUBLE_EQ(input.axis_values().at("gamepad lstick up"), 0.75);
}

TEST(Input, RebindingAfterUpdatesKeepsTheState) {
    Input input;
    input.add_binding("up", "up");
    input.set_source_held("up", true);
    input.update_actions();
    // Adding a source after updates keeps the current state: still held, still 1 frame, until the
    // next update re-reads all sources.
    input.add_binding("up", "w");
    EXPECT_TRUE(input.action_held("up"));
    EXPECT_EQ(input.action_state("up").frames_in_state, 1u);
}
