// The whole game without a window: a silent renderer that only checks what it
// is given, the silent sound player, the game's data folder, and seeded
// random key presses, tick after tick through title scenes and game scenes of
// many worlds. Each iteration does what the game loop does apart from timing
// and SDL events: update the actions, think, sync the stores, draw (at a
// random point between ticks), flush, present, then carry out a scene switch.
//
//     zandrel_soak TICKS [SEED]      (run from the project folder)
//
// Ends with status 0 and a summary when every tick ran; a fatal error aborts.
// Fails (status 1) when a scene holds more entities than `max_entities`, when
// a sprite or fill has a value that is not finite, when something was logged
// at Error, or, on runs long enough to tell, when the peak RSS grew by more
// than `rss_growth_allowed` after the warm-up.
//
// Under AddressSanitizer freed memory waits in the sanitizer's quarantine
// before it is reused, and the default quarantine (256 MB) fills slowly over
// a long run: its filling would read as growth. The soak bounds it (see
// `__asan_default_options`), so that it is full well within the warm-up and
// only memory the program keeps makes the peak grow.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <orvane/game_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/log.hpp>
#include <orvane_core/panic.hpp>
#include <orvane_datapack/filesystem_source.hpp>

#include "fruit_seeker.hpp"
#include "game_state.hpp"
#include "scenetypes/gamescene.hpp"
#include "scenetypes/titlescene.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Read by the sanitizer runtime before main; ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
#endif

namespace {

using zandrel::GameScene;
using zandrel::RoundPhase;
using zandrel::TitleScene;

constexpr std::uint64_t max_entities = 1000;
// A title scene that has not started a game after this many ticks is left as
// the world select would leave it: for a game of a random world.
constexpr std::uint64_t title_patience = 600;
// Peak RSS may grow this much (kB) between the end of the warm-up (the first
// three tenths of the run: the sanitizer's bounded quarantine fills first)
// and the end; checked on runs of at least `rss_check_ticks`.
constexpr long rss_growth_allowed = 64 * 1024;
constexpr std::uint64_t rss_check_ticks = 200000;

// Counts records at Warn and Error and shows the first few of each.
class CountingLogger final : public orvane::log::Logger {
public:
    std::uint64_t warnings = 0;
    std::uint64_t errors = 0;

    bool enabled(orvane::log::Level level, std::string_view) const override {
        return level <= orvane::log::Level::Warn;
    }
    void log(const orvane::log::Record& record) override {
        std::uint64_t& count = record.level == orvane::log::Level::Error ? errors : warnings;
        if (++count <= 5)
            std::printf("[ %-5s %.*s ] %.*s\n", orvane::log::level_name(record.level).data(),
                        static_cast<int>(record.target.size()), record.target.data(),
                        static_cast<int>(record.message.size()), record.message.data());
    }
    void flush() override {}
};

// Draws nothing, like the silent renderer, and counts the requests whose
// transform, texture rectangle, colour or alpha is not a finite number.
class CheckingRenderer final : public orvane::Renderer {
public:
    std::uint64_t sprites = 0;
    std::uint64_t bad = 0;

    const orvane::Transform& view_transform() const override { return view_; }
    orvane::StoreSyncResult
    sync_sheet_store(orvane::datapack::DataStore<orvane::datapack::Sheet>&) override {
        return {};
    }
    orvane::StoreSyncResult
    sync_shader_store(orvane::datapack::DataStore<orvane::datapack::Shader>&) override {
        return {};
    }
    void draw_sprite(const orvane::DrawSpriteInfo& info) override {
        ++sprites;
        if (!finite(info.transform.m) || !finite(info.texture_rect) || !finite(info.color) ||
            !std::isfinite(info.alpha))
            ++bad;
    }
    void draw_fill(const orvane::DrawFillInfo& info) override {
        if (!finite(info.color) || !std::isfinite(info.alpha)) ++bad;
    }
    void recalculate_viewport(float, float) override {}
    void draw() override {}
    void present() override {}
    void flush() override {}

private:
    template <std::size_t N> static bool finite(const std::array<float, N>& values) {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    }

    orvane::Transform view_ = orvane::Transform::identity();
};

// A field of /proc/self/status in kB ("VmHWM" peak, "VmRSS" current).
long status_kb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Held keys of a player: a direction (or none) held for a while, Return now
// and then, Escape rarely; more often on the title screen, where it leaves
// the world select or quits, and after the game is over. In some games the
// player mostly heads for the nearest fruit, so that layouts get cleared and
// new ones follow; in others it only presses at random.
class RandomPlayer {
public:
    explicit RandomPlayer(std::uint64_t seed) : rng_(seed) {}

    // A new game: draws how this one is played.
    void new_game() { seeking_ = uniform(0, 1) == 1; }

    // `scene` and `state` are those of a game scene, or null on the title.
    void press(orvane::Input& input, orvane::SceneComponents* scene,
               const zandrel::GameState* state) {
        if (hold_left_ == 0) {
            following_ = scene && seeking_ && uniform(0, 7) != 0;
            direction_ = static_cast<int>(uniform(0, 4)); // 4: none
            // Short presses on the title screen, so that world digits change.
            hold_left_ = following_ ? uniform(1, 240) : scene ? uniform(1, 40) : uniform(1, 6);
        }
        --hold_left_;
        int direction = direction_;
        if (following_ && scene) direction = zandrel::testing::fruit_heading(*scene).value_or(4);
        for (int d = 0; d < 4; ++d)
            input.set_source_held(directions[d], d == direction);

        const bool over = state && state->phase == zandrel::RoundPhase::GameOver;
        const std::uint64_t escape_odds = !scene ? 400 : over ? 600 : seeking_ ? 20000 : 2500;
        input.set_source_held("return", uniform(0, scene ? 200 : 60) == 0);
        input.set_source_held("escape", uniform(0, escape_odds) == 0);
    }

    std::int32_t world() { return static_cast<std::int32_t>(uniform(0, 99999999)); }
    // Where between the previous tick and this one the frame is drawn.
    float interpolation() { return std::uniform_real_distribution<float>(-1.0f, 0.0f)(rng_); }

    static constexpr std::array<const char*, 4> directions{"left", "up", "right", "down"};

private:
    std::uint64_t uniform(std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(rng_);
    }

    std::mt19937_64 rng_;
    bool seeking_ = false;
    bool following_ = false;
    int direction_ = 4;
    std::uint64_t hold_left_ = 0;
};

bool parse_count(const char* text, std::uint64_t& value) {
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end;
}

orvane::GenericScene<GameScene>* as_game(orvane::Scene& scene) {
    return dynamic_cast<orvane::GenericScene<GameScene>*>(&scene);
}

const zandrel::GameState* game_state(orvane::Scene& scene) {
    auto* game = as_game(scene);
    return game ? game->components().store<zandrel::GameState>()->get_singleton() : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t ticks = 0;
    std::uint64_t seed = 1;
    if (argc < 2 || argc > 3 || !parse_count(argv[1], ticks) ||
        (argc == 3 && !parse_count(argv[2], seed))) {
        std::fprintf(stderr, "usage: %s TICKS [SEED]\n", argv[0]);
        return 2;
    }

    // Line by line: LeakSanitizer's report at exit aborts the process
    // (abort_on_error), which would drop a buffered summary.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    auto logger = std::make_unique<CountingLogger>();
    CountingLogger& log = *logger;
    orvane::log::set_logger(std::move(logger));
    orvane::log::set_max_level(orvane::log::Level::Warn);

    orvane::GameInfo info;
    info.package_name = "zandrel";
    info.display_name = "Zandrel";
    info.base_width = 480;
    info.base_height = 264;
    auto made = orvane::create_game_control(info, nullptr);
    if (!made) ORVANE_PANIC("Startup failed: {}", made.error().to_string());
    orvane::GameControl game = std::move(*made);
    game.package_sources->add_source(std::make_unique<orvane::datapack::FilesystemSource>("data"));
    game.draw_control.base_size = {480.0f, 264.0f};
    auto checking = std::make_unique<CheckingRenderer>();
    CheckingRenderer& renderer = *checking;
    game.draw_control.renderer = std::move(checking);
    for (const char* d : RandomPlayer::directions)
        game.input.add_binding(d, d);
    game.input.add_binding("accept", "return");
    game.input.add_binding("cancel", "escape");

    RandomPlayer player(seed);
    std::unique_ptr<orvane::Scene> scene = std::make_unique<orvane::GenericScene<TitleScene>>();
    bool on_title = true;
    std::uint64_t scene_ticks = 0;

    std::uint64_t games = 0, games_from_title = 0, game_overs = 0, layouts = 0, quits = 0;
    std::uint64_t max_entity_count = 0, max_component_count = 0;
    std::int32_t best_score = 0;
    std::set<std::int32_t> worlds;
    bool game_over_counted = false;
    // Peak RSS after each tenth of the run.
    std::vector<long> tenths;
    const std::uint64_t tenth = std::max<std::uint64_t>(ticks / 10, 1);
    const long start_peak_kb = status_kb("VmHWM");

    auto tally_game = [&] {
        if (const zandrel::GameState* state = game_state(*scene)) {
            layouts += static_cast<std::uint64_t>(state->layouts_generated);
            best_score = std::max(best_score, state->score);
        }
    };

    for (std::uint64_t tick = 0; tick < ticks; ++tick) {
        if (tick != 0 && tick % tenth == 0) tenths.push_back(status_kb("VmHWM"));
        auto* playing = as_game(*scene);
        player.press(game.input, playing ? &playing->components() : nullptr, game_state(*scene));
        if (auto failed = game.sound_player->sync_sound_store(game.resources.sounds))
            ORVANE_PANIC("Audio backend store sync failed: {}",
                         orvane::datapack::kind_name(*failed));
        game.input.update_actions();
        scene->think(game);
        ++scene_ticks;

        if (!renderer.sync_sheet_store(game.resources.sheets) ||
            !renderer.sync_shader_store(game.resources.shaders))
            ORVANE_PANIC("GPU store sync failed");
        renderer.draw();
        scene->draw(game.draw_control, renderer.view_transform(), player.interpolation());
        renderer.flush();
        renderer.present();

        max_entity_count = std::max(max_entity_count, scene->entity_count());
        max_component_count = std::max(max_component_count, scene->component_count());
        if (scene->entity_count() > max_entities) {
            std::printf("FAIL: %llu entities at tick %llu\n",
                        static_cast<unsigned long long>(scene->entity_count()),
                        static_cast<unsigned long long>(tick));
            return 1;
        }
        if (const zandrel::GameState* state = game_state(*scene);
            state && state->phase == RoundPhase::GameOver && !game_over_counted) {
            ++game_overs;
            game_over_counted = true;
        }

        if (game.quit_requested) {
            // The player quit from the title screen: start the program anew.
            ++quits;
            game.quit_requested = false;
            game.scene_change_requested = false;
            scene->end(game);
            scene = std::make_unique<orvane::GenericScene<TitleScene>>();
            scene_ticks = 0;
            continue;
        }
        if (on_title && !game.scene_change_requested && scene_ticks > title_patience) {
            game.global_data<std::int32_t>() = player.world();
            game.goto_new_scene(std::make_unique<orvane::GenericScene<GameScene>>());
        } else if (on_title && game.scene_change_requested) {
            ++games_from_title;
        }
        if (game.scene_change_requested) {
            tally_game();
            scene->end(game);
            std::swap(scene, game.next_scene);
            game.next_scene = std::make_unique<orvane::GenericScene<orvane::NullScene>>();
            game.scene_change_requested = false;
            scene->start(game);
            on_title = dynamic_cast<orvane::GenericScene<TitleScene>*>(scene.get()) != nullptr;
            if (!on_title) {
                ++games;
                worlds.insert(game.global_data<std::int32_t>());
                player.new_game();
                game_over_counted = false;
            }
            scene_ticks = 0;
        }
    }
    tally_game();
    scene->end(game);

    const long end_peak_kb = status_kb("VmHWM");
    const long warmup_peak_kb = tenths.size() >= 3 ? tenths[2] : end_peak_kb;
    std::printf("soak: %llu ticks, seed %llu\n", static_cast<unsigned long long>(ticks),
                static_cast<unsigned long long>(seed));
    std::printf("soak: %llu games (%llu started from the title) in %zu worlds, %llu game overs, "
                "%llu layouts, best score %d, %llu quits\n",
                static_cast<unsigned long long>(games),
                static_cast<unsigned long long>(games_from_title), worlds.size(),
                static_cast<unsigned long long>(game_overs),
                static_cast<unsigned long long>(layouts), best_score,
                static_cast<unsigned long long>(quits));
    std::printf("soak: max %llu entities, max %llu components\n",
                static_cast<unsigned long long>(max_entity_count),
                static_cast<unsigned long long>(max_component_count));
    std::printf("soak: peak RSS %ld kB at start, %ld kB at end; RSS %ld kB at end\n", start_peak_kb,
                end_peak_kb, status_kb("VmRSS"));
    std::printf("soak: peak RSS (kB) after each tenth:");
    for (long kb : tenths)
        std::printf(" %ld", kb);
    std::printf("\n");
    std::printf("soak: %llu sprites drawn, %llu with values that are not finite\n",
                static_cast<unsigned long long>(renderer.sprites),
                static_cast<unsigned long long>(renderer.bad));
    std::printf("soak: %llu warnings, %llu errors logged\n",
                static_cast<unsigned long long>(log.warnings),
                static_cast<unsigned long long>(log.errors));

    if (renderer.bad != 0) {
        std::printf("FAIL: sprites with values that are not finite\n");
        return 1;
    }
    if (log.errors != 0) {
        std::printf("FAIL: errors were logged\n");
        return 1;
    }
    if (ticks >= rss_check_ticks && end_peak_kb - warmup_peak_kb > rss_growth_allowed) {
        std::printf("FAIL: peak RSS grew by %ld kB after the warm-up\n",
                    end_peak_kb - warmup_peak_kb);
        return 1;
    }
    return 0;
}
