/*
 * Builds I/O error values and their text, and gives PackageFile a read that repeats until the span
 * is full or the file ends.
 */
#include "orvane_datapack/package_source.hpp"

#include <cstring>

#include "orvane_datapack/io_error.hpp"

namespace orvane::datapack {

IoError IoError::from_errno(int error_number) {
    // The description pairs the system message with the number, as "<message> (os error 2)" for
    // errno 2.
    return IoError{std::error_code(error_number, std::generic_category()),
                   fmt::format("{} (os error {})", std::strerror(error_number), error_number)};
}

std::string PackageListError::to_string() const {
    switch (kind) {
    case Kind::Generic: return "Generic";
    case Kind::IoError: return "IoError(" + io.description + ")";
    case Kind::PrefixMismatch: return "PrefixMismatch(" + detail + ")";
    }
    return "Generic";
}

Result<std::size_t, IoError> PackageFile::read_full(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        auto got = read(out.subspan(filled));
        if (!got) return fail(std::move(got).error());
        // A zero-byte read marks the end, so a short count means the file ended; a failed read
        // drops the count.
        if (*got == 0) break;
        filled += *got;
    }
    return filled;
}

} // namespace orvane::datapack
