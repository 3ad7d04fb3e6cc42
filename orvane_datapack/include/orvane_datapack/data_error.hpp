#pragma once
// The error of every data operation that can fail: a kind and its payload.
// Its text form is the kind's name, followed by the payload in parentheses
// where there is one, e.g. `BadData("common/sheets/a.png: unexpected EOF")`.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "orvane_datapack/io_error.hpp"
#include "orvane_datapack/package_source.hpp"

namespace orvane::datapack {

struct DataError {
    enum class Kind : std::uint8_t {
        PackageNotFound,  // no source has the package
        DataNotFound,     // the package is loaded but has no item under the path
        BadName,          // a "/" in a package or folder name, or around an entry path
        PackageListError, // listing or opening failed; carries the source's error
        IoError,          // a loader's read failed; carries the I/O error
        BadData,          // a loader could not decode a file; carries a message
    };

    Kind kind = Kind::PackageNotFound;
    std::variant<std::monostate, datapack::PackageListError, datapack::IoError, std::string>
        payload;
    // The path (inside the package's kind folder) of the file whose load
    // failed, set by the data store; empty when the error is not about one
    // file (a listing error names its folder in the carried error instead).
    // Not part of the text form: callers show it beside the error.
    std::string path{};

    static DataError package_not_found() { return {Kind::PackageNotFound, {}}; }
    static DataError data_not_found() { return {Kind::DataNotFound, {}}; }
    static DataError bad_name() { return {Kind::BadName, {}}; }
    static DataError package_list(datapack::PackageListError error) {
        return {Kind::PackageListError, std::move(error)};
    }
    static DataError io(datapack::IoError error) { return {Kind::IoError, std::move(error)}; }
    static DataError bad_data(std::string message) { return {Kind::BadData, std::move(message)}; }

    // The same error, marked as the failure of the file at `item_path`.
    DataError at_path(std::string item_path) && {
        path = std::move(item_path);
        return std::move(*this);
    }

    // The payloads; nullptr for an error of another kind.
    const datapack::PackageListError* list_error() const {
        return std::get_if<datapack::PackageListError>(&payload);
    }
    const datapack::IoError* io_error() const { return std::get_if<datapack::IoError>(&payload); }
    const std::string* message() const { return std::get_if<std::string>(&payload); }

    std::string to_string() const;

    friend bool operator==(const DataError&, const DataError&) = default;
};

// "PackageNotFound", "DataNotFound", ...
std::string_view kind_name(DataError::Kind kind);

// The text in double quotes with backslashes, double quotes and control
// characters escaped by a backslash, as BadData shows its message.
std::string quote_escaped(std::string_view text);

// The text with backslashes and control characters escaped the same way, but
// neither quoted nor with its double quotes escaped: for showing a package or
// a path in a message, where a raw line break could forge a line of its own.
std::string name_escaped(std::string_view text);

} // namespace orvane::datapack

template <> struct fmt::formatter<orvane::datapack::DataError> : fmt::formatter<std::string_view> {
    template <typename Context>
    auto format(const orvane::datapack::DataError& error, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.to_string(), ctx);
    }
};
