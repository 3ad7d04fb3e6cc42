/*
 * Runs the fruit, burst, point marker and banner systems tick by tick inside the game scene
 * fixture and checks the components and sound plays they leave behind. Objects come from
 * spawn_flushed, and each think() advances one system by one tick. Between thinks the fixture's
 * recorded sound plays and the GameState, with its phase and effects random stream, are set or
 * read. Fruit timing depends on the round phase set on the state before thinking. The other
 * objects are checked for size, fade and the think on which they disappear.
 */
#include "game_fixture.hpp"
#include "objects/banner.hpp"
#include "objects/burst.hpp"
#include "objects/fruit.hpp"
#include "objects/pointmarker.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zandrel;
using namespace zandrel::components;
using objects::fruit::Fruit;
using objects::fruit::FruitSystem;

constexpr DataId spawn_sound = 77;

struct TransientObjects : zandrel::testing::GameSceneFixture {
    Entity fruit(std::int32_t kind) {
        return spawn_flushed(ObjectKind::Fruit, 3, 3, {SpawnParam(Entity{}), SpawnParam(kind)});
    }
    // How many thinks of `system` an object survives.
    template <typename T> int lifetime_of(Entity e, orvane::ThinkerSystem& system) {
        int thinks = 0;
        // The cap of 1000 ends the loop if the object is never removed. The count includes the
        // think that removed it.
        while (get<T>(e) && thinks < 1000) {
            think(system);
            ++thinks;
        }
        return thinks;
    }
};

TEST_F(TransientObjects, ANewFruitPopsWithOneSound) {
    state().phase = RoundPhase::SpawningFruit;
    const Entity e = fruit(fruit_kind::apple);
    FruitSystem system(spawn_sound);
    think(system);
    // The first think plays the spawn sound once: half gain, pitch in [0.7, 1.0), relative and not
    // looping.
    ASSERT_EQ(sounds->plays.size(), 1u);
    const auto& play = sounds->plays[0];
    EXPECT_EQ(play.sound, spawn_sound);
    EXPECT_EQ(play.properties.gain, 0.5f);
    EXPECT_GE(play.properties.pitch, 0.7f);
    EXPECT_LT(play.properties.pitch, 1.0f);
    EXPECT_EQ(play.properties.falloff, 1.0f);
    EXPECT_TRUE(play.properties.relative);
    EXPECT_FALSE(play.properties.looping);
    // After that think the timer is 19, and scale and angle offset follow it: 1 + 0.3 * 19 = 6.7
    // and 0.1 * 19 = 1.9.
    EXPECT_EQ(get<Fruit>(e)->spawn_timer, 19);
    EXPECT_EQ(get<Actor>(e)->scale_x, 19.0f * 0.3f + 1.0f);
    EXPECT_EQ(get<Actor>(e)->scale_y, 19.0f * 0.3f + 1.0f);
    EXPECT_EQ(get<Actor>(e)->angle_offset, 19.0f * 0.1f);

    // Nineteen more thinks bring the timer to 0 with no further sound. Scale returns to 1, and age
    // has not started because the phase is SpawningFruit.
    for (int i = 0; i < 19; ++i)
        think(system);
    EXPECT_EQ(sounds->plays.size(), 1u);
    EXPECT_EQ(get<Fruit>(e)->spawn_timer, 0);
    EXPECT_EQ(get<Actor>(e)->scale_x, 1.0f);
    EXPECT_EQ(get<Actor>(e)->angle_offset, 0.0f);
    EXPECT_EQ(get<Fruit>(e)->age, 0);
}

TEST_F(TransientObjects, TheSpawnPitchComesFromTheEffectsStream) {
    GameState& s = state();
    // A copy of the effects stream taken before spawning predicts the pitches: one float32 draw
    // per fruit, in spawn order. The state's stream ends exactly two draws on.
    RandomStream expected = s.fx_rng;
    fruit(0);
    fruit(1);
    FruitSystem system(spawn_sound);
    think(system);
    ASSERT_EQ(sounds->plays.size(), 2u);
    EXPECT_EQ(sounds->plays[0].properties.pitch, expected.float32(0.7f, 1.0f));
    EXPECT_EQ(sounds->plays[1].properties.pitch, expected.float32(0.7f, 1.0f));
    EXPECT_EQ(state().fx_rng, expected);
}

TEST_F(TransientObjects, FruitAgeOnlyWhilePlaying) {
    const Entity e = fruit(fruit_kind::cherry);
    change<Fruit>(e, [](Fruit& f) { f.spawn_timer = 0; });
    FruitSystem system(spawn_sound);
    // None of these phases ages the fruit; only Playing adds one per think.
    for (RoundPhase phase :
         {RoundPhase::SpawningFruit, RoundPhase::GetReady, RoundPhase::RoundCleared,
          RoundPhase::AwaitBaseLayout, RoundPhase::NewBaseLayout, RoundPhase::GameOver}) {
        state().phase = phase;
        think(system);
    }
    EXPECT_EQ(get<Fruit>(e)->age, 0);
    state().phase = RoundPhase::Playing;
    think(system);
    EXPECT_EQ(get<Fruit>(e)->age, 1);

    // Age stops at 100000: two thinks from 99999 give 100000, not 100001. Ageing plays no sound.
    change<Fruit>(e, [](Fruit& f) { f.age = 99999; });
    think(system);
    think(system);
    EXPECT_EQ(get<Fruit>(e)->age, 100000);
    EXPECT_TRUE(sounds->plays.empty());
}

TEST_F(TransientObjects, BananasRipenAndOverripen) {
    state().phase = RoundPhase::Playing;
    const Entity banana = fruit(fruit_kind::banana);
    const Entity lemon = fruit(fruit_kind::lemon);
    FruitSystem system(spawn_sound);
    for (int i = 0; i < 20; ++i)
        think(system);                                 // the appearing effect
    EXPECT_EQ(get<Actor>(banana)->next_animation, 3u); // "unripe"
    // Age counts only after the 20-think appearing effect, so 119 more thinks give age 119.
    for (int i = 0; i < 119; ++i)
        think(system);
    EXPECT_EQ(get<Fruit>(banana)->age, 119);
    EXPECT_EQ(get<Actor>(banana)->next_animation, 3u);
    // The banana changes animation on the exact think that reaches age 120, and again at 360. The
    // lemon keeps its own animation throughout.
    think(system);
    EXPECT_EQ(get<Actor>(banana)->next_animation, 8u); // "banana"
    for (int i = 0; i < 239; ++i)
        think(system);
    EXPECT_EQ(get<Actor>(banana)->next_animation, 8u);
    think(system);
    EXPECT_EQ(get<Fruit>(banana)->age, 360);
    EXPECT_EQ(get<Actor>(banana)->next_animation, 9u); // "overripe"
    EXPECT_EQ(get<Actor>(lemon)->next_animation, 2u);
}

TEST_F(TransientObjects, FruitNeedTheGameState) {
    FruitSystem system(spawn_sound);
    // Without a GameState the fruit system aborts on its first think.
    EXPECT_DEATH(think(system), "GameState not created!");
}

TEST_F(TransientObjects, ABurstGrowsFadesAndGoes) {
    const Entity e = spawn_flushed(ObjectKind::Burst, 4, 4, {SpawnParam(Entity{})});
    objects::burst::BurstSystem system(5);
    struct Sample {
        int tick;
        float width, height, alpha;
    };
    // Each tick the width grows by 8.4 and the height by 124 / 30, so tick 30 gives 252 by 124 and
    // tick 120 gives 1008 by 496. Alpha is 0.4 - tick / 240: 0.275 at tick 30, 0 at tick 96, and
    // still 0 at tick 120 rather than -0.1.
    const Sample samples[] = {{1, 8.4f, 124.0f / 30.0f, 1.0f / -240.0f + 0.4f},
                              {30, 252.0f, 124.0f, 0.275f},
                              {96, 806.4f, 396.8f, 0.0f},
                              {120, 1008.0f, 496.0f, 0.0f}};
    int tick = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.tick);
        while (tick < s.tick) {
            think(system);
            ++tick;
        }
        const auto sprite = get<Sprite>(e);
        ASSERT_TRUE(sprite);
        EXPECT_FLOAT_EQ(sprite->width, s.width);
        EXPECT_FLOAT_EQ(sprite->height, s.height);
        EXPECT_FLOAT_EQ(sprite->alpha, s.alpha);
        EXPECT_FALSE(sprite->shadow);
        EXPECT_EQ(sprite->sheet, 5u);
        EXPECT_EQ(sprite->texture_rect,
                  (std::array<float, 4>{0.50390625f, 0.50390625f, 0.4921875f, 0.2421875f}));
        EXPECT_EQ(sprite->origin_x, 0.5f);
    }
    think(system); // the 121st think removes it
    EXPECT_FALSE(get<objects::burst::Burst>(e));
    EXPECT_FALSE(get<Sprite>(e));
}

TEST_F(TransientObjects, MarkersAndBannersLiveTheirTicks) {
    objects::pointmarker::PointMarkerSystem markers;
    objects::banner::BannerSystem banners;
    const Entity marker =
        spawn_flushed(ObjectKind::PointMarker, 1, 1, {SpawnParam(Entity{}), SpawnParam(5)});
    // The point marker and the world banner are removed on their 121st think, the pear bonus
    // banner on its 91st.
    EXPECT_EQ(lifetime_of<objects::pointmarker::PointMarker>(marker, markers), 121);
    const Entity world = spawn_flushed(ObjectKind::WorldBanner, 0, 0, {SpawnParam(7)});
    EXPECT_EQ(lifetime_of<objects::banner::Banner>(world, banners), 121);
    const Entity pear = spawn_flushed(ObjectKind::PearBonusBanner, 0, 0);
    EXPECT_EQ(lifetime_of<objects::banner::Banner>(pear, banners), 91);
}

} // namespace
