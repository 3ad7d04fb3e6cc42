#pragma once
// Packages served from a folder of the local file system: the root holds one
// folder per package, each package one folder per item kind.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane_datapack/package_source.hpp"

namespace orvane::datapack {

class FilesystemSource final : public PackageSource {
public:
    // A relative root is taken relative to the working directory.
    explicit FilesystemSource(std::string root) : root_(std::move(root)) {}

    std::string root_path() const override { return root_; }
    // Yes when the entry root/package exists and can be stat'ed (a file counts).
    bool has_package(std::string_view package) override;
    // The folders (not links) directly in the root, sorted by bytes; found on
    // the first call and never refreshed.
    std::vector<std::string> list_packages() override;
    // Opens root/path read-only, read through an 8192-byte buffer.
    Result<std::unique_ptr<PackageFile>, PackageListError>
    open_file(std::string_view path) override;
    std::unique_ptr<EntryIter> iter_entries(std::string_view package,
                                            std::string_view folder) override;

private:
    std::string root_;
    std::optional<std::vector<std::string>> package_list_;
};

// The filesystem source's listing: a depth-first walk of root/package/folder
// in the order the system lists each folder, a folder's own entry before its
// contents. Only plain files are yielded; folders are entered, symbolic links
// are skipped and never followed. A walked folder that does not exist (or
// vanishes) ends the listing without an error; every other walk error names
// the folder that could not be listed, relative to the package. `folder` is
// the walked folder's name inside the package (the kind's folder name).
class FilesystemEntryIter final : public EntryIter {
public:
    FilesystemEntryIter(std::string base, std::string folder);
    ~FilesystemEntryIter() override;
    FilesystemEntryIter(const FilesystemEntryIter&) = delete;
    FilesystemEntryIter& operator=(const FilesystemEntryIter&) = delete;

    std::optional<Result<std::string, PackageListError>> next() override;

    const std::string& base() const { return base_; }

private:
    struct Folder;

    std::string base_;
    std::string folder_;
    bool started_ = false;
    bool finished_ = false;
    // Open folders from the walked folder down to the current one.
    std::vector<Folder> folders_;
};

} // namespace orvane::datapack
