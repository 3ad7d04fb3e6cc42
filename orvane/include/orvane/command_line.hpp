#pragma once
// The engine's command line: the option table, a small parser, the usage text
// and how the options change the configuration. Everything here is a pure
// function of its arguments; showing help and ending the process is the
// caller's business.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

struct GameInfo;

// The options as given. Each may be given at most once.
struct CommandLine {
    bool help = false;
    bool fullscreen = false;
    bool window = false;
    // Present when "interpolate" is given, holding its value as written.
    std::optional<std::string> interpolate;
    bool no_interpolate = false;
    bool kiosk = false;
};

// A parse failure, e.g. "Unrecognized option: 'x'".
struct CommandLineError {
    std::string text;
};

// Parses the arguments after the program's name. Long options are written
// "--name" (a value as "--name=value" or as the next argument), one-letter
// forms "-f" (several may be grouped, "-fw"). Arguments that are not options
// are ignored; a lone "--" makes every later argument a free one.
std::variant<CommandLine, CommandLineError>
parse_command_line(std::span<const std::string_view> args);

// The usage text under a brief: the brief, an empty line, "Options:" and one
// entry per option; ends with a newline.
std::string command_line_usage(std::string_view brief);

// Reads a decimal floating-point number: an optional sign, then digits with an
// optional fraction and exponent, or "inf"/"infinity"/"nan" in any case.
// Anything else, the empty text included, is absent.
std::optional<double> read_decimal_number(std::string_view text);

// The frame-rate limit the options give: absent (no limit) for a value equal
// to 0, the value itself for any other number, and 120 when interpolate is
// absent or its value does not read as a number.
std::optional<double> fps_limit_from(const CommandLine& options);

// Changes the configuration as the options ask: window beats fullscreen,
// no-interpolate beats interpolate, kiosk only turns kiosk mode on, and the
// frame-rate limit is always replaced.
void apply_command_line(const CommandLine& options, GameInfo& info);

// The whole command-line step of start-up: parses the arguments after the
// program's name and applies them to `info`. Returns the text to show when
// the process must end instead (help asked for, or a parse error followed by
// the usage text); `info` is then unchanged.
std::optional<std::string> read_command_line(std::span<const std::string_view> args,
                                             GameInfo& info);

} // namespace orvane
