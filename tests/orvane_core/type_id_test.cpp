/*
 * Checks that type_name spells a type with its full namespace and template arguments, and gives an
 * alias under its underlying type's spelling; and that type_id stays the same for one type but
 * differs across pointer, const and template-argument forms.
 */
#include <orvane_core/type_id.hpp>

#include <gtest/gtest.h>

namespace demo {
struct Position {};
template <typename T> struct Box {};
} // namespace demo

TEST(TypeId, NamesAreFullyQualified) {
    EXPECT_EQ(orvane::type_name<demo::Position>(), "demo::Position");
    EXPECT_EQ(orvane::type_name<demo::Box<int>>(), "demo::Box<int>");
    EXPECT_EQ(orvane::type_name<std::uint64_t>(), "long unsigned int");
}

TEST(TypeId, IdsAreFixedAndDistinct) {
    EXPECT_EQ(orvane::type_id<demo::Position>(), orvane::type_id<demo::Position>());
    EXPECT_NE(orvane::type_id<demo::Position>(), orvane::type_id<const demo::Position*>());
    EXPECT_NE(orvane::type_id<demo::Position>(), orvane::type_id<demo::Box<int>>());
    EXPECT_NE(orvane::type_id<demo::Box<int>>(), orvane::type_id<demo::Box<float>>());
}
