/*
 * Checks how an AnimationSet assigns indexes to named animations and how an Actor steps through
 * frames and copies each frame into a Sprite. frame_at builds frames that share a sheet, a size
 * and an origin, and differ only in texture x. walk strings such frames together with given
 * durations. Before each test, ActorFixture loads a looping four-frame "walk" at index 0 and a
 * non-looping two-frame "once" at index 1.
 */
#include "components.hpp"
#include "util/animation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zandrel::Animation;
using zandrel::AnimationFrame;
using zandrel::AnimationSet;
using zandrel::components::Actor;
using zandrel::components::Sprite;

AnimationFrame frame_at(float x, double duration) {
    AnimationFrame f;
    f.duration = duration;
    f.sheet = 7;
    f.width = 64.0f;
    f.height = 32.0f;
    f.texture_rect = {x, 0.125f, 0.125f, 0.0625f};
    f.origin_x = 0.75f;
    return f;
}

// Frame i gets texture x 0.125 * i, so a test can tell which frame a sprite shows from
// texture_rect[0]. At the default speed one duration unit lasts one step, as the expected frame
// lists show.
Animation walk(bool looping, std::vector<double> durations) {
    Animation a;
    a.looping = looping;
    for (std::size_t i = 0; i < durations.size(); ++i)
        a.frames.push_back(frame_at(0.125f * static_cast<float>(i), durations[i]));
    return a;
}

TEST(AnimationSet, NamesGetIndexesInOrderAndTheFirstOfANameStays) {
    AnimationSet set;
    set.add_animation("right", walk(true, {4}));
    set.add_animation("left", walk(true, {4, 2}));
    set.add_animation("up", walk(true, {4}));
    // This second "left" is ignored: the size stays 4, and index 1 keeps the looping two-frame
    // animation added first.
    set.add_animation("left", walk(false, {1, 1, 1}));
    set.add_animation("down", walk(true, {4}));
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set.find("right"), 0u);
    EXPECT_EQ(set.find("left"), 1u);
    EXPECT_EQ(set.find("up"), 2u);
    EXPECT_EQ(set.find("down"), 3u);
    EXPECT_EQ(set.find("sideways"), std::nullopt);
    EXPECT_EQ(set[1].frames.size(), 2u);
    EXPECT_TRUE(set[1].looping);
}

struct ActorFixture : ::testing::Test {
    std::shared_ptr<AnimationSet> set = std::make_shared<AnimationSet>();
    Actor actor;
    Sprite sprite;

    void SetUp() override {
        set->add_animation("walk", walk(true, {4, 2, 2, 2}));
        set->add_animation("once", walk(false, {1, 1}));
        actor.animation_set = set;
    }

    // The frame each of `steps` animation steps shows.
    std::vector<std::uint64_t> shown_frames(int steps) {
        std::vector<std::uint64_t> frames;
        for (int i = 0; i < steps; ++i) {
            actor.step(&sprite);
            frames.push_back(actor.frame);
        }
        return frames;
    }
};

TEST_F(ActorFixture, LoopingFramesLastTheirDurations) {
    // Durations 4, 2, 2, 2 make a ten-step cycle, so step 11 is back on frame 0 and step 15
    // reaches frame 1 again.
    const std::vector<std::uint64_t> expected{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 1};
    EXPECT_EQ(shown_frames(15), expected);
}

TEST_F(ActorFixture, SpriteShowsTheFrameOfTheStep) {
    actor.step(&sprite);
    EXPECT_FLOAT_EQ(sprite.texture_rect[0], 0.0f);
    for (int i = 0; i < 4; ++i)
        actor.step(&sprite);
    EXPECT_EQ(actor.frame, 1u);
    EXPECT_FLOAT_EQ(sprite.texture_rect[0], 0.125f);
    EXPECT_EQ(sprite.sheet, 7u);
    EXPECT_FLOAT_EQ(sprite.origin_x, 0.75f);
}

TEST_F(ActorFixture, NonLoopingStaysOnItsLastFrame) {
    actor.set_animation("once");
    // Durations 1 and 1 show frame 0 on the first step and frame 1 on every step after it, since
    // the animation does not loop.
    EXPECT_EQ(shown_frames(5), (std::vector<std::uint64_t>{0, 1, 1, 1, 1}));
    // next_frame runs to the frame count and is pulled back on every step.
    EXPECT_EQ(actor.next_frame, 2u);
}

TEST_F(ActorFixture, ZeroSpeedFreezesTheFrame) {
    actor.speed = 0.0;
    EXPECT_EQ(shown_frames(10), std::vector<std::uint64_t>(10, 0));
}

TEST_F(ActorFixture, SetAnimationRestartsOnlyForAnotherName) {
    shown_frames(5); // on frame 1 of "walk", timer running
    const double timer = actor.timer;
    // Asking for the animation already playing keeps next_frame and timer. An unknown name leaves
    // next_animation where it was.
    actor.set_animation("walk");
    EXPECT_EQ(actor.next_frame, 1u);
    EXPECT_EQ(actor.timer, timer);
    actor.set_animation("no such animation");
    EXPECT_EQ(actor.next_animation, 0u);
    EXPECT_EQ(actor.next_frame, 1u);

    // A different name resets frame, next_frame and timer to zero and sets both animation indexes
    // at once, so the next step starts on frame 0 of "once".
    actor.set_animation("once");
    EXPECT_EQ(actor.animation, 1u);
    EXPECT_EQ(actor.next_animation, 1u);
    EXPECT_EQ(actor.frame, 0u);
    EXPECT_EQ(actor.next_frame, 0u);
    EXPECT_EQ(actor.timer, 0.0);
    actor.step(&sprite);
    EXPECT_EQ(actor.animation, 1u);
    EXPECT_EQ(actor.frame, 0u);
}

TEST_F(ActorFixture, ScaleMirrorAndTurnReachTheSprite) {
    AnimationFrame left = frame_at(0.0f, 4);
    left.width = -64.0f;
    left.angle = -1.5707964f;
    left.depth = 10.0f;
    Animation a;
    a.frames = {left};
    set->add_animation("left", a);
    actor.set_animation("left");
    actor.scale_x = 1.0f;
    actor.scale_y = 1.0f;
    actor.angle_offset = 0.5f;
    sprite.depth = 3.0f;
    actor.step(&sprite);
    EXPECT_FLOAT_EQ(sprite.width, -64.0f);
    EXPECT_FLOAT_EQ(sprite.height, 32.0f);
    // The frame's angle and the actor's angle_offset add up. A frame that carries a depth replaces
    // the sprite's depth.
    EXPECT_FLOAT_EQ(sprite.angle, -1.5707964f + 0.5f);
    EXPECT_FLOAT_EQ(sprite.depth, 10.0f);

    // A frame without a depth leaves the sprite's own.
    actor.set_animation("walk");
    actor.scale_x = actor.scale_y = 6.7f;
    sprite.depth = 3.0f;
    actor.step(&sprite);
    // The sprite size is the frame's 64 x 32 times the actor's scale, and a negative frame width
    // stays negative, which keeps the mirror.
    EXPECT_FLOAT_EQ(sprite.width, 6.7f * 64.0f);
    EXPECT_FLOAT_EQ(sprite.height, 6.7f * 32.0f);
    EXPECT_FLOAT_EQ(sprite.depth, 3.0f);
}

TEST_F(ActorFixture, OutOfRangeIndexesAreSkipped) {
    sprite.width = 5.0f;
    // Index 9 is past both animations: step leaves the sprite width untouched, yet still takes 9
    // as the current animation.
    actor.next_animation = 9;
    actor.step(&sprite);
    EXPECT_FLOAT_EQ(sprite.width, 5.0f);
    EXPECT_EQ(actor.animation, 9u);

    // An Actor with no set at all stays on animation 0 through both step and set_animation.
    Actor bare; // no set at all
    bare.step(&sprite);
    bare.set_animation("walk");
    EXPECT_EQ(bare.animation, 0u);
}

} // namespace
