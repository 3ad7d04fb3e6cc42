#pragma once
// An I/O error of the operating system: its kind, as an error code, and its
// diagnostic description.

#include <string>
#include <system_error>

namespace orvane::datapack {

struct IoError {
    std::error_code code;
    std::string description;

    // The error for an errno value, described by the system's message.
    static IoError from_errno(int error_number);

    bool is_not_found() const { return code == std::errc::no_such_file_or_directory; }

    friend bool operator==(const IoError&, const IoError&) = default;
};

} // namespace orvane::datapack
