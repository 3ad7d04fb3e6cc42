#pragma once
// Where the data stores find packages. A PackageSource answers whether it has
// a package, lists the files below a folder of a package and opens a file of a
// package. The sources live in one shared PackageSourceList; the source added
// last is asked first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orvane_datapack/counted_access.hpp"
#include "orvane_datapack/io_error.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

// Failure to list a package's entries or to open one of its files.
struct PackageListError {
    enum class Kind : std::uint8_t {
        Generic,        // a failure without detail
        IoError,        // carries `io`
        PrefixMismatch, // carries `detail`: an entry lay outside the listed folder
    };

    Kind kind = Kind::Generic;
    datapack::IoError io;
    std::string detail;
    // The folder whose listing failed, relative to the package with "/"
    // between components (e.g. "sheets" or "sheets/ui"); empty when the error
    // is not about listing a folder (opening a file, for one). Not part of the
    // text form: callers show it beside the error.
    std::string folder{};

    static PackageListError generic() { return {}; }
    static PackageListError io_error(datapack::IoError error) {
        return {Kind::IoError, std::move(error), {}};
    }
    static PackageListError prefix_mismatch(std::string detail) {
        return {Kind::PrefixMismatch, {}, std::move(detail)};
    }

    // The same error, marked as the failure to list `folder_path`.
    PackageListError in_folder(std::string folder_path) && {
        folder = std::move(folder_path);
        return std::move(*this);
    }

    // "Generic", "IoError(description)" or "PrefixMismatch(detail)".
    std::string to_string() const;

    friend bool operator==(const PackageListError&, const PackageListError&) = default;
};

// A readable, seekable byte stream over one file of a package.
class PackageFile {
public:
    enum class Whence : std::uint8_t { Start, Current, End };

    virtual ~PackageFile() = default;

    // Reads up to out.size() bytes into out; returns how many were read, which
    // is 0 only at the end of the file (or for an empty out).
    virtual Result<std::size_t, IoError> read(std::span<std::uint8_t> out) = 0;

    // Moves the read position; returns the new position from the start.
    virtual Result<std::uint64_t, IoError> seek(std::int64_t offset, Whence whence) = 0;

    // Reads until out is full or the file ends; returns how many were read.
    Result<std::size_t, IoError> read_full(std::span<std::uint8_t> out);
};

// One package listing: every step yields the end (nullopt), an entry path
// relative to the listed folder with "/" between components, or an error.
class EntryIter {
public:
    virtual ~EntryIter() = default;
    virtual std::optional<Result<std::string, PackageListError>> next() = 0;
};

class PackageSource {
public:
    virtual ~PackageSource() = default;

    virtual std::string root_path() const = 0;
    virtual bool has_package(std::string_view package) = 0;
    virtual std::vector<std::string> list_packages() = 0;
    // `path` is relative to the source's root: package, "/", folder, "/", entry.
    virtual Result<std::unique_ptr<PackageFile>, PackageListError>
    open_file(std::string_view path) = 0;
    // A listing of every file below the package's folder; reads nothing until
    // stepped.
    virtual std::unique_ptr<EntryIter> iter_entries(std::string_view package,
                                                    std::string_view folder) = 0;
};

// The sources shared by the game control and every data store, held by
// std::shared_ptr. Access is counted: appending and a whole package load take
// it exclusively, and a conflicting access is a fatal error.
class PackageSourceList {
public:
    using Sources = std::vector<std::unique_ptr<PackageSource>>;

    PackageSourceList() = default;

    static std::shared_ptr<PackageSourceList> create() {
        return std::make_shared<PackageSourceList>();
    }

    // Appends under exclusive access; the source added last is asked first.
    void add_source(std::unique_ptr<PackageSource> source) {
        sources_.exclusive()->push_back(std::move(source));
    }

    SharedAccess<Sources> shared() const { return sources_.shared(); }
    ExclusiveAccess<Sources> exclusive() { return sources_.exclusive(); }

private:
    Counted<Sources> sources_{"PackageSourceList"};
};

} // namespace orvane::datapack

template <>
struct fmt::formatter<orvane::datapack::PackageListError> : fmt::formatter<std::string_view> {
    template <typename Context>
    auto format(const orvane::datapack::PackageListError& error, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.to_string(), ctx);
    }
};
