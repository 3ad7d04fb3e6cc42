/*
 * Exercises the tile-token, sprite-sort, camera and actor systems inside GameSceneFixture. Each
 * helper spawns an entity through control() and then calls scene.flush(), so the new components
 * are visible before think() runs one tick of a system. The tests seed components, tick a system
 * once or more, and read the results back with get<> or directly from a component store.
 */
#include "game_fixture.hpp"
#include "objects/tilemap.hpp"
#include "objects/tiletoken.hpp"
#include "systems.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace zandrel;
using namespace zandrel::components;
using objects::tilemap::Tilemap;
using objects::tiletoken::TileToken;
using objects::tiletoken::TileTokenSystem;

struct ObjectSystems : zandrel::testing::GameSceneFixture {
    // Gives the entity both a Physical at (x, y) and a Tilemap; the token tests show that a token
    // is placed only against a map entity that has both.
    Entity add_tilemap(double x, double y) {
        Physical p;
        p.position_x = x;
        p.position_y = y;
        const Entity e = control().spawn().with(p).with(Tilemap{}).build();
        scene.flush();
        return e;
    }
    // With with_physical false, the token has no Physical to receive a pixel position; this builds
    // the case the system must skip.
    Entity add_token(TileToken token, bool with_physical = true) {
        auto builder = control().spawn();
        builder.with(token);
        if (with_physical) builder.with(Physical{});
        const Entity e = builder.build();
        scene.flush();
        return e;
    }
    Entity add_sprite(float depth) {
        Sprite s;
        s.depth = depth;
        const Entity e = control().spawn().with(s).build();
        scene.flush();
        return e;
    }
    // Lists Sprite owners in the store's element order, which is the order SpriteSortSystem
    // rearranges.
    std::vector<Entity> sprite_order() {
        std::vector<Entity> order;
        for (auto [owner, sprite] : components().store<Sprite>()->elements())
            order.push_back(owner);
        return order;
    }
};

// Tile coordinates scale by 24 pixels: tile 10 gives 240, tile 8 gives 192, tile 10.5 gives 252. A
// tile velocity of 0.125 per tick becomes 3.0 pixels per tick.
TEST_F(ObjectSystems, TileTokensBecomePixelPositions) {
    const Entity map = add_tilemap(0, 0);
    TileToken start;
    start.tile_x = 10;
    start.tile_y = 8;
    start.tilemap = map;
    TileToken moving = start;
    moving.tile_x = 10.5;
    moving.tile_velocity_x = 0.125;
    const Entity a = add_token(start);
    const Entity b = add_token(moving);

    TileTokenSystem system;
    think(system);
    EXPECT_EQ(get<Physical>(a)->position_x, 240.0);
    EXPECT_EQ(get<Physical>(a)->position_y, 192.0);
    EXPECT_EQ(get<Physical>(b)->position_x, 252.0);
    EXPECT_EQ(get<Physical>(b)->velocity_x, 3.0);
    EXPECT_EQ(get<Physical>(b)->velocity_y, 0.0);

    // The tile map's position is the origin of its cells.
    const Entity shifted = add_tilemap(100, -50);
    // With the map at (100, -50): x = 10.5 · 24 + 100 = 352 and y = 8 · 24 − 50 = 142.
    moving.tilemap = shifted;
    const Entity c = add_token(moving);
    think(system);
    EXPECT_EQ(get<Physical>(c)->position_x, 352.0);
    EXPECT_EQ(get<Physical>(c)->position_y, 142.0);
}

// A token is placed only if its tilemap handle names a live entity that has both Tilemap and
// Physical, and the token has its own Physical. The stale handle, the missing Physical and the map
// without a Tilemap each leave the position untouched.
TEST_F(ObjectSystems, TokensWithoutALiveTileMapOrPositionAreSkipped) {
    const Entity map = add_tilemap(0, 0);
    TileToken token;
    token.tile_x = 3;
    token.tilemap = Entity{map.id, map.generation + 1}; // a stale handle
    const Entity stale = add_token(token);
    token.tilemap = map;
    add_token(token, false); // no Physical of its own
    const Entity not_a_map = add_token(token);
    token.tilemap = not_a_map; // has a Physical but no Tilemap
    const Entity wrong = add_token(token);

    TileTokenSystem system;
    think(system);
    EXPECT_EQ(get<Physical>(stale)->position_x, 0.0);
    EXPECT_EQ(get<Physical>(wrong)->position_x, 0.0);
    // not_a_map points at the real map, so it lands at 3 · 24 = 72 even though the wrong token
    // uses it as a map.
    EXPECT_EQ(get<Physical>(not_a_map)->position_x, 72.0);
}

// Sorts by ascending depth. Sprites of equal depth keep their spawn order a, b, c. Ticking three
// times shows that sorting again does not reorder equal depths.
TEST_F(ObjectSystems, SpritesSortStablyByDepth) {
    const Entity deep = add_sprite(10.0f);
    const Entity a = add_sprite(0.0f);
    const Entity b = add_sprite(0.0f);
    const Entity middle = add_sprite(5.0f);
    const Entity c = add_sprite(0.0f);
    SpriteSortSystem sort;
    for (int i = 0; i < 3; ++i)
        think(sort);
    // Reading depths back by entity after the sort checks that lookups still find each entity's
    // own Sprite.
    EXPECT_EQ(sprite_order(), (std::vector<Entity>{a, b, c, middle, deep}));
    // The index follows the moved elements.
    EXPECT_EQ(get<Sprite>(deep)->depth, 10.0f);
    EXPECT_EQ(get<Sprite>(middle)->depth, 5.0f);
}

// A NaN depth cannot be ordered, so the system must abort with a message containing "not a
// number"; EXPECT_DEATH runs the tick in a child process.
TEST_F(ObjectSystems, ANotANumberDepthIsFatal) {
    add_sprite(0.0f);
    add_sprite(std::numeric_limits<float>::quiet_NaN());
    SpriteSortSystem sort;
    EXPECT_DEATH(think(sort), "not a number");
}

// With no Camera singleton in the store, the first tick creates one with its positions and bounds
// all zero.
TEST_F(ObjectSystems, TheCameraIsCreatedAtTheOriginOnTheFirstTick) {
    CameraSystem camera;
    think(camera);
    const Camera* c = components().store<Camera>()->get_singleton();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, 0.0);
    EXPECT_EQ(c->previous_x, 0.0);
    EXPECT_EQ(c->last_y, 0.0);
    EXPECT_EQ(c->max_x, 0.0);
}

// The first tick clamps y = −20 up to min_y = 0. Both previous fields take the current, clamped
// position rather than any older last position.
TEST_F(ObjectSystems, TheCameraStaysInItsBoundsAndRemembersTheTickBefore) {
    {
        Camera start;
        start.x = 50;
        start.y = -20;
        start.min_x = 0;
        start.max_x = 100;
        start.min_y = 0;
        start.max_y = 100;
        components().store_mut<Camera>()->set_singleton(start);
    }
    CameraSystem camera;
    think(camera); // first tick: no jump from the old last position
    auto read = [&] { return *components().store<Camera>()->get_singleton(); };
    EXPECT_EQ(read().y, 0.0);
    EXPECT_EQ(read().previous_x, 50.0);
    EXPECT_EQ(read().previous_y, 0.0);

    // Setting x past max_x: the tick clamps it to 100. previous_x keeps 50, the value from before
    // this tick, and last_x records 100. One more tick moves 100 into previous_x.
    components().store_mut<Camera>()->get_singleton_mut()->x = 150;
    think(camera);
    EXPECT_EQ(read().x, 100.0);
    EXPECT_EQ(read().previous_x, 50.0);
    EXPECT_EQ(read().last_x, 100.0);
    think(camera);
    EXPECT_EQ(read().previous_x, 100.0);

    // Crossed bounds give the upper one; NaN bounds are ignored.
    {
        // Bounds are crossed here: min_x 30 is above max_x 20, and min_y is NaN.
        Camera& c = *components().store_mut<Camera>()->get_singleton_mut();
        c.min_x = 30;
        c.max_x = 20;
        c.x = 25;
        c.min_y = std::numeric_limits<double>::quiet_NaN();
        c.max_y = 10;
        c.y = 5;
    }
    // x = 25 lies between the crossed bounds and comes out as 20, the upper one. The NaN min_y is
    // ignored, and y = 5 stays because it is under max_y 10.
    think(camera);
    EXPECT_EQ(read().x, 20.0);
    EXPECT_EQ(read().y, 5.0);
}

// The second actor has no Sprite; ticking must leave it alone rather than fail.
TEST_F(ObjectSystems, ActorsPaintTheirSprites) {
    Actor actor;
    actor.animation_set = scene.scene_data().player_animations;
    const Entity e = control().spawn().with(Sprite{}).with(actor).build();
    Actor bare = actor;
    control().spawn().with(bare).build(); // an actor without a sprite
    scene.flush();

    ActorSystem system;
    think(system);
    const auto sprite = get<Sprite>(e);
    // Size, depth, origin and sheet come from the player animation set taken from the scene data.
    EXPECT_EQ(sprite->width, 64.0f);
    EXPECT_EQ(sprite->height, 32.0f);
    EXPECT_EQ(sprite->depth, 10.0f);
    EXPECT_EQ(sprite->origin_x, 0.75f);
    EXPECT_EQ(sprite->sheet, sheet);

    // The "left" animation mirrors the sprite by negating its width instead of using a separate
    // image.
    change<Actor>(e, [](Actor& a) { a.set_animation("left"); });
    think(system);
    EXPECT_EQ(get<Sprite>(e)->width, -64.0f);
    change<Actor>(e, [](Actor& a) { a.set_animation("up"); });
    think(system);
    // The "up" animation rotates the sprite by −π/2, rounded to float.
    EXPECT_EQ(get<Sprite>(e)->angle, -1.5707964f);
}

} // namespace
