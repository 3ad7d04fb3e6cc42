// The HUD's seconds and score texts against a recording renderer.

#include <gtest/gtest.h>

#include "draw_support.hpp"
#include "game_state.hpp"
#include "objects/hud.hpp"

namespace {

using namespace zandrel;
using namespace zandrel::test_support;
using objects::hud::Hud;
using objects::hud::HudDrawer;

// Each test draws through a DrawScene holding a GameState in the Playing phase and a Hud built on
// the test font. state points at the scene's stored singleton, so tests change it between draws.
struct HudScene : ::testing::Test {
    DrawScene scene;
    GameState* state = nullptr;
    Font font = text_font();

    void SetUp() override {
        GameState s;
        s.phase = RoundPhase::Playing;
        state = &scene.singleton(std::move(s));
        scene.singleton(Hud{font});
    }

    // The quads of the seconds text and of the score text.
    std::pair<std::vector<DrawSpriteInfo>, std::vector<DrawSpriteInfo>> draw() {
        HudDrawer drawer;
        // Quads are split by their top-left y. The seconds text sits at y = 12 and the score at y
        // = 228, so 100 separates them.
        const auto& quads = scene.draw(drawer);
        std::vector<DrawSpriteInfo> seconds, score;
        for (const DrawSpriteInfo& q : quads)
            (corner(q, 0, 0).y < 100 ? seconds : score).push_back(q);
        return {seconds, score};
    }
};

TEST_F(HudScene, ShowsWholeSecondsLeftNeverBelowZero) {
    struct Case {
        std::int32_t timer;
        const char* text;
    };
    // The seconds shown are the timer divided by 60, rounded down and held at zero: 1799 gives 29,
    // 59 gives 0, and any negative timer gives 0.
    for (const Case& c :
         {Case{1800, "30"}, {1799, "29"}, {60, "1"}, {59, "0"}, {0, "0"}, {-5, "0"}, {-61, "0"}}) {
        state->timer = c.timer;
        const auto [seconds, score] = draw();
        EXPECT_EQ(glyph_text(font, seconds), c.text) << "timer " << c.timer;
        for (const DrawSpriteInfo& q : seconds) {
            EXPECT_FLOAT_EQ(q.alpha, 0.75f);
            EXPECT_EQ(q.color, (std::array<float, 3>{1, 1, 1}));
        }
    }
    // "30" is centred on x = 240 with its top at y = 12.
    state->timer = 1800;
    const auto [seconds, score] = draw();
    // Two glyphs 15 pixels apart, the first at 225 and the second at 240, so the 30-pixel text is
    // centred on 240.
    ASSERT_EQ(seconds.size(), 2u);
    const Point first = corner(seconds[0], 0, 0);
    EXPECT_NEAR(first.x, 225.0f, 1e-3f);
    EXPECT_NEAR(first.y, 12.0f, 1e-3f);
    EXPECT_NEAR(corner(seconds[1], 0, 0).x, 240.0f, 1e-3f);
}

TEST_F(HudScene, ScoreIsHalfSeenInPlayAndOpaqueOnceTheGameIsOver) {
    struct Case {
        std::int32_t score;
        RoundPhase phase;
        const char* glyphs; // the blank draws nothing
        float alpha;
    };
    // Only GameOver makes the score opaque; RoundCleared keeps it at half, like Playing.
    const Case cases[] = {
        {0, RoundPhase::Playing, "0pts", 0.5f},
        {1234, RoundPhase::RoundCleared, "1234pts", 0.5f},
        {-7, RoundPhase::Playing, "-7pts", 0.5f},
        {560, RoundPhase::GameOver, "560pts", 1.0f},
    };
    for (const Case& c : cases) {
        state->score = c.score;
        state->phase = c.phase;
        const auto [seconds, score] = draw();
        EXPECT_EQ(glyph_text(font, score), c.glyphs);
        for (const DrawSpriteInfo& q : score)
            EXPECT_FLOAT_EQ(q.alpha, c.alpha);
    }
    // "0 pts" is five advances of 15 pixels, centred on 240, at y = 228.
    state->score = 0;
    const auto [seconds, score] = draw();
    // Four quads for five characters, because the blank draws none. The third character, p,
    // therefore starts 30 pixels after the first, which sits at 202.5.
    ASSERT_EQ(score.size(), 4u);
    EXPECT_NEAR(corner(score[0], 0, 0).x, 240.0f - 2.5f * 15.0f, 1e-3f);
    EXPECT_NEAR(corner(score[0], 0, 0).y, 228.0f, 1e-3f);
    EXPECT_NEAR(corner(score[1], 0, 0).x, 240.0f - 2.5f * 15.0f + 30.0f, 1e-3f);
}

// A missing singleton of either kind is fatal, with the same message.
TEST(HudDrawer, FailsWithoutItsSingletons) {
    HudDrawer drawer;
    DrawScene no_hud;
    no_hud.singleton(GameState{});
    EXPECT_DEATH(no_hud.draw(drawer), "Could not obtain singleton!");
    DrawScene no_state;
    no_state.singleton(Hud{text_font()});
    EXPECT_DEATH(no_state.draw(drawer), "Could not obtain singleton!");
}

} // namespace
