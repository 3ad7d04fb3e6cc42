// What drawing one frame costs: every drawer of the game scene while a layout
// is played, and of the title screen, into a renderer that only copies the
// sprite requests (as the real one queues them). The baseline copies the same
// number of ready-made requests, so the ratio is what the drawers add to the
// renderer's own queueing. Both must stay a small fraction of a 16.6 ms frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <orvane/draw_control.hpp>
#include <orvane/game_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/renderer.hpp>
#include <orvane/transform.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "game_state.hpp"
#include "scenetypes/gamescene.hpp"
#include "scenetypes/titlescene.hpp"

namespace {

using namespace zandrel;
namespace datapack = orvane::datapack;

constexpr double frame_budget_s = 1.0 / 60.0;

// Keeps the requests of one frame in a buffer that is reused frame to frame.
class QueueingRenderer final : public orvane::Renderer {
public:
    std::vector<orvane::DrawSpriteInfo> queue;

    QueueingRenderer() { queue.reserve(8192); }
    const orvane::Transform& view_transform() const override { return view_; }
    orvane::StoreSyncResult sync_sheet_store(datapack::DataStore<datapack::Sheet>&) override {
        return {};
    }
    orvane::StoreSyncResult sync_shader_store(datapack::DataStore<datapack::Shader>&) override {
        return {};
    }
    void draw_sprite(const orvane::DrawSpriteInfo& info) override { queue.push_back(info); }
    void draw_fill(const orvane::DrawFillInfo&) override {}
    void recalculate_viewport(float, float) override {}
    void draw() override {}
    void present() override {}
    void flush() override { queue.clear(); }

private:
    orvane::Transform view_ = orvane::Transform::identity();
};

std::unique_ptr<orvane::GameControl> make_game() {
    orvane::GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    auto made = orvane::create_game_control(info, nullptr);
    if (!made) {
        std::fputs("bench_game_frame: the game control could not be made\n", stderr);
        std::abort();
    }
    auto game = std::make_unique<orvane::GameControl>(std::move(made).value());
    game->package_sources->add_source(
        std::make_unique<orvane::datapack::FilesystemSource>(ORVANE_SOURCE_DIR "/data"));
    return game;
}

struct Frame {
    std::unique_ptr<orvane::GameControl> game = make_game();
    std::unique_ptr<orvane::Scene> scene;
    orvane::DrawControl draw;
    QueueingRenderer* renderer = nullptr;

    explicit Frame(std::unique_ptr<orvane::Scene> s) : scene(std::move(s)) {
        auto r = std::make_unique<QueueingRenderer>();
        renderer = r.get();
        draw.renderer = std::move(r);
    }

    std::size_t draw_once() {
        scene->draw(draw, orvane::Transform::identity(), -0.5f);
        const std::size_t quads = renderer->queue.size();
        renderer->flush();
        return quads;
    }
};

// A game of world 0 run until its first layout is being played.
Frame playing_frame() {
    Frame f(std::make_unique<orvane::GenericScene<GameScene>>());
    auto& scene = static_cast<orvane::GenericScene<GameScene>&>(*f.scene);
    for (int t = 0; t < 2000; ++t) {
        scene.think(*f.game);
        const GameState* state = scene.components().store<GameState>()->get_singleton();
        if (state->phase == RoundPhase::Playing) break;
    }
    return f;
}

Frame title_frame() {
    Frame f(std::make_unique<orvane::GenericScene<TitleScene>>());
    f.scene->think(*f.game);
    return f;
}

void run_frames(benchmark::State& bench, Frame& f) {
    std::size_t quads = 0;
    for (auto _ : bench)
        quads = f.draw_once();
    bench.counters["quads"] = static_cast<double>(quads);
    // Share of one frame's time: total time / (iterations x frame time).
    bench.counters["of_frame"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * frame_budget_s,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Baseline: queueing as many ready-made requests as a game frame has.
void BM_QueueReadyRequests(benchmark::State& bench) {
    Frame f = playing_frame();
    const std::size_t quads = f.draw_once();
    f.scene->draw(f.draw, orvane::Transform::identity(), -0.5f);
    const std::vector<orvane::DrawSpriteInfo> ready = f.renderer->queue;
    f.renderer->flush();
    for (auto _ : bench) {
        for (const orvane::DrawSpriteInfo& info : ready)
            f.renderer->draw_sprite(info);
        benchmark::DoNotOptimize(f.renderer->queue.data());
        f.renderer->flush();
    }
    bench.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_QueueReadyRequests);

void BM_GameFrame(benchmark::State& bench) {
    Frame f = playing_frame();
    run_frames(bench, f);
}
BENCHMARK(BM_GameFrame);

void BM_TitleFrame(benchmark::State& bench) {
    Frame f = title_frame();
    run_frames(bench, f);
}
BENCHMARK(BM_TitleFrame);

} // namespace

BENCHMARK_MAIN();
