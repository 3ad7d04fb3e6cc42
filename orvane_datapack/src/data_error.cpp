/*
 * Turns data errors into text: each kind's name, followed by its payload in parentheses, where a
 * message is quoted and escaped so that control bytes stay visible on one line. quote_escaped and
 * name_escaped share one escaper and differ only in the quoting.
 */
#include "orvane_datapack/data_error.hpp"

#include <fmt/format.h>

namespace orvane::datapack {

std::string_view kind_name(DataError::Kind kind) {
    switch (kind) {
    case DataError::Kind::PackageNotFound: return "PackageNotFound";
    case DataError::Kind::DataNotFound: return "DataNotFound";
    case DataError::Kind::BadName: return "BadName";
    case DataError::Kind::PackageListError: return "PackageListError";
    case DataError::Kind::IoError: return "IoError";
    case DataError::Kind::BadData: return "BadData";
    }
    // Reached only for a value outside the listed kinds, such as one cast from a bare number.
    return "Unknown";
}

namespace {

// Appends the text with backslashes and control characters escaped by a
// backslash, and double quotes too when `quotes` is set.
void append_escaped(std::string& out, std::string_view text, bool quotes) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        // A double quote is escaped only for quote_escaped; name_escaped keeps it as it is.
        case '"':
            if (quotes) {
                out += "\\\"";
                break;
            }
            out += c;
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += fmt::format("\\u{{{:x}}}", byte);
            } else {
                out += c;
            }
        }
    }
}

} // namespace

std::string quote_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    append_escaped(out, text, true);
    out += '"';
    return out;
}

std::string name_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, false);
    return out;
}

std::string DataError::to_string() const {
    std::string text(kind_name(kind));
    // Only the first payload found is shown, checked in the order list error, I/O error, message;
    // a message a"b prints as BadData("a\"b").
    if (const auto* error = list_error()) {
        text += '(' + error->to_string() + ')';
    } else if (const auto* error = io_error()) {
        text += '(' + error->description + ')';
    } else if (const auto* text_payload = message()) {
        text += '(' + quote_escaped(*text_payload) + ')';
    }
    return text;
}

} // namespace orvane::datapack
