// The command-line parser on arbitrary arguments (the input split at NUL
// bytes). Every failure must be one of the parser's four error texts, naming
// what was written; every success must name only options that were written;
// the start-up step must show exactly the help text or the error followed by
// the usage text; and the frame-rate value must read as the C library reads a
// decimal number.

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <orvane/command_line.hpp>
#include <orvane/game_info.hpp>
#include <orvane_core/utf8.hpp>

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "command line: %s: '%.*s'\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

constexpr std::array<std::string_view, 6> long_names{"help",        "fullscreen",     "window",
                                                     "interpolate", "no-interpolate", "kiosk"};

bool is_long_name(std::string_view name) {
    for (std::string_view known : long_names)
        if (known == name) return true;
    return false;
}

// Whether the option was written before any lone "--"; the argument after
// "--interpolate" is its value, whatever it reads.
bool written(const std::vector<std::string_view>& args, std::string_view long_name, char letter) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") return false;
        if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            if (body.substr(0, body.find('=')) == long_name) return true;
            if (arg == "--interpolate") ++i;
        } else if (letter != 0 && arg.size() > 1 && arg[0] == '-' &&
                   arg.find(letter) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool appears(const std::vector<std::string_view>& args, std::string_view text) {
    for (std::string_view arg : args)
        if (arg.find(text) != std::string_view::npos) return true;
    return false;
}

// Whether `text` is part of an argument as shown: ill-formed UTF-8 reads as
// U+FFFD in the error texts.
bool appears_shown(const std::vector<std::string_view>& args, std::string_view text) {
    for (std::string_view arg : args) {
        std::string shown;
        orvane::utf8::append_lossy(shown, arg);
        if (shown.find(text) != std::string::npos) return true;
    }
    return false;
}

// Returns the quoted name of `text` when it reads "<head>'<name>'<tail>".
std::optional<std::string_view> quoted(std::string_view text, std::string_view head,
                                       std::string_view tail) {
    if (!text.starts_with(head) || !text.ends_with(tail) || text.size() < head.size() + tail.size())
        return std::nullopt;
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

void check_error(const std::vector<std::string_view>& args, const std::string& text) {
    if (auto name = quoted(text, "Unrecognized option: '", "'")) {
        // One-letter groups split into single letters, and no long name is one
        // letter long, so a refused name can never be a declared one.
        if (is_long_name(*name)) fail("known option refused", text);
        if (!orvane::utf8::is_valid(*name)) fail("name shown as raw bytes", text);
        if (!appears_shown(args, *name)) fail("names what was not written", text);
    } else if (auto name = quoted(text, "Argument to option '", "' missing")) {
        if (*name != "interpolate") fail("only interpolate takes a value", text);
        if (args.empty() || args.back() != "--interpolate") fail("value was there", text);
    } else if (auto name = quoted(text, "Option '", "' given more than once")) {
        if (!is_long_name(*name)) fail("not a long name", text);
    } else if (auto name = quoted(text, "Option '", "' does not take an argument")) {
        if (!is_long_name(*name) || *name == "interpolate") fail("names an option wrongly", text);
        if (!appears(args, "--" + std::string(*name) + "=")) fail("no value was written", text);
    } else {
        fail("not a parser error text", text);
    }
}

void check_options(const std::vector<std::string_view>& args, const orvane::CommandLine& options) {
    const std::array<std::pair<bool, char>, 6> given{{{options.help, 0},
                                                      {options.fullscreen, 'f'},
                                                      {options.window, 'w'},
                                                      {options.interpolate.has_value(), 0},
                                                      {options.no_interpolate, 0},
                                                      {options.kiosk, 0}}};
    for (std::size_t i = 0; i < given.size(); ++i)
        if (given[i].first && !written(args, long_names[i], given[i].second))
            fail("option set that was not written", long_names[i]);
}

// The parser reads a subset of what strtod reads: no hexadecimal forms, no
// leading white space, no "nan(...)". On that subset both must agree.
void check_number(std::string_view text) {
    const std::optional<double> ours = orvane::read_decimal_number(text);
    const std::string copy(text);
    if (copy.size() != text.size()) { // a NUL inside: strtod would stop there
        if (ours) fail("read a number with a NUL in it", text);
        return;
    }
    char* end = nullptr;
    errno = 0;
    const double theirs = std::strtod(copy.c_str(), &end);
    const bool range_error = errno == ERANGE;
    const bool whole = !copy.empty() && end == copy.c_str() + copy.size();
    const bool outside_subset =
        copy.find_first_of("xX(") != std::string::npos ||
        (!copy.empty() && std::isspace(static_cast<unsigned char>(copy[0])));
    if (!ours) {
        if (whole && !outside_subset) fail("refused a decimal number", text);
        return;
    }
    if (!whole || outside_subset) fail("read something that is not a decimal number", text);
    if (std::isnan(theirs) != std::isnan(*ours)) fail("NaN read differently", text);
    if (std::isnan(theirs)) return;
    if (range_error && std::fabs(theirs) <= DBL_MIN) {
        if (std::fabs(*ours) > DBL_MIN) fail("underflow read as a normal number", text);
        return;
    }
    if (theirs != *ours) fail("value differs from strtod", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos) {
            if (start < input.size()) args.push_back(input.substr(start));
            break;
        }
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    const auto parsed = orvane::parse_command_line(args);
    orvane::GameInfo info;
    info.fullscreen = true;
    info.interpolate = true;
    const orvane::GameInfo before = info;
    const std::optional<std::string> shown = orvane::read_command_line(args, info);

    if (const auto* error = std::get_if<orvane::CommandLineError>(&parsed)) {
        check_error(args, error->text);
        const std::string expected =
            error->text + "\n" +
            orvane::command_line_usage(
                "Command parsing failed. Run without options to use defaults.");
        if (shown != expected) fail("parse error not shown with the usage text", error->text);
        if (info.fps_limit != before.fps_limit) fail("configuration changed on an error", "");
        return 0;
    }

    const auto& options = std::get<orvane::CommandLine>(parsed);
    check_options(args, options);
    if (options.interpolate) check_number(*options.interpolate);
    for (std::string_view arg : args)
        check_number(arg);

    if (options.help) {
        if (shown != orvane::command_line_usage("Commandline Parameters Help"))
            fail("help did not show the help text", "");
        return 0;
    }
    if (shown) fail("text shown without help or an error", *shown);
    if (options.window && info.fullscreen) fail("window did not win over fullscreen", "");
    if (options.no_interpolate && info.interpolate) fail("no-interpolate did not win", "");
    if (!options.interpolate && info.fps_limit != 120.0) fail("default limit is not 120", "");
    if (info.kiosk != options.kiosk) fail("kiosk not taken over", "");
    return 0;
}
