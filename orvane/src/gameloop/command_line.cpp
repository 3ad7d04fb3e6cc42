/*
 * Parses command-line options against a fixed table, builds the help text and applies the result
 * to GameInfo. read_command_line calls parse_command_line, which checks each argument against
 * kOptions and records it through mark_given; the first error stops the parse. On an error or on
 * help, it returns text built by command_line_usage; otherwise apply_command_line copies the flags
 * into GameInfo, with fps_limit_from reading the interpolation value through read_decimal_number.
 */
#include "orvane/command_line.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include <orvane_core/utf8.hpp>

#include "orvane/game_info.hpp"

namespace orvane {
namespace {

enum class OptionKey { Help, Fullscreen, Window, Interpolate, NoInterpolate, Kiosk };

struct OptionSpec {
    OptionKey key;
    std::string_view long_name;
    char letter;           // 0: no one-letter form
    std::string_view hint; // empty: takes no value
    std::string_view description;
};

// Declared and listed in this order. Only flags have a one-letter form.
constexpr std::array<OptionSpec, 6> kOptions{{
    {OptionKey::Help, "help", 0, "", "Show this help"},
    {OptionKey::Fullscreen, "fullscreen", 'f', "", "Run in fullscreen mode"},
    {OptionKey::Window, "window", 'w', "", "Run in windowed mode"},
    {OptionKey::Interpolate, "interpolate", 0, "FPS_LIMIT",
     "Unlock display framerate from logic and enable frame interpolation for alternate "
     "refresh rates or Variable Refresh Rate displays. Upper framerate limit is determined "
     "by FPS_LIMIT (default 120, use 0 to disable). Do *not* use with a fixed refresh rate "
     "equal to game's logic rate!"},
    {OptionKey::NoInterpolate, "no-interpolate", 0, "",
     "Force disable frame interpolation and lock display rate to logic rate. Use with a "
     "fixed refresh rate equal to game's refresh rate."},
    {OptionKey::Kiosk, "kiosk", 0, "",
     "Enable kiosk mode, which forces fullscreen and disables closing the window. Note that "
     "the user may still be able to close the program depending on your operating "
     "environment's global shortcuts."},
}};

// Help descriptions start at this column, and later lines of a description are indented to it.
constexpr std::size_t kDescriptionColumn = 24;
// The widest a description line may get, counted from the description column.
constexpr std::size_t kDescriptionWidth = 54;
// The frame rate limit used when no valid FPS_LIMIT is given.
constexpr double kDefaultFpsLimit = 120.0;

const OptionSpec* find_long(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (spec.long_name == name) return &spec;
    return nullptr;
}

// Only a one-byte letter can match, so a multi-byte UTF-8 character is never a known flag.
const OptionSpec* find_letter(std::string_view letter) {
    for (const OptionSpec& spec : kOptions)
        if (spec.letter != 0 && letter.size() == 1 && spec.letter == letter[0]) return &spec;
    return nullptr;
}

// An option name as the user typed it, for an error text. The text goes to
// standard output and into a message box, both UTF-8: bytes that are not
// valid UTF-8 show as U+FFFD.
CommandLineError unrecognized(std::string_view name) {
    std::string shown;
    utf8::append_lossy(shown, name);
    return CommandLineError{fmt::format("Unrecognized option: '{}'", shown)};
}

// Marks an option given; a second time is an error naming its long name.
std::optional<CommandLineError> mark_given(const OptionSpec& spec, CommandLine& options,
                                           std::optional<std::string> value) {
    // Builds the error text for an option given twice.
    auto twice = [&] {
        return CommandLineError{fmt::format("Option '{}' given more than once", spec.long_name)};
    };
    auto set_flag = [&](bool& flag) -> std::optional<CommandLineError> {
        if (flag) return twice();
        flag = true;
        return std::nullopt;
    };
    switch (spec.key) {
    case OptionKey::Help: return set_flag(options.help);
    case OptionKey::Fullscreen: return set_flag(options.fullscreen);
    case OptionKey::Window: return set_flag(options.window);
    case OptionKey::NoInterpolate: return set_flag(options.no_interpolate);
    case OptionKey::Kiosk: return set_flag(options.kiosk);
    // Interpolate stores its value instead of a flag; a second occurrence is an error even when
    // the value is the same.
    case OptionKey::Interpolate:
        if (options.interpolate) return twice();
        options.interpolate = std::move(value);
        return std::nullopt;
    }
    return std::nullopt;
}

// Matches the six whitespace characters of the C locale.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Greedy wrapping: words are joined by one blank while the line stays within
// `width`; a word that does not fit starts the next line.
void append_wrapped(std::string& out, std::string_view text, std::size_t width,
                    std::string_view line_break) {
    // For example, with width 10 and "aa bbb cccc dd": "aa bbb" is 6 long, and adding " cccc"
    // would reach 11, so "cccc" starts a new line, followed by " dd". A word is never split, so a
    // word longer than the width runs past it.
    std::size_t line_length = 0;
    bool first_word = true;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i]))
            ++i;
        // Only whitespace was left after the last word.
        if (start == i) break;
        const std::string_view word = text.substr(start, i - start);
        if (first_word) {
            first_word = false;
        } else if (line_length + 1 + word.size() <= width) {
            out += ' ';
            ++line_length;
        } else {
            out += line_break;
            line_length = 0;
        }
        out += word;
        line_length += word.size();
    }
}

// Folds ASCII upper case only; lower must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Walks the arguments left to right and returns the first error it meets, or the collected
// options.
std::variant<CommandLine, CommandLineError>
parse_command_line(std::span<const std::string_view> args) {
    CommandLine options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Everything after "--" is a free argument, and free arguments are ignored.
        if (arg == "--") break;
        if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            // For "--interpolate=90", name is "interpolate" and the value is "90"; without "=",
            // the whole body is the name.
            const std::string_view name = body.substr(0, equals);
            const OptionSpec* spec = find_long(name);
            if (!spec) return unrecognized(name);
            std::optional<std::string> value;
            if (!spec->hint.empty()) {
                if (equals != std::string_view::npos) {
                    value = std::string(body.substr(equals + 1));
                } else if (i + 1 < args.size()) {
                    // The next argument is taken as the value even when it starts with "-". For
                    // example, "--interpolate --help" sets the value to "--help".
                    value = std::string(args[++i]);
                } else {
                    return CommandLineError{fmt::format("Argument to option '{}' missing", name)};
                }
            } else if (equals != std::string_view::npos) {
                // Options that take no value reject "=", so "--help=1" is an error.
                return CommandLineError{fmt::format("Option '{}' does not take an argument", name)};
            }
            if (auto error = mark_given(*spec, options, std::move(value))) return *error;
            continue;
        }
        // A lone "-" is treated as a free argument.
        if (arg.size() > 1 && arg[0] == '-') {
            // A group of one-letter flags; none of them takes a value. An
            // unknown one is named as the character the user typed (a byte
            // that starts no valid UTF-8 character counts as one).
            std::size_t at = 1;
            while (at < arg.size()) {
                const std::size_t start = at;
                (void)utf8::next(arg, at);
                const std::string_view letter = arg.substr(start, at - start);
                const OptionSpec* spec = find_letter(letter);
                if (!spec) return unrecognized(letter);
                if (auto error = mark_given(*spec, options, std::nullopt)) return *error;
            }
            continue;
        }
        // A free argument: ignored.
    }
    return options;
}

// Each entry is the optional "-x, " (or four blanks), then the long name, a blank and the hint,
// padded to the description column. "    -f, --fullscreen " is 21 characters and gets 3 blanks of
// padding. "--interpolate FPS_LIMIT" and "--no-interpolate" reach past column 24, so their
// descriptions start on the next line.
std::string command_line_usage(std::string_view brief) {
    std::string out;
    out += brief;
    out += "\n\nOptions:\n";
    const std::string line_break = "\n" + std::string(kDescriptionColumn, ' ');
    bool first = true;
    for (const OptionSpec& spec : kOptions) {
        // Entries are separated by one newline, and a single newline follows the last entry.
        if (!first) out += '\n';
        first = false;
        std::string entry = "    ";
        if (spec.letter != 0) {
            entry += '-';
            entry += spec.letter;
            entry += ", ";
        } else {
            entry += "    ";
        }
        entry += "--";
        entry += spec.long_name;
        entry += ' ';
        entry += spec.hint;
        if (entry.size() < kDescriptionColumn)
            entry.append(kDescriptionColumn - entry.size(), ' ');
        else
            entry += line_break;
        append_wrapped(entry, spec.description, kDescriptionWidth, line_break);
        out += entry;
    }
    out += '\n';
    return out;
}

// Accepts one optional sign, then either inf, infinity or nan in any case, or a decimal number
// with an optional exponent. The sign is removed here because std::from_chars does not accept a
// leading "+".
std::optional<double> read_decimal_number(std::string_view text) {
    bool negative = false;
    std::string_view rest = text;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) {
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (equals_ignoring_case(rest, "nan")) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }

    // digits [ "." digits ] [ ("e" | "E") [sign] digits ], at least one digit
    // before the exponent.
    std::size_t i = 0;
    std::size_t integer_digits = 0;
    std::size_t fraction_digits = 0;
    std::int64_t magnitude = 0; // order of magnitude, for out-of-range values
    bool seen_nonzero = false;
    // Counts the integer digits from the first nonzero digit on. For example, "00120" gives a
    // magnitude of 3.
    while (i < rest.size() && is_digit(rest[i])) {
        if (rest[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++magnitude;
        ++integer_digits;
        ++i;
    }
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        // Leading zeros after the point lower the magnitude until the first nonzero digit. For
        // example, "0.0012" gives −2.
        while (i < rest.size() && is_digit(rest[i])) {
            if (!seen_nonzero) {
                if (rest[i] != '0')
                    seen_nonzero = true;
                else
                    --magnitude;
            }
            ++fraction_digits;
            ++i;
        }
    }
    // ".5" and "5." are accepted, but "." and "e5" are not.
    if (integer_digits + fraction_digits == 0) return std::nullopt;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
            exponent_negative = rest[i] == '-';
            ++i;
        }
        const std::size_t exponent_start = i;
        std::int64_t exponent = 0;
        while (i < rest.size() && is_digit(rest[i])) {
            // Once the exponent reaches 100000, further digits are read but ignored, which keeps
            // the magnitude sum far from int64 overflow.
            if (exponent < 100000) exponent = exponent * 10 + (rest[i] - '0');
            ++i;
        }
        if (i == exponent_start) return std::nullopt;
        // For example, "1e400" gives a magnitude of 1 + 400 = 401, and "1e-400" gives −399.
        magnitude += exponent_negative ? -exponent : exponent;
    }
    // Trailing text such as "90fps" makes the whole value invalid.
    if (i != rest.size()) return std::nullopt;

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // from_chars reports out of range both for overflow and for underflow. The sign of the
    // magnitude decides which it was: 401 gives infinity and −399 gives 0.
    if (error == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    // The sign is applied last, so "-1e400" gives negative infinity.
    return negative ? -value : value;
}

// Without --interpolate, or with a value that cannot be read, the limit is 120. A value equal to
// zero, such as "0" or "-0", means no limit; any other number is returned as it is.
std::optional<double> fps_limit_from(const CommandLine& options) {
    if (options.interpolate) {
        if (const std::optional<double> value = read_decimal_number(*options.interpolate)) {
            if (*value == 0.0) return std::nullopt;
            return *value;
        }
    }
    return kDefaultFpsLimit;
}

void apply_command_line(const CommandLine& options, GameInfo& info) {
    // When both --window and --fullscreen are given, --window wins; with neither, the setting is
    // left as it was.
    if (options.window)
        info.fullscreen = false;
    else if (options.fullscreen)
        info.fullscreen = true;

    // The limit is always overwritten, so it becomes 120 even when no option was given.
    info.fps_limit = fps_limit_from(options);

    // --no-interpolate wins over --interpolate.
    if (options.no_interpolate)
        info.interpolate = false;
    else if (options.interpolate)
        info.interpolate = true;

    // Kiosk mode can only be turned on here, never off.
    if (options.kiosk) info.kiosk = true;
}

std::optional<std::string> read_command_line(std::span<const std::string_view> args,
                                             GameInfo& info) {
    // Returns text to show the user, either an error followed by usage or the help text, and
    // leaves info unchanged in both cases. Otherwise it applies the options and returns nothing.
    // Parse errors are checked first, so an error is reported even when --help was also given.
    auto parsed = parse_command_line(args);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        return error->text + "\n" +
               command_line_usage("Command parsing failed. Run without options to use defaults.");
    }
    const CommandLine& options = std::get<CommandLine>(parsed);
    if (options.help) return command_line_usage("Commandline Parameters Help");
    apply_command_line(options, info);
    return std::nullopt;
}

} // namespace orvane
