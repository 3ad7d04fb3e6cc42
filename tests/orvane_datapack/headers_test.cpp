/*
 * Includes the datapack headers together and runs the basic prepared-store flow on them. Three
 * data stores share one source list, a prepared store connects to the shader store and syncs with
 * it twice, and a second create on the same shader store is refused with the AlreadyConnected
 * kind.
 */
#include <gtest/gtest.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/prepared_store.hpp>
#include <orvane_datapack/shader.hpp>
#include <orvane_datapack/sheet.hpp>
#include <orvane_datapack/sound.hpp>

namespace od = orvane::datapack;

namespace {

struct Handle {
    od::DataId id;
};

class Preparer final : public od::DataPreparer<od::Shader, Handle> {
public:
    // prepare only wraps the id into a Handle, and unprepare has nothing to release, which is all
    // the interface asks for here.
    Handle prepare(od::Shader&, od::DataId id) override { return {id}; }
    void unprepare(Handle&, od::DataId) override {}
};

} // namespace

TEST(DataPackHeaders, StoresConnectAndSync) {
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>("data"));
    od::DataStore<od::Sheet> sheets(sources);
    od::DataStore<od::Sound> sounds(sources);
    od::DataStore<od::Shader> shaders(sources);
    auto prepared = od::PreparedStore<od::Shader, Handle>::create(shaders, std::make_unique<Preparer>());
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->sync(shaders));
    EXPECT_EQ(prepared->sync(shaders).has_value(), true);
    auto again = od::PreparedStore<od::Shader, Handle>::create(shaders, std::make_unique<Preparer>());
    ASSERT_FALSE(again);
    EXPECT_EQ(od::kind_name(again.error()), "AlreadyConnected");
}
