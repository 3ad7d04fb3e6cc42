// The filesystem package source: package questions, the cached package list,
// opening files through the buffered stream, and the entry walk with its link
// and error rules.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/sheet.hpp>

#include "capture_logger.hpp"
#include "datapack_fixtures.hpp"

namespace fs = std::filesystem;
namespace od = orvane::datapack;
using datapack_test::Bytes;
using datapack_test::TempDir;

namespace {

// Gathers what one walk gives: relative paths in the order they came and, kept apart, the listing
// errors met along the way, so a test can check either alone.
struct Listing {
    std::vector<std::string> paths;
    std::vector<od::PackageListError> errors;
};

// Steps the iterator until next() returns an empty optional, which ends the walk; each present
// item is a result holding a path or an error. The 1000-step guard keeps a walk that never ends (a
// followed link loop, say) from hanging the run: hitting it records a failure and returns what was
// gathered.
Listing list_all(od::PackageSource& source, const std::string& package, const std::string& folder) {
    Listing listing;
    auto entries = source.iter_entries(package, folder);
    for (int guard = 0; guard < 1000; ++guard) {
        auto entry = entries->next();
        if (!entry) return listing;
        // The inner result is true for a path and false for a listing error.
        if (*entry) {
            listing.paths.push_back(**entry);
        } else {
            listing.errors.push_back(entry->error());
        }
    }
    ADD_FAILURE() << "the listing did not end";
    return listing;
}

// Takes its argument by value, so the caller's vector keeps its order; used where the walk order
// is not what a test checks.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Whether permission bits stop this process (they do not for root).
bool permissions_apply(const fs::path& unreadable) {
    // Asks the kernel whether this process may read the path: it answers yes for root even when
    // every permission bit is cleared, so this returns false there.
    return ::access(unreadable.c_str(), R_OK) != 0;
}

} // namespace

// A plain file directly under the root counts as a package as well as a folder does; a missing
// name or one differing only in case does not.
TEST(FilesystemSource, HasPackageForFoldersAndFilesOnly) {
    TempDir dir;
    dir.mkdir("common");
    dir.write("plain", "a file named as a package");
    od::FilesystemSource source(dir.str());
    EXPECT_TRUE(source.has_package("common"));
    EXPECT_TRUE(source.has_package("plain"));
    EXPECT_FALSE(source.has_package("missing"));
    EXPECT_FALSE(source.has_package("Common")); // names compare byte for byte
    EXPECT_EQ(source.root_path(), dir.str());
}

// Only real folders are packages here: the plain file and the folder link "linked" are left out.
// Sorting is by byte, so "Alpha" comes before "beta".
TEST(FilesystemSource, ListPackagesKeepsSortedFoldersAndIsComputedOnce) {
    TempDir dir;
    dir.mkdir("zeta");
    dir.mkdir("Alpha");
    dir.mkdir("beta");
    dir.write("file", "not a package");
    fs::create_directory_symlink(dir.path() / "beta", dir.path() / "linked");
    od::FilesystemSource source(dir.str());

    const std::vector<std::string> expected{"Alpha", "beta", "zeta"};
    EXPECT_EQ(source.list_packages(), expected);
    // Made after the first answer and absent from the second: the list is worked out on the first
    // call and kept.
    dir.mkdir("added-later");
    EXPECT_EQ(source.list_packages(), expected);
}

// A root that does not exist gives an empty list, not an error.
TEST(FilesystemSource, ListPackagesOfAMissingRootIsEmpty) {
    od::FilesystemSource source("/nonexistent/datapack/root");
    EXPECT_TRUE(source.list_packages().empty());
}

// The lone 0xFF byte is replaced with EF BF BD, the UTF-8 form of the replacement character, while
// a valid two-byte sequence is kept; "bad" still sorts before "caf".
TEST(FilesystemSource, ListPackagesReplacesBytesThatAreNotUtf8) {
    TempDir dir;
    dir.mkdir("caf\xC3\xA9");
    dir.mkdir("bad\xFF"
              "name");
    od::FilesystemSource source(dir.str());
    const std::vector<std::string> expected{"bad\xEF\xBF\xBDname", "caf\xC3\xA9"};
    EXPECT_EQ(source.list_packages(), expected);
}

TEST(FilesystemSource, OpenFileReadsThroughTheBufferAndSeeks) {
    TempDir dir;
    // Byte i holds i * 7 cut to eight bits (i = 37 gives 259, stored as 3), so the pattern repeats
    // only every 256 bytes and a read from the wrong offset shows.
    Bytes content(20000);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i * 7);
    dir.write("pkg/sounds/big.bin", content);
    od::FilesystemSource source(dir.str());

    auto file = source.open_file("pkg/sounds/big.bin");
    ASSERT_TRUE(file);
    // Small reads, then one larger than the buffer, then the rest.
    Bytes got(content.size());
    ASSERT_EQ(*(*file)->read_full({got.data(), 3}), 3u);
    ASSERT_EQ(*(*file)->read_full({got.data() + 3, 9000}), 9000u);
    // Asks for more than is left: read_full returns the 16997 bytes that remain (20000 - 9003)
    // rather than failing.
    ASSERT_EQ(*(*file)->read_full({got.data() + 9003, 20000}), content.size() - 9003);
    EXPECT_EQ(got, content);
    Bytes past(4);
    // At the end a plain read returns zero bytes, not an error.
    EXPECT_EQ(*(*file)->read(past), 0u);

    // Seeking relative to the current position accounts for buffered bytes.
    ASSERT_EQ(*(*file)->seek(10, od::PackageFile::Whence::Start), 10u);
    std::uint8_t one = 0;
    ASSERT_EQ(*(*file)->read({&one, 1}), 1u);
    EXPECT_EQ(one, content[10]);
    // After reading the byte at 10 the position is 11, so +5 gives 16; the stream must count the
    // bytes already buffered but not yet handed out.
    ASSERT_EQ(*(*file)->seek(5, od::PackageFile::Whence::Current), 16u);
    ASSERT_EQ(*(*file)->read({&one, 1}), 1u);
    EXPECT_EQ(one, content[16]);
    // One byte before the end of 20000 bytes is position 19999.
    ASSERT_EQ(*(*file)->seek(-1, od::PackageFile::Whence::End), content.size() - 1);
    ASSERT_EQ(*(*file)->read({&one, 1}), 1u);
    EXPECT_EQ(one, content.back());
    // A seek to before the start fails instead of clamping to zero.
    EXPECT_FALSE((*file)->seek(-1, od::PackageFile::Whence::Start));
}

TEST(FilesystemSource, OpenFileOfANamedPipeDoesNotWaitForAWriter) {
    TempDir dir;
    dir.mkdir("pkg/sounds");
    const fs::path pipe = dir.path() / "pkg/sounds/pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    od::FilesystemSource source(dir.str());
    // If open_file blocks past the deadline, the watchdog opens the pipe for writing so the test
    // can go on.
    datapack_test::PipeWatchdog watchdog(pipe);
    auto file = source.open_file("pkg/sounds/pipe.wav");
    // dismiss() comes before the file is checked, so the watchdog thread is stopped whatever
    // open_file returned; false means the open returned by itself.
    EXPECT_FALSE(watchdog.dismiss()) << "opening the pipe waited for a writer";
    ASSERT_TRUE(file) << file.error().to_string();
    // Without a writer the pipe reads as empty.
    Bytes bytes(16);
    // With no writer ever attached, the pipe reads as end of file.
    EXPECT_EQ(*(*file)->read(bytes), 0u);
}

TEST(FilesystemSource, OpenFileFailureCarriesTheSystemError) {
    TempDir dir;
    od::FilesystemSource source(dir.str());
    auto file = source.open_file("pkg/sheets/missing.png");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, od::PackageListError::Kind::IoError);
    EXPECT_TRUE(file.error().io.is_not_found());
    // The text form wraps the system's own description of the error, which for a missing file
    // names it as such.
    EXPECT_EQ(file.error().to_string(), "IoError(" + file.error().io.description + ")");
    EXPECT_NE(file.error().io.description.find("No such file"), std::string::npos);
}

// Only regular files are listed, at any depth, with paths relative to the kind folder. Empty
// folders, links to files or folders, a dangling link, the link loop and the named pipe are all
// left out, and none of them is reported as an error.
TEST(FilesystemEntryIter, ListsNestedFilesButNotFoldersOrLinks) {
    TempDir dir;
    dir.write("pkg/sheets/objects.png", "x");
    dir.write("pkg/sheets/objects.png.filtered", "");
    dir.write("pkg/sheets/ui/font.png", "x");
    dir.write("pkg/sheets/ui/deep/er/icon.png", "x");
    dir.mkdir("pkg/sheets/empty");
    dir.write("outside/secret.png", "x");
    dir.mkdir("outside/folder");
    dir.write("outside/folder/inner.png", "x");
    fs::create_symlink(dir.path() / "outside/secret.png", dir.path() / "pkg/sheets/file-link.png");
    fs::create_directory_symlink(dir.path() / "outside/folder",
                                 dir.path() / "pkg/sheets/folder-link");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "pkg/sheets/dangling.png");
    // A link loop: followed, it would never end.
    fs::create_directory_symlink(dir.path() / "pkg/sheets", dir.path() / "pkg/sheets/ui/loop");
    ASSERT_EQ(::mkfifo((dir.path() / "pkg/sheets/pipe.png").c_str(), 0600), 0);

    od::FilesystemSource source(dir.str());
    Listing listing = list_all(source, "pkg", "sheets");
    EXPECT_TRUE(listing.errors.empty());
    const std::vector<std::string> expected{"objects.png", "objects.png.filtered",
                                            "ui/deep/er/icon.png", "ui/font.png"};
    EXPECT_EQ(sorted(listing.paths), expected);
}

// Four sub-folders of two files each plus a file beside each: twelve paths in all.
TEST(FilesystemEntryIter, FolderContentsFollowTheFolderWhereItIsMet) {
    TempDir dir;
    for (const char* name : {"a", "b", "c", "d"}) {
        dir.write(std::string("pkg/sounds/") + name + "/1.wav", "x");
        dir.write(std::string("pkg/sounds/") + name + "/2.wav", "x");
        dir.write(std::string("pkg/sounds/") + name + ".wav", "x");
    }
    od::FilesystemSource source(dir.str());
    Listing listing = list_all(source, "pkg", "sounds");
    ASSERT_EQ(listing.paths.size(), 12u);
    // Depth first: the two files of one sub-folder come one after the other.
    for (const char* name : {"a", "b", "c", "d"}) {
        const auto first =
            std::find(listing.paths.begin(), listing.paths.end(), std::string(name) + "/1.wav");
        const auto second =
            std::find(listing.paths.begin(), listing.paths.end(), std::string(name) + "/2.wav");
        ASSERT_NE(first, listing.paths.end());
        ASSERT_NE(second, listing.paths.end());
        // Positions one apart, in either order: a sub-folder is walked to its end before the walk
        // moves on. The order of the sub-folders is not checked.
        EXPECT_EQ(std::abs(first - second), 1) << name;
    }
}

TEST(FilesystemEntryIter, MissingFolderEndsAtOnce) {
    TempDir dir;
    dir.write("pkg/sheets/a.png", "x");
    od::FilesystemSource source(dir.str());
    auto entries = source.iter_entries("pkg", "sounds");
    // Once ended, a listing stays ended on further calls.
    EXPECT_FALSE(entries->next().has_value());
    EXPECT_FALSE(entries->next().has_value());
    // A package that does not exist gives no paths either.
    EXPECT_TRUE(list_all(source, "nopkg", "sheets").paths.empty());
}

TEST(FilesystemEntryIter, CreatingAListingReadsNothing) {
    TempDir dir;
    od::FilesystemSource source(dir.str());
    // Creating the listing touches nothing on disk; the folder is first read on the first next(),
    // so a folder made in between is seen.
    auto entries = source.iter_entries("pkg", "sheets");
    // The folder appears after the listing was made, before its first step.
    dir.write("pkg/sheets/late.png", "x");
    auto first = entries->next();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(*first);
    EXPECT_EQ(**first, "late.png");
}

// When the kind folder is a regular file, the walk lists that file itself as one entry whose
// relative path is empty, without an error.
TEST(FilesystemEntryIter, KindFolderThatIsAFileListsTheEmptyPath) {
    TempDir dir;
    dir.write("pkg/sheets", "a file where the folder should be");
    od::FilesystemSource source(dir.str());
    Listing listing = list_all(source, "pkg", "sheets");
    EXPECT_TRUE(listing.errors.empty());
    EXPECT_EQ(listing.paths, std::vector<std::string>{""});
}

// Opening pkg/sheets fails because pkg is not a folder: one IoError whose folder is "sheets",
// relative to the package.
TEST(FilesystemEntryIter, PackageThatIsAFileGivesAnIoError) {
    TempDir dir;
    dir.write("pkg", "a file named as the package");
    od::FilesystemSource source(dir.str());
    Listing listing = list_all(source, "pkg", "sheets");
    EXPECT_TRUE(listing.paths.empty());
    ASSERT_EQ(listing.errors.size(), 1u);
    EXPECT_EQ(listing.errors[0].kind, od::PackageListError::Kind::IoError);
    EXPECT_EQ(listing.errors[0].io.code, std::errc::not_a_directory);
    EXPECT_EQ(listing.errors[0].folder, "sheets");
}

// A listing error names the folder that could not be listed, relative to the
// package, and not a file: the kind folder itself here, a link to itself,
// which no permission lets through. The store passes the error on with the
// folder in it, and the error's text form stays as it was.
TEST(FilesystemEntryIter, KindFolderThatLinksToItselfNamesTheFolder) {
    TempDir dir;
    dir.write("pkg/sounds/a.wav", "x");
    // The link's relative target "sheets" resolves beside the link, that is, to itself, so any
    // attempt to open it loops.
    fs::create_directory_symlink("sheets", dir.path() / "pkg/sheets");

    od::FilesystemSource source(dir.str());
    Listing listing = list_all(source, "pkg", "sheets");
    EXPECT_TRUE(listing.paths.empty());
    ASSERT_EQ(listing.errors.size(), 1u);
    EXPECT_EQ(listing.errors[0].kind, od::PackageListError::Kind::IoError);
    EXPECT_EQ(listing.errors[0].io.code, std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(listing.errors[0].folder, "sheets");
    EXPECT_EQ(listing.errors[0].to_string(),
              "IoError(Too many levels of symbolic links (os error 40))");

    // A data store over a source list containing this one source. Finding any sheet lists the
    // package's sheets folder, and the listing error comes back wrapped: the text nests the
    // original, the path is empty, and list_error() points to the error that still names "sheets".
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
    od::DataStore<od::Sheet> sheets(sources);
    auto id = sheets.find_id("pkg", "objects.png");
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().to_string(),
              "PackageListError(IoError(Too many levels of symbolic links (os error 40)))");
    EXPECT_EQ(id.error().path, "");
    ASSERT_NE(id.error().list_error(), nullptr);
    EXPECT_EQ(id.error().list_error()->folder, "sheets");
}

// A tree deeper than the process has descriptors left: the walk fails on the
// folder it could not open, deep below the walked one, and names it.
TEST(FilesystemEntryIter, FolderThatRunsOutOfDescriptorsIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' run-time opens descriptors of its own to check calls,
    // and reports a false fault when none are left.
    GTEST_SKIP() << "needs a process without the sanitizers' run-time";
#endif
    // Eighty nested folders, d0 to d79, below the sounds folder, with one file at the bottom.
    TempDir dir;
    std::string deep = "pkg/sounds";
    for (int level = 0; level < 80; ++level)
        deep += "/d" + std::to_string(level);
    dir.write(deep + "/x.wav", "x");

    // In a child process, so that the lowered limit goes with it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit of 48 descriptors, soft and hard, is well below the eighty levels, so a walk
        // that keeps the folders of its path open runs out on the way down. Exit status 2 means
        // the limit could not be set.
        const rlimit limit{48, 48};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(2);
        od::FilesystemSource source(dir.str());
        Listing listing = list_all(source, "pkg", "sounds");
        // Passes only with no paths and exactly one too-many-files error whose folder lies at
        // least two levels below sounds and is a real folder under the package, so the name is the
        // folder that failed to open and not a file.
        const bool named = listing.paths.empty() && listing.errors.size() == 1 &&
                           listing.errors[0].io.code == std::errc::too_many_files_open &&
                           listing.errors[0].folder.starts_with("sounds/d0/d1/") &&
                           fs::is_directory(dir.path() / "pkg" / listing.errors[0].folder);
        if (!named) {
            // The parent only sees the status: say what the walk gave.
            std::fprintf(stderr, "%zu paths, %zu errors\n", listing.paths.size(),
                         listing.errors.size());
            for (const od::PackageListError& error : listing.errors)
                std::fprintf(stderr, "%s in \"%s\"\n", error.to_string().c_str(),
                             error.folder.c_str());
        }
        // _Exit leaves the child without running exit handlers or the test framework's teardown,
        // so only the status reports the result.
        std::_Exit(named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A status of 2 from a failed setrlimit also fails here.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A sub-folder without permissions gives one permission-denied error naming "sheets/locked", and
// its sibling is still listed.
TEST(FilesystemEntryIter, UnreadableSubFolderGivesAnIoErrorAndTheWalkGoesOn) {
    TempDir dir;
    dir.write("pkg/sheets/locked/hidden.png", "x");
    dir.write("pkg/sheets/open/seen.png", "x");
    const fs::path locked = dir.path() / "pkg/sheets/locked";
    fs::permissions(locked, fs::perms::none);

    // The source is built inside the lambda so the same check can run in a child after it has
    // changed user.
    auto check = [&] {
        od::FilesystemSource source(dir.str());
        Listing listing = list_all(source, "pkg", "sheets");
        return listing.paths == std::vector<std::string>{"open/seen.png"} &&
               listing.errors.size() == 1 &&
               listing.errors[0].kind == od::PackageListError::Kind::IoError &&
               listing.errors[0].io.code == std::errc::permission_denied &&
               listing.errors[0].folder == "sheets/locked";
    };
    // Not root: the bits already stop this process, so the check runs in place.
    if (permissions_apply(locked)) {
        EXPECT_TRUE(check());
        return;
    }
    // Permissions do not stop root: run the walk as an unprivileged user in a
    // child process, or skip where no such user can be taken on.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, as a process that has given up root can no longer
        // change its group. Exit 2 when either switch fails or the bits still do not apply to the
        // new user.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || permissions_apply(locked) == false) {
            std::_Exit(2);
        }
        std::_Exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 2 means no user could be found whom the bits stop, so the test is skipped rather than
    // failed.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "permissions do not stop this user (root)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Any name that is not valid UTF-8 is skipped with a warning instead of an error, and a folder so
// named is skipped with everything below it.
TEST(FilesystemEntryIter, NamesThatAreNotUtf8AreLeftOutWithAWarning) {
    // Capture starts before the walk so that its warnings are collected.
    test_support::start_log_capture();
    TempDir dir;
    dir.write("pkg/sheets/objects.png", "x");
    dir.write("pkg/sheets/caf\xC3\xA9/ok.png", "x");
    dir.write("pkg/sheets/copy\xFF.png", "x");
    // Two names that would read as the same text.
    dir.write("pkg/sheets/twin\xFE.png", "x");
    dir.write("pkg/sheets/twin\xFD.png", "x");
    // A folder: everything below it is left out with it.
    dir.write("pkg/sheets/bad\xC3(/inner.png", "x");
    od::FilesystemSource source(dir.str());
    Listing listing = list_all(source, "pkg", "sheets");
    EXPECT_TRUE(listing.errors.empty());
    EXPECT_EQ(sorted(listing.paths),
              (std::vector<std::string>{"caf\xC3\xA9/ok.png", "objects.png"}));

    std::vector<std::string> warnings;
    // Every captured line must be a warning from the datapack target, so nothing else is logged
    // during the walk.
    for (const test_support::LogLine& line : test_support::log_lines()) {
        EXPECT_EQ(line.level, orvane::log::Level::Warn);
        EXPECT_EQ(line.target, "orvane::datapack");
        warnings.push_back(line.message);
    }
    // Warnings show the full path from the root, with each invalid sequence replaced as in the
    // package list.
    const std::string folder = dir.str() + "/pkg/sheets/";
    const std::string tail = "\": its name is not valid UTF-8";
    const std::string lossy = "\xEF\xBF\xBD";
    // The two twin names become the same text after replacement, so two identical warnings are
    // expected; "bad" followed by 0xC3 and "(" loses only the 0xC3 byte.
    EXPECT_EQ(sorted(warnings), sorted({"Skipping \"" + folder + "bad" + lossy + "(" + tail,
                                        "Skipping \"" + folder + "copy" + lossy + ".png" + tail,
                                        "Skipping \"" + folder + "twin" + lossy + ".png" + tail,
                                        "Skipping \"" + folder + "twin" + lossy + ".png" + tail}));
}

// The three kinds print as a bare name, the name with the folder in parentheses, or the name
// wrapping the system's description and its number.
TEST(PackageListError, TextForms) {
    EXPECT_EQ(od::PackageListError::generic().to_string(), "Generic");
    EXPECT_EQ(od::PackageListError::prefix_mismatch("outside").to_string(),
              "PrefixMismatch(outside)");
    const auto io = od::PackageListError::io_error(od::IoError::from_errno(EACCES));
    EXPECT_EQ(io.to_string(), "IoError(Permission denied (os error 13))");
}
