// Data stores: package loading through the sources, id assignment, the
// commit-or-abandon rule of a load, and the error text forms.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/sheet.hpp>
#include <orvane_datapack/sound.hpp>

#include "capture_logger.hpp"
#include "datapack_fixtures.hpp"

namespace od = orvane::datapack;
using datapack_test::Bytes;
using datapack_test::MemorySource;
using datapack_test::TempDir;

namespace {

// A small item kind for the store's own rules: text files in "notes"; a file
// whose content is "bad" fails to decode.
struct Note {
    // The decoded file content; load fills it from at most the first 256 bytes of the file.
    std::string text;

    // The folder inside each package that the store lists for this kind; item_file_path joins it
    // with the package and the item path.
    static constexpr std::string_view folder_name() { return "notes"; }
    // The suffix check is case-sensitive and needs the dot, so upper.TXT, marker.txt.filtered and
    // the bare name txt are all refused in the skip test.
    static bool accepts(std::string_view path) { return od::has_suffix(path, ".txt"); }
    // The store calls this for each accepted listed path. Open failures map to package_list errors
    // and read failures to io errors. Content equal to "bad" maps to bad_data, which the
    // failed-load test uses to stop a load midway.
    static od::Result<Note, od::DataError> load(od::PackageSource& source, std::string_view package,
                                                std::string_view path) {
        auto file = source.open_file(od::item_file_path(package, folder_name(), path));
        if (!file) return od::fail(od::DataError::package_list(file.error()));
        // Only the count that read_full reports is turned into text, so a note shorter than the
        // buffer carries no trailing zero bytes.
        Bytes bytes(256);
        auto got = (*file)->read_full(bytes);
        if (!got) return od::fail(od::DataError::io(got.error()));
        std::string text(bytes.begin(), bytes.begin() + static_cast<long>(*got));
        if (text == "bad") return od::fail(od::DataError::bad_data("bad note"));
        return Note{text};
    }
};

// Inherits accepts and the text field but uses a folder name with a slash, so the store rejects
// the kind before it lists anything. The test shows this through a listing count of zero.
struct SlashedKind : Note {
    static constexpr std::string_view folder_name() { return "no/tes"; }
    static od::Result<SlashedKind, od::DataError> load(od::PackageSource&, std::string_view,
                                                       std::string_view) {
        return SlashedKind{};
    }
};

// Turns literal text into the byte vector that sources store as file content.
Bytes text(std::string_view content) {
    return Bytes(content.begin(), content.end());
}

// Owns the shared list a store is built from. add returns the added source by reference, so a test
// can fill it and read its counters after the list has taken ownership.
struct Sources {
    std::shared_ptr<od::PackageSourceList> list = od::PackageSourceList::create();

    // The reference is taken before the move, because the unique_ptr is null afterwards; the
    // reference stays valid while the list keeps the source.
    MemorySource& add(std::unique_ptr<MemorySource> source) {
        MemorySource& ref = *source;
        list->add_source(std::move(source));
        return ref;
    }
};

} // namespace

// Building a store reads nothing: it starts with no slots, ids from 1, no tracker, and it hands
// back the same list it was given.
TEST(DataStore, NewStoreIsEmpty) {
    Sources sources;
    od::DataStore<Note> store(sources.list);
    EXPECT_EQ(store.slot_count(), 0u);
    EXPECT_EQ(store.next_id(), 1u);
    EXPECT_EQ(store.tracker(), nullptr);
    EXPECT_EQ(store.get(0), nullptr);
    EXPECT_EQ(store.package_sources(), sources.list);
}

TEST(DataStore, FindsItemsByPackageAndPathWithConsecutiveIds) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    source.add("common", "notes", "a.txt", text("first"));
    source.add("common", "notes", "sub/b.txt", text("second"));
    source.add("common", "notes", "c.txt", text("third"));
    od::DataStore<Note> store(sources.list);

    EXPECT_EQ(*store.find_id("common", "sub/b.txt"), 2u);
    EXPECT_EQ(*store.find_id("common", "a.txt"), 1u);
    EXPECT_EQ(*store.find_id("common", "c.txt"), 3u);
    EXPECT_EQ(store.get(2)->text, "second");
    // Slot 0 stays empty and one slot waits past the last id.
    EXPECT_EQ(store.slot_count(), 5u);
    EXPECT_EQ(store.get(0), nullptr);
    EXPECT_EQ(store.get(4), nullptr);
    // An index far past the slot count returns null, just like the unused slot 0.
    EXPECT_EQ(store.get(99), nullptr);
    EXPECT_EQ(store.next_id(), 4u);
    // Later lookups read nothing.
    const auto opened = source.counts().open_file;
    EXPECT_EQ(*store.find_id("common", "c.txt"), 3u);
    EXPECT_EQ(source.counts().open_file, opened);
    // The package was listed once, so the repeated lookup only consulted what the first load
    // committed.
    EXPECT_EQ(source.counts().iter_entries, 1);
}

TEST(DataStore, SkipsPathsTheKindRefusesAndEmptyPaths) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    source.add("common", "notes", "upper.TXT", text("x"));
    source.add("common", "notes", "marker.txt.filtered", text("x"));
    source.add("common", "notes", "txt", text("x"));
    // An entry that is listed with an empty path and has no file behind it.
    source.add_listed("common", "notes", "");
    source.add("common", "notes", "ok.txt", text("x"));
    od::DataStore<Note> store(sources.list);

    EXPECT_EQ(*store.find_id("common", "ok.txt"), 1u);
    for (const char* path : {"upper.TXT", "marker.txt.filtered", "txt", ""}) {
        auto id = store.find_id("common", path);
        ASSERT_FALSE(id) << path;
        EXPECT_EQ(id.error(), od::DataError::data_not_found()) << path;
    }
    // Only ok.txt was opened, so refused and empty paths are dropped before any file is read.
    EXPECT_EQ(source.counts().open_file, 1);
}

TEST(DataStore, LoadPackageReportsWhetherItWasLoadedBefore) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    source.add("common", "notes", "a.txt", text("x"));
    od::DataStore<Note> store(sources.list);
    // load_package returns whether the package was already loaded: false on the first call, true
    // on the second, with the package listed only once.
    EXPECT_EQ(*store.load_package("common"), false);
    EXPECT_EQ(*store.load_package("common"), true);
    EXPECT_EQ(source.counts().iter_entries, 1);
    // has_package is still asked on each call, although listing happens only once.
    EXPECT_EQ(source.counts().has_package, 2);
}

TEST(DataStore, PackageNameWithSlashIsBadNameAndAsksNoSource) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    source.add("common", "notes", "a.txt", text("x"));
    od::DataStore<Note> store(sources.list);
    // A slash at the start, inside or at the end of a package name gives BadName before any source
    // is asked.
    for (const char* package : {"com/mon", "/common", "common/"}) {
        auto id = store.find_id(package, "a.txt");
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error(), od::DataError::bad_name());
    }
    EXPECT_EQ(source.counts().has_package, 0);
}

TEST(DataStore, NamesThatAreNoPackageFolderAreNotFoundAndAskNoSource) {
    // Resolved by the filesystem, these names would reach the root itself,
    // the folder above it, or (cut at the NUL) the package "common".
    TempDir dir;
    dir.write("notes/escaped.txt", "beside the root");
    dir.write("root/notes/root.txt", "in the root");
    dir.write("root/common/notes/a.txt", "in a package");
    Sources sources;
    sources.list->add_source(
        std::make_unique<od::FilesystemSource>((dir.path() / "root").string()));
    // Added after the filesystem source, so it is asked first; its has_package count of zero shows
    // that these names were refused before any source was consulted.
    auto& asked_first = sources.add(std::make_unique<MemorySource>());
    struct Case {
        const char* name;
        std::string package;
        const char* path;
    };
    const Case cases[] = {
        {"empty", "", "root.txt"},
        {"dot", ".", "root.txt"},
        {"dot dot", "..", "escaped.txt"},
        {"NUL byte", std::string("common\0x", 8), "notes/a.txt"},
    };
    od::DataStore<Note> store(sources.list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto id = store.find_id(c.package, c.path);
        // Printing the loaded text on success makes a wrongly found file show up in the failure
        // message, instead of as a bare id.
        EXPECT_EQ(id ? "loaded: " + store.get(*id)->text : id.error().to_string(),
                  "PackageNotFound");
    }
    EXPECT_EQ(asked_first.counts().has_package, 0);
    // The real package still loads through the filesystem source, so the refusals above came from
    // the names and not from a broken source.
    EXPECT_EQ(store.get(*store.find_id("common", "a.txt"))->text, "in a package");
}

TEST(DataStore, FileNamedInAnotherEncodingIsLeftOutAndTheRestLoads) {
    test_support::start_log_capture();
    TempDir dir;
    dir.write("common/notes/objects.txt", "good");
    // A file name whose bytes are not valid UTF-8.
    dir.write("common/notes/copy\xFF.txt", "named in Latin-1");
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
    od::DataStore<Note> store(sources);
    // The good file still loads alongside the bad name.
    auto id = store.find_id("common", "objects.txt");
    ASSERT_TRUE(id) << id.error().to_string();
    EXPECT_EQ(store.get(*id)->text, "good");
    // Looking the name up in its replaced form finds nothing, so the file was left out rather than
    // stored under a repaired name.
    EXPECT_EQ(store.find_id("common", "copy\xEF\xBF\xBD.txt").error(),
              od::DataError::data_not_found());
    // Leaving the file out logs exactly one warning.
    ASSERT_EQ(test_support::log_lines().size(), 1u);
    EXPECT_EQ(test_support::log_lines()[0].level, orvane::log::Level::Warn);
}

TEST(DataStore, FolderNameWithSlashIsBadName) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    // The package exists but lists no folders; the BadName comes from the kind's folder name,
    // checked before any listing.
    source.add_package("common");
    od::DataStore<SlashedKind> store(sources.list);
    auto loaded = store.load_package("common");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), od::DataError::bad_name());
    EXPECT_EQ(source.counts().iter_entries, 0);
}

TEST(DataStore, MissingPackageIsAskedForAgain) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    od::DataStore<Note> store(sources.list);
    // A missing package is not remembered as missing: each lookup asks the source again, as the
    // counter rising with each attempt shows.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto id = store.find_id("common", "a.txt");
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error(), od::DataError::package_not_found());
        EXPECT_EQ(source.counts().has_package, attempt);
    }
    // Once a source has it, it loads.
    source.add("common", "notes", "a.txt", text("x"));
    EXPECT_EQ(*store.find_id("common", "a.txt"), 1u);
}

TEST(DataStore, PackageThatVanishesBetweenTheTwoQuestionsIsNotFound) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    source.add("common", "notes", "a.txt", text("x"));
    // has_package answers true only to the first question. The store's second question therefore
    // sees the package gone, and the load stops before anything is listed.
    source.vanish_after_first_question();
    od::DataStore<Note> store(sources.list);
    auto id = store.find_id("common", "a.txt");
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(), od::DataError::package_not_found());
    EXPECT_EQ(source.counts().iter_entries, 0);
}

// Sources are asked starting from the one added last. third has no common, so second supplies the
// whole package, and first's extra file there is never seen. Packages are not merged across
// sources.
TEST(DataStore, SourceAddedLastWins) {
    Sources sources;
    auto& first = sources.add(std::make_unique<MemorySource>("first"));
    auto& second = sources.add(std::make_unique<MemorySource>("second"));
    auto& third = sources.add(std::make_unique<MemorySource>("third"));
    first.add("common", "notes", "only-first.txt", text("first"));
    first.add("common", "notes", "shared.txt", text("first"));
    second.add("common", "notes", "shared.txt", text("second"));
    first.add("other", "notes", "x.txt", text("first"));
    od::DataStore<Note> store(sources.list);

    EXPECT_EQ(store.get(*store.find_id("common", "shared.txt"))->text, "second");
    EXPECT_EQ(store.find_id("common", "only-first.txt").error(), od::DataError::data_not_found());
    EXPECT_EQ(first.counts().iter_entries, 0);
    // third was asked only once, for common; the later lookups in that package were answered from
    // what was already loaded.
    EXPECT_EQ(third.counts().has_package, 1);
    // A package only the first source has comes from it.
    EXPECT_EQ(store.get(*store.find_id("other", "x.txt"))->text, "first");
}

// Each store numbers its own kind from 1, and a later package continues after the ids that an
// earlier package committed in the same store.
TEST(DataStore, IdsAreCountedPerStoreAndOnFromTheLastLoad) {
    TempDir dir;
    dir.write("one/sheets/a.png", datapack_test::encode_png({}));
    dir.write("one/sounds/a.wav", datapack_test::encode_wav({.data = {1, 2}}));
    dir.write("two/sheets/b.png", datapack_test::encode_png({}));
    dir.write("two/sheets/c.png", datapack_test::encode_png({}));
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
    od::DataStore<od::Sheet> sheets(sources);
    od::DataStore<od::Sound> sounds(sources);

    auto sheet = sheets.find_id("one", "a.png");
    auto sound = sounds.find_id("one", "a.wav");
    ASSERT_TRUE(sheet) << sheet.error().to_string();
    ASSERT_TRUE(sound) << sound.error().to_string();
    EXPECT_EQ(*sheet, 1u);
    EXPECT_EQ(*sound, 1u);
    const auto b = *sheets.find_id("two", "b.png");
    const auto c = *sheets.find_id("two", "c.png");
    // b and c share a package whose listing order comes from the filesystem, so only the pair of
    // ids 2 and 3 is fixed, not which name gets which.
    EXPECT_EQ(std::min(b, c), 2u);
    EXPECT_EQ(std::max(b, c), 3u);
    EXPECT_EQ(sheets.get(0), nullptr);
    EXPECT_EQ(sounds.get(0), nullptr);
}

TEST(DataStore, PackageWithoutTheKindFolderLoadsEmpty) {
    TempDir dir;
    dir.write("common/sheets/a.png", datapack_test::encode_png({}));
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
    od::DataStore<od::Sound> sounds(sources);
    // A package that lacks the kind's folder still loads, as empty and newly loaded, and takes no
    // ids.
    EXPECT_EQ(*sounds.load_package("common"), false);
    EXPECT_EQ(sounds.find_id("common", "a.wav").error(), od::DataError::data_not_found());
    EXPECT_EQ(sounds.next_id(), 1u);
}

TEST(DataStore, FailedLoadCommitsNothingAndLeavesThePackageLoaded) {
    Sources sources;
    auto& source = sources.add(std::make_unique<MemorySource>());
    source.add("common", "notes", "good.txt", text("fine"));
    source.add("common", "notes", "bad.txt", text("bad"));
    source.add("common", "notes", "later.txt", text("never read"));
    source.add("other", "notes", "x.txt", text("x"));
    od::DataStore<Note> store(sources.list);
    // Attaches a tracker, so the test can also check that an abandoned load queued nothing for
    // preparation.
    auto tracked = od::PreparedStore<Note, int>::create(store, nullptr);
    ASSERT_TRUE(tracked);

    auto first = store.find_id("common", "good.txt");
    ASSERT_FALSE(first);
    // The error names the file that failed, not the one looked up.
    EXPECT_EQ(first.error(), od::DataError::bad_data("bad note").at_path("bad.txt"));
    // There were two opens, good.txt and then bad.txt; the failure of bad.txt stopped the load
    // before later.txt was read.
    EXPECT_EQ(source.counts().open_file, 2);
    // Nothing from the failed package is kept, not even good.txt, which loaded fine.
    EXPECT_EQ(store.slot_count(), 0u);
    EXPECT_EQ(store.next_id(), 1u);
    EXPECT_TRUE(store.tracker()->shared()->to_prepare.empty());

    // The package counts as loaded: DataNotFound, and nothing is read again.
    for (const char* path : {"good.txt", "bad.txt", "later.txt"}) {
        EXPECT_EQ(store.find_id("common", path).error(), od::DataError::data_not_found());
    }
    EXPECT_EQ(*store.load_package("common"), true);
    EXPECT_EQ(source.counts().open_file, 2);
    EXPECT_EQ(source.counts().iter_entries, 1);

    // The next package starts at id 1 since nothing was committed.
    EXPECT_EQ(*store.find_id("other", "x.txt"), 1u);
}

TEST(DataStore, ListingErrorAndBadEntryPathsAbandonTheLoad) {
    struct Case {
        const char* name;
        void (*fill)(MemorySource&);
        od::DataError expected;
    };
    const Case cases[] = {
        {"listing error",
         [](MemorySource& s) {
             s.add("common", "notes", "a.txt", text("x"));
             // An empty entry after a good one: the memory iterator yields a generic listing error
             // when it reaches it.
             s.add_list_error("common", "notes");
         },
         od::DataError::package_list(od::PackageListError::generic())},
        {"leading slash",
         [](MemorySource& s) {
             s.add("common", "notes", "a.txt", text("x"));
             // A listed path with a leading slash gives BadName, even though a good entry came
             // before it.
             s.add_listed("common", "notes", "/b.txt");
         },
         od::DataError::bad_name()},
        {"trailing slash", [](MemorySource& s) { s.add_listed("common", "notes", "folder/"); },
         od::DataError::bad_name()},
        {"listed file that cannot be opened",
         [](MemorySource& s) { s.add_listed("common", "notes", "gone.txt"); },
         od::DataError::package_list(
             od::PackageListError::io_error(od::IoError::from_errno(ENOENT)))
             .at_path("gone.txt")},
    };
    // In every case the load is abandoned, no slot is committed and the package still counts as
    // loaded, so the second lookup reports DataNotFound instead of retrying.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        auto& source = sources.add(std::make_unique<MemorySource>());
        c.fill(source);
        od::DataStore<Note> store(sources.list);
        auto id = store.find_id("common", "a.txt");
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error(), c.expected);
        EXPECT_EQ(store.slot_count(), 0u);
        EXPECT_EQ(store.find_id("common", "a.txt").error(), od::DataError::data_not_found());
    }
}

// has_package here takes shared access to the list while the store is loading from it; the store
// holds the list exclusively during a load, so the borrow check ends the process.
TEST(DataStore, SourceListIsHeldExclusivelyDuringALoad) {
    // A source that looks at the shared list while the store loads from it.
    class Peeking final : public od::PackageSource {
    public:
        explicit Peeking(od::PackageSourceList& list) : list_(list) {}
        std::string root_path() const override { return "peeking"; }
        bool has_package(std::string_view) override {
            auto shared = list_.shared(); // conflicts with the load's exclusive access
            return true;
        }
        std::vector<std::string> list_packages() override { return {}; }
        od::Result<std::unique_ptr<od::PackageFile>, od::PackageListError>
        open_file(std::string_view) override {
            return od::fail(od::PackageListError::generic());
        }
        std::unique_ptr<od::EntryIter> iter_entries(std::string_view, std::string_view) override {
            return nullptr;
        }

    private:
        od::PackageSourceList& list_;
    };
    // The block runs in a death-test child process, so the abort is expected and matched by its
    // message.
    EXPECT_DEATH(
        {
            auto list = od::PackageSourceList::create();
            list->add_source(std::make_unique<Peeking>(*list));
            od::DataStore<Note> store(list);
            (void)store.find_id("common", "a.txt");
        },
        "PackageSourceList is already borrowed exclusively");
}

// Adding a source needs exclusive access, so it aborts while a shared borrow is still alive.
TEST(DataStore, AddingASourceWhileTheListIsBorrowedIsFatal) {
    EXPECT_DEATH(
        {
            auto list = od::PackageSourceList::create();
            auto shared = list->shared();
            list->add_source(std::make_unique<MemorySource>());
        },
        "PackageSourceList is already borrowed");
}

TEST(DataError, TextForms) {
    const struct {
        od::DataError error;
        const char* text;
    } cases[] = {
        {od::DataError::package_not_found(), "PackageNotFound"},
        {od::DataError::data_not_found(), "DataNotFound"},
        {od::DataError::bad_name(), "BadName"},
        {od::DataError::package_list(od::PackageListError::generic()), "PackageListError(Generic)"},
        {od::DataError::package_list(
             od::PackageListError::io_error(od::IoError::from_errno(ENOENT))),
         "PackageListError(IoError(No such file or directory (os error 2)))"},
        {od::DataError::io(od::IoError::from_errno(EIO)),
         "IoError(Input/output error (os error 5))"},
        {od::DataError::bad_data("common/sheets/a.png: unexpected EOF"),
         "BadData(\"common/sheets/a.png: unexpected EOF\")"},
        {od::DataError::bad_data("say \"hi\" \\ back"), "BadData(\"say \\\"hi\\\" \\\\ back\")"},
    };
    // to_string and fmt formatting must give the same text for every case.
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.text);
        EXPECT_EQ(fmt::format("{}", c.error), c.text);
    }
    using namespace std::string_literals;
    EXPECT_EQ(od::DataError::bad_data("tab\there\nline\r\x01\x7f"s + '\0' + "end").to_string(),
              "BadData(\"tab\\there\\nline\\r\\u{1}\\u{7f}\\0end\")");
    // Bytes of non-ASCII text are kept.
    EXPECT_EQ(od::DataError::bad_data("caf\xC3\xA9").to_string(), "BadData(\"caf\xC3\xA9\")");
}
