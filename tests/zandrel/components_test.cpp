/*
 * Pins two things that the game's components rely on. The first is the type name that component
 * stores print for each component type, which must be the fully qualified name. The second is the
 * SpawnParam accessors. They read a parameter list by index and give a zero value when the index
 * is past the end or when the entry holds a different variant from the one asked for.
 */
#include "components.hpp"
#include "objects/background.hpp"
#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/hud.hpp"
#include "objects/player.hpp"
#include "objects/pointmarker.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "objects/title.hpp"

#include <orvane_core/type_id.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zandrel;

// The stores print these names in their log lines, so they are fixed.
TEST(Components, TypeNamesAreTheirFullNames) {
    using orvane::type_name;
    EXPECT_EQ(type_name<objects::player::Player>(), "zandrel::objects::player::Player");
    EXPECT_EQ(type_name<components::Physical>(), "zandrel::components::Physical");
    EXPECT_EQ(type_name<objects::tiletoken::TileToken>(), "zandrel::objects::tiletoken::TileToken");
    EXPECT_EQ(type_name<components::Sprite>(), "zandrel::components::Sprite");
    EXPECT_EQ(type_name<components::Actor>(), "zandrel::components::Actor");
    EXPECT_EQ(type_name<objects::tilemap::Tilemap>(), "zandrel::objects::tilemap::Tilemap");
    EXPECT_EQ(type_name<objects::fruit::Fruit>(), "zandrel::objects::fruit::Fruit");
    EXPECT_EQ(type_name<objects::pointmarker::PointMarker>(),
              "zandrel::objects::pointmarker::PointMarker");
    EXPECT_EQ(type_name<objects::banner::Banner>(), "zandrel::objects::banner::Banner");
    EXPECT_EQ(type_name<objects::burst::Burst>(), "zandrel::objects::burst::Burst");
    EXPECT_EQ(type_name<components::Camera>(), "zandrel::components::Camera");
    EXPECT_EQ(type_name<objects::background::Background>(),
              "zandrel::objects::background::Background");
    EXPECT_EQ(type_name<objects::hud::Hud>(), "zandrel::objects::hud::Hud");
    EXPECT_EQ(type_name<objects::title::Title>(), "zandrel::objects::title::Title");
}

TEST(SpawnParam, MissingOrMistypedParametersReadAsZero) {
    const Entity map{4, 2};
    const std::vector<SpawnParam> params{SpawnParam(map), SpawnParam(std::int32_t{-7}),
                                         SpawnParam(1.5)};
    // When the variant matches, each accessor gives back exactly the value stored at its index.
    EXPECT_EQ(SpawnParam::entity_at(params, 0), map);
    EXPECT_EQ(SpawnParam::int_at(params, 1), -7);
    EXPECT_EQ(SpawnParam::float_at(params, 2), 1.5);
    // Another variant than asked for.
    EXPECT_EQ(SpawnParam::int_at(params, 0), 0);
    EXPECT_EQ(SpawnParam::float_at(params, 1), 0.0);
    EXPECT_EQ(SpawnParam::entity_at(params, 2), Entity{});
    // Past the end.
    EXPECT_EQ(SpawnParam::int_at(params, 3), 0);
    // An empty list reads as the default entity, written here as {0, 0} to show that both parts
    // are zero.
    EXPECT_EQ(SpawnParam::entity_at({}, 0), (Entity{0, 0}));
}

} // namespace
