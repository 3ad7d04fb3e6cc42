#include "orvane_datapack/filesystem_source.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <orvane_core/log.hpp>
#include <orvane_core/utf8.hpp>

namespace orvane::datapack {
namespace {

constexpr const char* log_target = "orvane::datapack";

// Joins a path and a name. The name is appended as it is, "/" separators
// included; a name that begins with "/" still stays below the path.
std::string join(std::string_view path, std::string_view name) {
    std::string joined(path);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::string utf8_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    orvane::utf8::append_lossy(out, text);
    return out;
}

// A package file on disk, read through an 8192-byte buffer so that the
// decoders' small reads do not each reach the system.
class BufferedFile final : public PackageFile {
public:
    static constexpr std::size_t buffer_size = 8192;

    explicit BufferedFile(int fd) : fd_(fd) {}
    ~BufferedFile() override { ::close(fd_); }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    Result<std::size_t, IoError> read(std::span<std::uint8_t> out) override {
        if (out.empty()) return std::size_t{0};
        if (begin_ == end_) {
            // A read as large as the buffer bypasses it.
            if (out.size() >= buffer_size) return read_system(out.data(), out.size());
            auto got = read_system(buffer_, buffer_size);
            if (!got) return got;
            begin_ = 0;
            end_ = *got;
            if (end_ == 0) return std::size_t{0};
        }
        const std::size_t count = std::min(out.size(), end_ - begin_);
        std::memcpy(out.data(), buffer_ + begin_, count);
        begin_ += count;
        return count;
    }

    Result<std::uint64_t, IoError> seek(std::int64_t offset, Whence whence) override {
        int system_whence = SEEK_SET;
        if (whence == Whence::Current) {
            // The system's position is past what the buffer still holds.
            offset -= static_cast<std::int64_t>(end_ - begin_);
            system_whence = SEEK_CUR;
        } else if (whence == Whence::End) {
            system_whence = SEEK_END;
        }
        const off_t position = ::lseek(fd_, static_cast<off_t>(offset), system_whence);
        if (position < 0) return fail(IoError::from_errno(errno));
        begin_ = end_ = 0;
        return static_cast<std::uint64_t>(position);
    }

private:
    Result<std::size_t, IoError> read_system(std::uint8_t* into, std::size_t size) {
        for (;;) {
            const ssize_t got = ::read(fd_, into, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return fail(IoError::from_errno(errno));
        }
    }

    int fd_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint8_t buffer_[buffer_size];
};

} // namespace

bool FilesystemSource::has_package(std::string_view package) {
    struct stat info {};
    return ::stat(join(root_, package).c_str(), &info) == 0;
}

std::vector<std::string> FilesystemSource::list_packages() {
    if (package_list_) return *package_list_;
    std::vector<std::string> names;
    const int root_fd =
        ::open(root_.empty() ? "." : root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd >= 0) {
        if (DIR* dir = ::fdopendir(root_fd)) {
            while (const dirent* child = ::readdir(dir)) {
                const std::string_view name = child->d_name;
                if (name == "." || name == "..") continue;
                struct stat info {};
                if (::fstatat(root_fd, child->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                if (!S_ISDIR(info.st_mode)) continue;
                names.push_back(utf8_lossy(name));
            }
            ::closedir(dir); // closes root_fd as well
        } else {
            ::close(root_fd);
        }
    }
    std::sort(names.begin(), names.end());
    package_list_ = names;
    return names;
}

Result<std::unique_ptr<PackageFile>, PackageListError>
FilesystemSource::open_file(std::string_view path) {
    const std::string full = join(root_, path);
    // Non-blocking, so that a named pipe (or a device) under a package file's
    // name opens at once instead of waiting for a writer; reads of a regular
    // file do not heed the flag.
    int fd;
    do {
        fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(PackageListError::io_error(IoError::from_errno(errno)));
    return std::unique_ptr<PackageFile>(std::make_unique<BufferedFile>(fd));
}

std::unique_ptr<EntryIter> FilesystemSource::iter_entries(std::string_view package,
                                                          std::string_view folder) {
    return std::make_unique<FilesystemEntryIter>(join(join(root_, package), folder),
                                                 std::string(folder));
}

// One open folder of the walk and its path below the walked folder.
struct FilesystemEntryIter::Folder {
    DIR* dir = nullptr;
    std::string relative;

    explicit Folder(DIR* open_dir, std::string path) : dir(open_dir), relative(std::move(path)) {}
    Folder(Folder&& other) noexcept
        : dir(std::exchange(other.dir, nullptr)), relative(std::move(other.relative)) {}
    Folder& operator=(Folder&&) = delete;
    ~Folder() {
        if (dir) ::closedir(dir);
    }
};

FilesystemEntryIter::FilesystemEntryIter(std::string base, std::string folder)
    : base_(std::move(base)), folder_(std::move(folder)) {}

FilesystemEntryIter::~FilesystemEntryIter() = default;

namespace {

// Opens a folder of the walk for reading; null, with errno set, when it
// cannot. Below the walked folder links are never followed, so a link that
// appears in place of a folder is not entered.
DIR* open_folder(int parent_fd, const char* path, bool follow_link) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::openat(parent_fd, path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error_number = errno;
        ::close(fd);
        errno = error_number;
    }
    return dir;
}

} // namespace

std::optional<Result<std::string, PackageListError>> FilesystemEntryIter::next() {
    // A walk error: "not found" ends the listing as if every entry had been
    // listed (a package without this kind's folder, or a folder that vanished
    // during the walk); every other error is yielded, naming the folder (below
    // the walked one) that could not be listed.
    auto walk_error =
        [this](int error_number,
               std::string relative) -> std::optional<Result<std::string, PackageListError>> {
        if (error_number == ENOENT) {
            finished_ = true;
            folders_.clear();
            return std::nullopt;
        }
        std::string folder = relative.empty() ? folder_ : join(folder_, relative);
        return Result<std::string, PackageListError>(
            fail(PackageListError::io_error(IoError::from_errno(error_number))
                     .in_folder(std::move(folder))));
    };

    if (finished_) return std::nullopt;
    if (!started_) {
        started_ = true;
        // The walked folder itself is the first entry. It is resolved like the
        // root and the package folder, links included; a plain file there is
        // listed under the empty path, which the store skips.
        struct stat info {};
        if (::stat(base_.c_str(), &info) != 0) {
            const int error_number = errno;
            return walk_error(error_number, {});
        }
        if (S_ISREG(info.st_mode)) {
            finished_ = true;
            return Result<std::string, PackageListError>(std::string());
        }
        if (!S_ISDIR(info.st_mode)) {
            finished_ = true;
            return std::nullopt;
        }
        DIR* dir = open_folder(AT_FDCWD, base_.c_str(), true);
        if (!dir) {
            // Not entered; later steps end the listing.
            const int error_number = errno;
            finished_ = true;
            return walk_error(error_number, {});
        }
        folders_.emplace_back(dir, std::string());
    }

    while (!folders_.empty()) {
        Folder& folder = folders_.back();
        errno = 0;
        const dirent* child = ::readdir(folder.dir);
        if (!child) {
            const int error_number = errno;
            std::string relative = std::move(folder.relative);
            folders_.pop_back();
            if (error_number != 0) return walk_error(error_number, std::move(relative));
            continue;
        }
        const std::string_view name = child->d_name;
        if (name == "." || name == "..") continue;

        const int folder_fd = ::dirfd(folder.dir);
        unsigned char type = child->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder_fd, child->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                const int error_number = errno;
                return walk_error(error_number, folder.relative);
            }
            if (S_ISDIR(info.st_mode))
                type = DT_DIR;
            else if (S_ISREG(info.st_mode))
                type = DT_REG;
            else if (S_ISLNK(info.st_mode))
                type = DT_LNK;
        }

        // Only plain files are listed and folders entered; links (never
        // followed), pipes, sockets and devices are passed over.
        if (type != DT_DIR && type != DT_REG) continue;

        std::string relative = folder.relative;
        if (!relative.empty()) relative += '/';
        if (!orvane::utf8::is_valid(name)) {
            // A path converted to text would name no file (or another one):
            // the entry is left out, a folder with everything in it.
            orvane::utf8::append_lossy(relative, name);
            ORVANE_WARN(log_target, "Skipping \"{}\": its name is not valid UTF-8",
                        utf8_lossy(join(base_, relative)));
            continue;
        }
        relative += name;

        if (type == DT_DIR) {
            // The folder's own entry is skipped; its contents come next.
            DIR* dir = open_folder(folder_fd, child->d_name, false);
            if (!dir) {
                const int error_number = errno;
                return walk_error(error_number, std::move(relative));
            }
            folders_.emplace_back(dir, std::move(relative));
            continue;
        }
        return Result<std::string, PackageListError>(std::move(relative));
    }
    finished_ = true;
    return std::nullopt;
}

} // namespace orvane::datapack
