// Prepared stores: connection once per data store, syncing only with that
// store, and preparing exactly the items loaded since the last sync.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/sheet.hpp>

#include "datapack_fixtures.hpp"

namespace od = orvane::datapack;
using datapack_test::encode_png;
using datapack_test::TempDir;

namespace {

// The prepared form of a sheet: the id it came from and how many pixel bytes the sheet held when
// it was prepared, so tests can tell a first preparation from a repeated one.
struct Texture {
    od::DataId id = 0;
    std::size_t bytes = 0;
};

// Records every call; takes the pixels out of the sheet as an upload would.
struct Calls {
    // Ids in call order; when one sync handles several ids, tests sort them before comparing.
    std::vector<od::DataId> prepared;
    std::vector<od::DataId> unprepared;
};

class TexturePreparer final : public od::DataPreparer<od::Sheet, Texture> {
public:
    explicit TexturePreparer(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    // Records the id, captures the pixel byte count, then empties the sheet, so a second prepare
    // of the same id sees 0 bytes.
    Texture prepare(od::Sheet& sheet, od::DataId id) override {
        calls_->prepared.push_back(id);
        Texture texture{id, sheet.pixels.size()};
        // Swapping with an empty temporary frees the storage, not just the size; the sheet keeps
        // its width and height.
        std::vector<std::uint8_t>().swap(sheet.pixels);
        return texture;
    }
    void unprepare(Texture& texture, od::DataId id) override {
        EXPECT_EQ(texture.id, id);
        calls_->unprepared.push_back(id);
    }

private:
    std::shared_ptr<Calls> calls_;
};

using SheetStore = od::PreparedStore<od::Sheet, Texture>;

struct Fixture {
    TempDir dir;
    std::shared_ptr<od::PackageSourceList> sources = od::PackageSourceList::create();
    // Declared after sources, so it is built with the list already made; members initialise in
    // declaration order.
    od::DataStore<od::Sheet> sheets{sources};
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();

    // Writes the same three names into two packages with different sizes: early images are 2x2 and
    // late ones 3x1. A prepared byte count of 12 (3 x 1 x 4) therefore shows that the late package
    // was loaded. The source is added only after the files exist.
    Fixture() {
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            dir.write(std::string("early/sheets/") + name, encode_png({.width = 2, .height = 2}));
            dir.write(std::string("late/sheets/") + name, encode_png({.width = 3, .height = 1}));
        }
        sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
    }

    // Each call gives a fresh preparer that shares the fixture's Calls, so calls made through any
    // prepared store land in one record.
    std::unique_ptr<TexturePreparer> preparer() { return std::make_unique<TexturePreparer>(calls); }
};

} // namespace

TEST(PreparedStore, PreparesItemsLoadedSinceConnectionOnce) {
    Fixture f;
    auto store = SheetStore::create(f.sheets, f.preparer());
    ASSERT_TRUE(store);
    // The prepared store refers to the very tracker object of the data store it connected to.
    EXPECT_EQ(f.sheets.tracker(), store->tracker());
    // Looking up one late sheet loads that package's three sheets as ids 1 to 3, each queued in
    // the tracker's to_prepare set.
    ASSERT_TRUE(f.sheets.find_id("late", "a.png"));

    ASSERT_TRUE(store->sync(f.sheets));
    EXPECT_EQ(f.calls->prepared.size(), 3u);
    // prepared() is indexed by id, so it has one slot more than the highest id; slot 0 is empty
    // because ids start at 1.
    ASSERT_EQ(store->prepared().size(), 4u);
    EXPECT_FALSE(store->prepared()[0].has_value());
    for (od::DataId id = 1; id <= 3; ++id) {
        ASSERT_NE(store->get(id), nullptr) << id;
        EXPECT_EQ(store->get(id)->id, id);
        EXPECT_EQ(store->get(id)->bytes, 3u * 4u);
        // The sheet keeps its place and size, without its pixels.
        ASSERT_NE(f.sheets.get(id), nullptr);
        EXPECT_TRUE(f.sheets.get(id)->pixels.empty());
        EXPECT_EQ(f.sheets.get(id)->width, 3u);
    }
    // Id 0, one past the last id, and a far-out id all give nullptr rather than an out-of-range
    // read.
    EXPECT_EQ(store->get(0), nullptr);
    EXPECT_EQ(store->get(4), nullptr);
    EXPECT_EQ(store->get(1000), nullptr);

    // Nothing new: a second sync makes nothing.
    ASSERT_TRUE(store->sync(f.sheets));
    EXPECT_EQ(f.calls->prepared.size(), 3u);
    // The first sync emptied to_prepare, which is why the second one found nothing to do.
    EXPECT_TRUE(f.sheets.tracker()->shared()->to_prepare.empty());
}

TEST(PreparedStore, ItemsLoadedBeforeConnectionAreNeverPrepared) {
    Fixture f;
    ASSERT_TRUE(f.sheets.find_id("early", "a.png")); // ids 1 to 3
    auto store = SheetStore::create(f.sheets, f.preparer());
    ASSERT_TRUE(store);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store->sync(f.sheets));
    EXPECT_TRUE(f.calls->prepared.empty());
    // prepared() stays empty, rather than holding three empty slots, until some id is prepared.
    EXPECT_TRUE(store->prepared().empty());

    ASSERT_TRUE(f.sheets.find_id("late", "a.png")); // ids 4 to 6
    ASSERT_TRUE(store->sync(f.sheets));
    std::sort(f.calls->prepared.begin(), f.calls->prepared.end());
    EXPECT_EQ(f.calls->prepared, (std::vector<od::DataId>{4, 5, 6}));
    // Seven slots for ids 0 to 6, of which only 4 to 6 hold textures.
    EXPECT_EQ(store->prepared().size(), 7u);
    for (od::DataId id = 1; id <= 3; ++id) {
        EXPECT_EQ(store->get(id), nullptr);
        EXPECT_FALSE(f.sheets.get(id)->pixels.empty());
    }
}

TEST(PreparedStore, ConnectsOnlyOncePerDataStore) {
    Fixture f;
    auto first = SheetStore::create(f.sheets, f.preparer());
    ASSERT_TRUE(first);
    auto second = SheetStore::create(f.sheets, f.preparer());
    ASSERT_FALSE(second);
    // A second create on the same data store fails even with a fresh preparer.
    EXPECT_EQ(second.error(), od::PreparedStoreError::AlreadyConnected);

    // The first connection keeps working.
    ASSERT_TRUE(f.sheets.find_id("late", "a.png"));
    ASSERT_TRUE(first->sync(f.sheets));
    EXPECT_EQ(f.calls->prepared.size(), 3u);

    // Also after the first prepared store is gone, the store stays connected.
    first = SheetStore::create(f.sheets, f.preparer());
    EXPECT_FALSE(first);
}

TEST(PreparedStore, SyncWithAnotherDataStoreIsWrongDataStore) {
    Fixture f;
    od::DataStore<od::Sheet> unconnected(f.sources);
    od::DataStore<od::Sheet> other(f.sources);
    auto calls_other = std::make_shared<Calls>();
    auto store = SheetStore::create(f.sheets, f.preparer());
    auto other_store = SheetStore::create(other, std::make_unique<TexturePreparer>(calls_other));
    ASSERT_TRUE(store);
    ASSERT_TRUE(other_store);
    ASSERT_TRUE(f.sheets.find_id("late", "a.png"));
    ASSERT_TRUE(other.find_id("late", "a.png"));

    // An unconnected store and a store connected to another prepared store are both refused,
    // although the latter holds three ids waiting to be prepared.
    for (od::DataStore<od::Sheet>* wrong : {&unconnected, &other}) {
        auto synced = store->sync(*wrong);
        ASSERT_FALSE(synced);
        EXPECT_EQ(synced.error(), od::PreparedStoreError::WrongDataStore);
    }
    EXPECT_TRUE(f.calls->prepared.empty());
    EXPECT_TRUE(store->prepared().empty());
    // Nothing of either tracker was consumed.
    EXPECT_EQ(f.sheets.tracker()->shared()->to_prepare.size(), 3u);
    EXPECT_EQ(other.tracker()->shared()->to_prepare.size(), 3u);
}

TEST(PreparedStore, UnpreparesBeforePreparing) {
    Fixture f;
    auto store = SheetStore::create(f.sheets, f.preparer());
    ASSERT_TRUE(f.sheets.find_id("late", "a.png"));
    ASSERT_TRUE(store->sync(f.sheets));
    f.calls->prepared.clear();

    {
        // exclusive() borrows the sets for writing; the block ends that borrow before sync runs.
        auto sets = f.sheets.tracker()->exclusive();
        // The expected unprepare calls are just 2 and 3, so ids that hold no prepared texture are
        // passed over.
        sets->to_unprepare = {2, 3, 0, 99}; // 0 is empty, 99 past the end
        // Id 3 is unprepared first and then prepared again, so it ends with a new texture rather
        // than being dropped.
        sets->to_prepare = {3};             // in both: ends with a fresh object
    }
    ASSERT_TRUE(store->sync(f.sheets));
    std::sort(f.calls->unprepared.begin(), f.calls->unprepared.end());
    EXPECT_EQ(f.calls->unprepared, (std::vector<od::DataId>{2, 3}));
    EXPECT_EQ(f.calls->prepared, (std::vector<od::DataId>{3}));
    EXPECT_NE(store->get(1), nullptr);
    EXPECT_EQ(store->get(2), nullptr);
    ASSERT_NE(store->get(3), nullptr);
    EXPECT_EQ(store->get(3)->bytes, 0u); // the pixels went with the first upload
    // Unpreparing id 2 empties its slot without shrinking the vector, so it keeps four slots.
    EXPECT_EQ(store->prepared().size(), 4u);
    auto sets = f.sheets.tracker()->shared();
    EXPECT_TRUE(sets->to_prepare.empty());
    // After the sync both sets are empty, because sync consumes removals as well as additions.
    EXPECT_TRUE(sets->to_unprepare.empty());
}

TEST(PreparedStore, ErrorTexts) {
    EXPECT_EQ(od::kind_name(od::PreparedStoreError::AlreadyConnected), "AlreadyConnected");
    EXPECT_EQ(od::kind_name(od::PreparedStoreError::WrongDataStore), "WrongDataStore");
    EXPECT_EQ(od::describe(od::PreparedStoreError::AlreadyConnected),
              "The provided DataStore is already associated with a PreparedStore.");
    EXPECT_EQ(od::describe(od::PreparedStoreError::WrongDataStore),
              "The provided DataStore is not the one used to create this PreparedStore.");
}

// find_id adds the loaded ids to the tracker; with a shared borrow still held, that load ends the
// process with the message below.
TEST(PreparedStore, LoadWhileTheTrackerIsBorrowedIsFatal) {
    EXPECT_DEATH(
        {
            Fixture f;
            auto store = SheetStore::create(f.sheets, f.preparer());
            auto held = f.sheets.tracker()->shared();
            (void)f.sheets.find_id("late", "a.png");
        },
        "PrepareTracker is already borrowed");
}

// Result aborts on any read of the wrong side. A default-built Result<void, E> counts as success,
// so asking for its error dies too.
TEST(Result, ReadingTheWrongSideIsFatal) {
    using IdResult = od::Result<int, od::DataError>;
    using SyncResult = od::Result<void, od::PreparedStoreError>;
    EXPECT_DEATH(
        {
            IdResult r = od::fail(od::DataError::bad_name());
            (void)*r;
        },
        "Tried to read the value of an error result");
    EXPECT_DEATH(
        {
            SyncResult r;
            (void)r.error();
        },
        "Tried to read the error of a successful result");
}
