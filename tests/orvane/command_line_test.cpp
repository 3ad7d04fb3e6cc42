/*
 * Tests the engine's command-line reader and usage text against one fixed game configuration. The
 * table tests pass argument lists to read_command_line with a copy of the defaults.
 * CommandLineSettings cases expect no text back and check the fullscreen, interpolate, kiosk and
 * fps_limit fields. CommandLineShown cases expect help or error text and an untouched
 * configuration. Further tests check the layout of the usage text and which forms
 * read_decimal_number accepts.
 */
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/command_line.hpp"
#include "orvane/game_info.hpp"

namespace {

using orvane::GameInfo;

// The game's configuration as the engine receives it.
GameInfo game_defaults(bool fullscreen = false) {
    // Only the fields the tests look at are set here; logic_rate keeps whatever value GameInfo
    // gives it.
    GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    info.fps_limit = 33.0; // never takes effect: the command line replaces it
    info.fullscreen = fullscreen;
    return info;
}

// The exact help output, including the trailing space after --no-interpolate and the final
// newline; CommandLineUsage compares its Options part with the usage printed after an error.
const std::string kHelpText = R"(Commandline Parameters Help

Options:
        --help          Show this help
    -f, --fullscreen    Run in fullscreen mode
    -w, --window        Run in windowed mode
        --interpolate FPS_LIMIT
                        Unlock display framerate from logic and enable frame
                        interpolation for alternate refresh rates or Variable
                        Refresh Rate displays. Upper framerate limit is
                        determined by FPS_LIMIT (default 120, use 0 to
                        disable). Do *not* use with a fixed refresh rate equal
                        to game's logic rate!
        --no-interpolate 
                        Force disable frame interpolation and lock display
                        rate to logic rate. Use with a fixed refresh rate
                        equal to game's refresh rate.
        --kiosk         Enable kiosk mode, which forces fullscreen and
                        disables closing the window. Note that the user may
                        still be able to close the program depending on your
                        operating environment's global shortcuts.
)";

// Builds the expected text for a parse error: the message, a newline, then the usage under the
// brief that mentions the defaults.
std::string parse_error_text(std::string_view error) {
    return std::string(error) + "\n" +
           orvane::command_line_usage(
               "Command parsing failed. Run without options to use defaults.");
}

// One expected outcome: game_fullscreen seeds the configuration and the rest are the values read
// back, with fps_limit nullopt meaning no limit and NaN compared by isnan.
struct SettingsCase {
    std::vector<std::string_view> args;
    bool game_fullscreen;
    bool fullscreen;
    bool interpolate;
    bool kiosk;
    std::optional<double> fps_limit;
};

// Joins the arguments with single spaces inside brackets, so {"-f", "-w"} becomes "[-f -w]"; the
// size check skips the space before the first argument.
std::string joined(const std::vector<std::string_view>& args) {
    std::string text = "[";
    for (std::string_view arg : args)
        text += (text.size() > 1 ? " " : "") + std::string(arg);
    return text + "]";
}

// Lets gtest name a failing case by its arguments instead of a byte dump.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << joined(c.args);
}

class CommandLineSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(CommandLineSettings, ChangesTheWorkingCopy) {
    const SettingsCase& c = GetParam();
    GameInfo info = game_defaults(c.game_fullscreen);
    const std::optional<std::string> shown = orvane::read_command_line(c.args, info);
    // A returned string means the reader stopped to show text; streaming *shown puts that text in
    // the failure message.
    ASSERT_FALSE(shown.has_value()) << *shown;
    EXPECT_EQ(info.fullscreen, c.fullscreen);
    EXPECT_EQ(info.interpolate, c.interpolate);
    EXPECT_EQ(info.kiosk, c.kiosk);
    ASSERT_EQ(info.fps_limit.has_value(), c.fps_limit.has_value());
    if (c.fps_limit) {
        // NaN never equals itself, so a NaN expectation is checked with isnan.
        if (std::isnan(*c.fps_limit))
            EXPECT_TRUE(std::isnan(*info.fps_limit));
        else
            EXPECT_EQ(*info.fps_limit, *c.fps_limit);
    }
    // Nothing else of the configuration changes.
    EXPECT_EQ(info.package_name, "zandrel");
    // game_defaults never sets logic_rate, and the reader must leave it at 60.
    EXPECT_EQ(info.logic_rate, 60.0);
}

// kInf is compared with ==, which matches an infinity of the same sign, while kNan depends on the
// isnan branch above.
const double kNan = std::nan("");
const double kInf = INFINITY;

// Each case lists the arguments, the game's fullscreen setting, then the expected fullscreen,
// interpolate, kiosk and fps_limit. The 33.0 limit from game_defaults never survives: every case,
// even with no arguments, expects 120, no limit or the parsed value.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSettings,
    testing::Values(
        // No arguments: the game's values hold and the limit is 120.
        SettingsCase{{}, false, false, false, false, 120.0},
        SettingsCase{{}, true, true, false, false, 120.0},
        // interpolate: 0 means no limit, a number is the limit, anything else 120.
        SettingsCase{{"--interpolate", "0"}, false, false, true, false, std::nullopt},
        SettingsCase{{"--interpolate=0"}, false, false, true, false, std::nullopt},
        SettingsCase{{"--interpolate", "-0"}, false, false, true, false, std::nullopt},
        SettingsCase{{"--interpolate", "60"}, false, false, true, false, 60.0},
        SettingsCase{{"--interpolate=6.5e1"}, false, false, true, false, 65.0},
        SettingsCase{{"--interpolate", "abc"}, false, false, true, false, 120.0},
        SettingsCase{{"--interpolate="}, false, false, true, false, 120.0},
        SettingsCase{{"--interpolate", ""}, false, false, true, false, 120.0},
        SettingsCase{{"--interpolate", "-5"}, false, false, true, false, -5.0},
        SettingsCase{{"--interpolate", "inf"}, false, false, true, false, kInf},
        SettingsCase{{"--interpolate", "NaN"}, false, false, true, false, kNan},
        // no-interpolate wins, in either order; the limit is still set.
        SettingsCase{
            {"--interpolate", "144", "--no-interpolate"}, false, false, false, false, 144.0},
        SettingsCase{{"--no-interpolate", "--interpolate=144"}, false, false, false, false, 144.0},
        // window wins over fullscreen, in either order and form.
        SettingsCase{{"--window", "--fullscreen"}, false, false, false, false, 120.0},
        SettingsCase{{"--fullscreen", "--window"}, true, false, false, false, 120.0},
        SettingsCase{{"-w", "-f"}, true, false, false, false, 120.0},
        SettingsCase{{"-f", "-w"}, false, false, false, false, 120.0},
        SettingsCase{{"--fullscreen", "-w"}, true, false, false, false, 120.0},
        SettingsCase{{"-fw"}, true, false, false, false, 120.0},
        SettingsCase{{"-f"}, false, true, false, false, 120.0},
        SettingsCase{{"--fullscreen"}, false, true, false, false, 120.0},
        SettingsCase{{"--window"}, true, false, false, false, 120.0},
        // kiosk turns kiosk mode on and leaves fullscreen alone.
        SettingsCase{{"--kiosk"}, false, false, false, true, 120.0},
        // Free arguments are ignored anywhere; "--" ends the options.
        SettingsCase{{"level3", "-", "--kiosk", "extra"}, false, false, false, true, 120.0},
        SettingsCase{{"--", "--bogus", "-x"}, false, false, false, false, 120.0}));

// Arguments that make the reader return text, and that text exactly.
struct ShownCase {
    std::vector<std::string_view> args;
    std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* out) {
    *out << joined(c.args);
}

class CommandLineShown : public testing::TestWithParam<ShownCase> {};

TEST_P(CommandLineShown, EndsWithTextAndLeavesConfigurationAlone) {
    const ShownCase& c = GetParam();
    GameInfo info = game_defaults();
    const std::optional<std::string> shown = orvane::read_command_line(c.args, info);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, c.shown);
    EXPECT_FALSE(info.kiosk);
    EXPECT_FALSE(info.fullscreen);
    EXPECT_EQ(info.fps_limit, 33.0);
}

// Errors name the option without its dashes, so '-x' gives 'x' and '--bogus=1' gives 'bogus', with
// the part after '=' dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineShown,
    testing::Values(
        ShownCase{{"--help"}, kHelpText},
        // Help with other valid options shows only the help.
        ShownCase{{"--kiosk", "--help", "-f", "--interpolate", "30"}, kHelpText},
        // A parse error wins over help.
        ShownCase{{"--help", "-x"}, parse_error_text("Unrecognized option: 'x'")},
        ShownCase{{"-x"}, parse_error_text("Unrecognized option: 'x'")},
        ShownCase{{"-fx"}, parse_error_text("Unrecognized option: 'x'")},
        ShownCase{{"-\xc3\xa9"}, parse_error_text("Unrecognized option: '\xc3\xa9'")},
        // Bytes that are not UTF-8 show as U+FFFD, one per ill-formed sequence;
        // a lead byte without its continuation is one letter of its own.
        ShownCase{{"-\xff"}, parse_error_text("Unrecognized option: '\xEF\xBF\xBD'")},
        ShownCase{{"-f\xc3x"}, parse_error_text("Unrecognized option: '\xEF\xBF\xBD'")},
        ShownCase{{"--\xff\xfe"},
                  parse_error_text("Unrecognized option: '\xEF\xBF\xBD\xEF\xBF\xBD'")},
        ShownCase{{"--caf\xc3\xa9\xe2\x82=1"},
                  parse_error_text("Unrecognized option: 'caf\xc3\xa9\xEF\xBF\xBD'")},
        ShownCase{{"--bogus=1"}, parse_error_text("Unrecognized option: 'bogus'")},
        ShownCase{{"--f"}, parse_error_text("Unrecognized option: 'f'")},
        ShownCase{{"--interpolate"}, parse_error_text("Argument to option 'interpolate' missing")},
        ShownCase{{"-f", "--interpolate"},
                  parse_error_text("Argument to option 'interpolate' missing")},
        ShownCase{{"--kiosk", "--kiosk"}, parse_error_text("Option 'kiosk' given more than once")},
        // The repeat always names the long name.
        ShownCase{{"-f", "--fullscreen"},
                  parse_error_text("Option 'fullscreen' given more than once")},
        ShownCase{{"-ww"}, parse_error_text("Option 'window' given more than once")},
        ShownCase{{"--interpolate=1", "--interpolate", "2"},
                  parse_error_text("Option 'interpolate' given more than once")},
        ShownCase{{"--kiosk=yes"}, parse_error_text("Option 'kiosk' does not take an argument")},
        ShownCase{{"--help="}, parse_error_text("Option 'help' does not take an argument")}));

// Checks the start of the error text, then checks that the rest equals the help text after its
// "Options:\n" line; 9 is the length of that line.
TEST(CommandLineUsage, ParseErrorTextStartsWithErrorThenBrief) {
    GameInfo info = game_defaults();
    const std::vector<std::string_view> args{"--interpolate"};
    const std::string shown = orvane::read_command_line(args, info).value();
    const std::string expected_start =
        "Argument to option 'interpolate' missing\n"
        "Command parsing failed. Run without options to use defaults.\n\nOptions:\n";
    EXPECT_EQ(shown.substr(0, expected_start.size()), expected_start);
    // The option entries are the same under any brief.
    EXPECT_EQ(shown.substr(expected_start.size()),
              kHelpText.substr(kHelpText.find("Options:\n") + 9));
}

// Every line of the usage text, the brief included, must be at most 78 characters, a 24-column
// option column plus 54 for the description; text without a final newline fails.
TEST(CommandLineUsage, DescriptionsStayWithinTheirColumn) {
    const std::string usage = orvane::command_line_usage("b");
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "text ends with a newline";
        EXPECT_LE(end - start, 24u + 54u) << usage.substr(start, end - start);
        start = end + 1;
    }
}

struct NumberCase {
    std::string_view text;
    std::optional<double> value;
};

// Accepted forms are an optional sign, digits with an optional point and exponent, and the inf and
// Infinity spellings. Spaces, hex, trailing text or a bare point give nullopt. Overflow gives
// infinity and underflow gives zero rather than a failure.
TEST(ReadDecimalNumber, AcceptsDecimalFloatingPointOnly) {
    const std::vector<NumberCase> cases{
        {"60", 60.0},
        {"+60", 60.0},
        {"-2.5", -2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1E3", 1000.0},
        {"1e+3", 1000.0},
        {"25e-1", 2.5},
        {"007", 7.0},
        {"1e999", kInf},
        {"-1e999", -kInf},
        {"1e-999", 0.0},
        {"0.0001e-400", 0.0},
        {"inf", kInf},
        {"-Infinity", -kInf},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"--5", std::nullopt},
        {"+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"120fps", std::nullopt},
    };
    // All cases share one test, so SCOPED_TRACE puts the text being read into any failure message.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(orvane::read_decimal_number(c.text), c.value);
    }
    // NaN results are checked outside the table because a NaN never compares equal.
    EXPECT_TRUE(std::isnan(orvane::read_decimal_number("NaN").value()));
    EXPECT_TRUE(std::isnan(orvane::read_decimal_number("nan").value()));
}

} // namespace
