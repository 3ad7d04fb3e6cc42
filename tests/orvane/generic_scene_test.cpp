/*
 * Checks how GenericScene runs the systems that its definition type supplies, using thinkers and
 * drawers that write each call into a shared journal. The first think or start calls init,
 * thinkers and drawers, then runs every thinker's start. Queued spawns are applied before and
 * after each thinker step, never during draw. The tests also cover start and end returning whether
 * they acted, an ended scene going idle, and release skipping end. A death test and a NullScene
 * test cover drawing with exclusive access and the warning given by an empty scene.
 */
#include <orvane/draw_control.hpp>
#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/transform.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture_logger.hpp"

namespace {

// A game control with the silent back-ends: the scene only passes it through
// to its systems.
orvane::GameControl silent_game_control() {
    orvane::GameInfo info;
    info.package_name = "orvane";
    info.display_name = "scene test";
    // Takes the control out of the creation result, so these tests rely on creation succeeding
    // with no back-ends given.
    return std::move(orvane::create_game_control(info, nullptr).value());
}

} // namespace

namespace generic_scene_test {

using orvane::GenericScene;
using orvane::SceneComponents;
using orvane::SceneControl;

// What the recording systems saw, in order. Test-only state, cleared per test.
std::vector<std::string>& journal() {
    // A function-local static, so every recording system and the fixture share one journal; it
    // outlives each test, which is why SetUp clears it.
    static std::vector<std::string> lines;
    return lines;
}

// An empty tag type: only how many of them exist matters.
struct Marker {};

// Logs each call with the number of Marker components it sees, then spawns
// one more Marker: the counts show where the scene flushed.
class RecordingThinker final : public orvane::ThinkerSystem {
public:
    explicit RecordingThinker(std::string name) : name_(std::move(name)) {}
    // Logging on destruction lets the release test see that thinkers are destroyed without their
    // end being run.
    ~RecordingThinker() override { journal().push_back("release " + name_); }

    void start(SceneComponents& c, SceneControl& s, orvane::GameControl&) override {
        record("start", c, s);
    }
    void think(SceneComponents& c, SceneControl& s, orvane::GameControl&) override {
        record("think", c, s);
    }
    void end(SceneComponents& c, SceneControl& s, orvane::GameControl&) override {
        record("end", c, s);
    }

private:
    void record(const char* step, SceneComponents& c, SceneControl& s) {
        // Counts through shared access before spawning, and the spawn only queues. A count that
        // has grown since the last system therefore shows a flush in between, as "start A 0"
        // followed by "start B 1" does.
        const auto markers = c.store<Marker>()->element_count();
        journal().push_back(std::string(step) + " " + name_ + " " + std::to_string(markers));
        (void)s.spawn().with(Marker{}).build();
    }
    std::string name_;
};

class RecordingDrawer final : public orvane::DrawerSystem {
public:
    explicit RecordingDrawer(std::string name) : name_(std::move(name)) {}
    void draw(SceneComponents& c, orvane::DrawControl&, const orvane::Transform&,
              float interpolation) override {
        // std::to_string on a float prints six decimals, so -0.25 is journaled as "-0.250000".
        journal().push_back("draw " + name_ + " " + std::to_string(interpolation) +
                            (c.drawing() ? " drawing" : ""));
        // Unlike store_mut in GreedyDrawer, a shared store lookup does not hit the drawing check.
        c.store<Marker>(); // shared access works while drawing
    }

private:
    std::string name_;
};

// The scene definition: the journal shows GenericScene calling init, thinkers and drawers in that
// order, once, on its first start.
struct Recording {
    void init(orvane::GameControl&) { journal().push_back("init"); }
    orvane::ThinkerList thinkers() {
        journal().push_back("thinkers");
        orvane::ThinkerList list;
        list.push_back(std::make_unique<RecordingThinker>("A"));
        list.push_back(std::make_unique<RecordingThinker>("B"));
        return list;
    }
    orvane::DrawerList drawers() {
        journal().push_back("drawers");
        orvane::DrawerList list;
        list.push_back(std::make_unique<RecordingDrawer>("X"));
        list.push_back(std::make_unique<RecordingDrawer>("Y"));
        return list;
    }
};

using Lines = std::vector<std::string>;

class GenericSceneTest : public ::testing::Test {
protected:
    // Capture starts before each test so that warnings can be checked; the journal is cleared
    // because it is static.
    void SetUp() override {
        test_support::start_log_capture();
        journal().clear();
    }

    // Takes the journal, leaving it empty.
    Lines taken() { return std::exchange(journal(), {}); }

    orvane::GameControl game = silent_game_control();
    orvane::DrawControl draw_control;
    orvane::Transform view;
    // Held by unique_ptr so that the release test can destroy the scene partway through.
    std::unique_ptr<GenericScene<Recording>> scene = std::make_unique<GenericScene<Recording>>();
};

TEST_F(GenericSceneTest, NewSceneRunsNothing) {
    EXPECT_TRUE(taken().empty()) << "making a scene runs no hook";
    scene->draw(draw_control, view, 0.0f);
    // end on a scene that never started does nothing and reports false.
    EXPECT_FALSE(scene->end(game));
    EXPECT_TRUE(taken().empty());
    EXPECT_FALSE(scene->started());
}

// Trace: each thinker step runs and then flushes its one spawn, so start A sees 0, start B 1,
// think A 2 and think B 3, leaving 4 entities.
TEST_F(GenericSceneTest, FirstThinkStartsThenThinksWithAFlushAfterEachSystem) {
    scene->think(game);
    EXPECT_EQ(taken(), (Lines{"init", "thinkers", "drawers", "start A 0", "start B 1", "think A 2",
                              "think B 3"}));
    EXPECT_EQ(scene->entity_count(), 4u);
    // Each spawn carries exactly one Marker, so the component count matches the entity count.
    EXPECT_EQ(scene->component_count(), 4u);

    // Between ticks a spawn can only wait; the tick's first flush applies it.
    (void)scene->control().spawn().with(Marker{}).build();
    scene->think(game);
    // The queued spawn becomes entity 5 at the tick's first flush, so A sees 5 and B sees 6,
    // ending at 7.
    EXPECT_EQ(taken(), (Lines{"think A 5", "think B 6"}));
    EXPECT_EQ(scene->entity_count(), 7u);
}

TEST_F(GenericSceneTest, StartRunsOnceAndReportsWhetherItStartedNow) {
    EXPECT_TRUE(scene->start(game));
    EXPECT_FALSE(scene->start(game));
    EXPECT_EQ(taken(), (Lines{"init", "thinkers", "drawers", "start A 0", "start B 1"}));
    EXPECT_EQ(scene->entity_count(), 2u) << "spawns of a start exist before the first think";
    scene->think(game);
    // This think does not start the scene again; it carries on from the 2 entities that start left
    // behind.
    EXPECT_EQ(taken(), (Lines{"think A 2", "think B 3"}));
}

TEST_F(GenericSceneTest, EndFlushesBeforeAndAfterEachThinkersEnd) {
    scene->think(game);
    taken();
    (void)scene->control().spawn().with(Marker{}).build();
    EXPECT_TRUE(scene->end(game));
    EXPECT_FALSE(scene->end(game));
    // Trace: 4 entities plus the queued one flushed before end A gives 5, then B sees 6, and the
    // last flush makes 7.
    EXPECT_EQ(taken(), (Lines{"end A 5", "end B 6"}));
    EXPECT_EQ(scene->entity_count(), 7u);

    // An ended scene neither thinks, draws nor starts again.
    scene->think(game);
    // Even with an odd interpolation, an ended scene's draw logs nothing.
    scene->draw(draw_control, view, -0.5f);
    EXPECT_FALSE(scene->start(game));
    EXPECT_TRUE(taken().empty());
}

TEST_F(GenericSceneTest, DrawRunsDrawersInOrderWithTheDrawingFlag) {
    scene->think(game);
    taken();
    scene->draw(draw_control, view, -0.25f);
    EXPECT_EQ(taken(), (Lines{"draw X -0.250000 drawing", "draw Y -0.250000 drawing"}));
    // The drawing flag is set only while the drawers run.
    EXPECT_FALSE(scene->components().drawing());
    // Draw never flushes: a queued spawn stays queued.
    (void)scene->control().spawn().with(Marker{}).build();
    scene->draw(draw_control, view, 0.0f);
    // Still the 4 entities from the first tick, because draw left the spawn pending.
    EXPECT_EQ(scene->entity_count(), 4u);
    EXPECT_TRUE(scene->control().pending());
}

TEST_F(GenericSceneTest, ReleasingARunningSceneDoesNotEndIt) {
    scene->think(game);
    taken();
    scene.reset();
    // Thinkers are released in list order, A then B, and no end lines appear; drawers log nothing
    // on release.
    EXPECT_EQ(taken(), (Lines{"release A", "release B"}));
}

// A drawer that asks for exclusive access to a type the scene has never seen.
class GreedyDrawer final : public orvane::DrawerSystem {
public:
    void draw(SceneComponents& c, orvane::DrawControl&, const orvane::Transform&, float) override {
        c.store_mut<Marker>();
    }
};

struct Greedy {
    void init(orvane::GameControl&) {}
    orvane::ThinkerList thinkers() { return {}; }
    orvane::DrawerList drawers() {
        orvane::DrawerList list;
        list.push_back(std::make_unique<GreedyDrawer>());
        return list;
    }
};

TEST(GenericSceneDeathTest, ExclusiveAccessWhileDrawingIsFatal) {
    orvane::GameControl game = silent_game_control();
    orvane::DrawControl draw_control;
    orvane::Transform view;
    GenericScene<Greedy> scene;
    // Starts the scene so that draw actually runs its drawer, since an unstarted scene draws
    // nothing.
    scene.think(game);
    EXPECT_DEATH(scene.draw(draw_control, view, 0.0f),
                 "Mutable component access is not allowed while drawing.");
}

TEST(NullScene, WarnsOnceWhenStarted) {
    test_support::start_log_capture();
    orvane::GameControl game = silent_game_control();
    auto unused = std::make_unique<GenericScene<orvane::NullScene>>();
    unused.reset();
    // Making and destroying a NullScene scene without starting it logs nothing.
    EXPECT_TRUE(test_support::log_lines().empty()) << "released without a start: silent";

    std::unique_ptr<orvane::Scene> scene = std::make_unique<GenericScene<orvane::NullScene>>();
    EXPECT_TRUE(scene->start(game));
    scene->think(game);
    scene->think(game);
    EXPECT_TRUE(scene->end(game));
    // Exactly one warning, from the start, even though think ran twice and end ran after it.
    EXPECT_EQ(test_support::log_lines(),
              (std::vector<test_support::LogLine>{
                  {orvane::log::Level::Warn, "orvane::gameloop", "No scene loaded in gameloop!"}}));
    EXPECT_EQ(scene->entity_count(), 0u);
    EXPECT_EQ(scene->component_count(), 0u);
}

} // namespace generic_scene_test
