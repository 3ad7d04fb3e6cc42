/*
 * Builds the GameControl that a game loop runs on: three resource stores that share one
 * package-source list, a sound player, a renderer with its window, and the game controller
 * subsystem. Given an SDL context, it starts video and controller support and an OpenAL sound
 * player, then tries each renderer backend in order and keeps the first that succeeds. Without a
 * context it keeps a null sound player and a null renderer, with no window. GameController pairs
 * an SDL controller handle with a share of the controller subsystem, and goto_new_scene only
 * records a request that the loop carries out later.
 */
#include "orvane/game_control.hpp"

#include <algorithm>

#include <SDL.h>

#include <orvane/generic_scene.hpp>
#include <orvane/null_renderer.hpp>
#include <orvane/null_sound_player.hpp>
#include <orvane/openal_sound_player.hpp>
#include <orvane/opengl_renderer.hpp>
#include <orvane_core/log.hpp>

namespace orvane {
namespace {

// Log target for the renderer lines written while choosing a backend and setting fullscreen.
constexpr std::string_view kTarget = "orvane::renderer";

// Says which video driver SDL chose. Without a display SDL falls back to a
// driver that draws off-screen, and the game would run unseen without a word.
// Logged under the game loop's target, as the other start-up lines of SDL.
void log_video_driver() {
    constexpr std::string_view target = "orvane::gameloop";
    const char* chosen = SDL_GetCurrentVideoDriver();
    const std::string_view driver = chosen ? chosen : "";
    ORVANE_INFO(target, "Using SDL video driver \"{}\"", driver);
    if (driver == "offscreen" || driver == "dummy")
        ORVANE_WARN(target, "The SDL video driver \"{}\" shows no window: is there a display?",
                    driver);
}

} // namespace

// The body runs before the members are destroyed, so the handle is closed while subsystem_ still
// keeps the controller subsystem alive.
GameController::~GameController() {
    if (controller_) SDL_GameControllerClose(controller_);
}

// Closes this object's own handle first, then takes the other's and leaves it null so that its
// destructor closes nothing. The self-check matters: without it the handle would be closed and
// then taken back.
GameController& GameController::operator=(GameController&& other) noexcept {
    if (this != &other) {
        if (controller_) SDL_GameControllerClose(controller_);
        controller_ = std::exchange(other.controller_, nullptr);
        // The old subsystem share is dropped only here, after its handle was closed above.
        subsystem_ = std::move(other.subsystem_);
    }
    return *this;
}

// Returns an empty string both when no controller is held and when SDL reports no name.
std::string GameController::name() const {
    const char* name = controller_ ? SDL_GameControllerName(controller_) : nullptr;
    return name ? name : "";
}

// Nothing switches here: Gameloop::run sees the flag after presenting a frame and calls
// switch_scene. A second call before that replaces the scene still waiting.
void GameControl::goto_new_scene(std::unique_ptr<Scene> scene) {
    next_scene = std::move(scene);
    scene_change_requested = true;
}

// The backends in the order create_game_control tries them; only OpenGL is listed.
std::vector<RendererBackendEntry> renderer_backends() {
    std::vector<RendererBackendEntry> backends;
    backends.push_back({"opengl",
                        [](const RendererConfig& config)
                            -> datapack::Result<RendererBackendEntry::Created, RendererError> {
                            auto made = OpenGlRenderer::create(config);
                            // Passes the renderer's own error through, so the caller can log it
                            // and keep it as the pending failure.
                            if (!made) return datapack::fail(std::move(made).error());
                            return RendererBackendEntry::Created{std::move(made->renderer),
                                                                 std::move(made->window)};
                        }});
    return backends;
}

// Uses the default backend list from renderer_backends.
datapack::Result<GameControl, StartupError> create_game_control(const GameInfo& info,
                                                                std::shared_ptr<SdlContext> sdl) {
    return create_game_control(info, std::move(sdl), renderer_backends());
}

// A null sdl gives a headless control: NullSoundPlayer, NullRenderer, no window and no controller
// subsystem. Any SDL or audio failure ends start-up with a StartupError.
datapack::Result<GameControl, StartupError>
create_game_control(const GameInfo& info, std::shared_ptr<SdlContext> sdl,
                    const std::vector<RendererBackendEntry>& backends) {
    using datapack::fail;

    // All three stores are built on this one source list, so a package added to it reaches sheets,
    // shaders and sounds alike.
    auto package_sources = datapack::PackageSourceList::create();
    ResourceStores resources{datapack::DataStore<datapack::Sheet>(package_sources),
                             datapack::DataStore<datapack::Shader>(package_sources),
                             datapack::DataStore<datapack::Sound>(package_sources)};

    std::shared_ptr<SdlSubsystemHandle> controller_subsystem;
    std::unique_ptr<SoundPlayer> sound_player;
    std::optional<RendererConfig> config;
    if (sdl) {
        std::string error;
        std::shared_ptr<SdlVideo> video = SdlVideo::start(error, sdl);
        if (!video) return fail(StartupError::sdl(SdlSubsystem::Video, error));
        log_video_driver();
        // Failing to start controller support is fatal here, just as failing to start video is.
        controller_subsystem = SdlSubsystemHandle::start(SDL_INIT_GAMECONTROLLER, error, sdl);
        if (!controller_subsystem)
            return fail(StartupError::sdl(SdlSubsystem::GameController, error));

        auto player = OpenAlSoundPlayer::create(resources);
        // create yields either an AudioError or the player; the error ends start-up.
        if (auto* audio_error = std::get_if<AudioError>(&player))
            return fail(StartupError{std::move(*audio_error)});
        sound_player = std::move(std::get<std::unique_ptr<OpenAlSoundPlayer>>(player));

        config.emplace(RendererConfig{
            .video = std::move(video),
            .stores = resources,
            .base_width = info.base_width,
            .base_height = info.base_height,
            .window_scale = std::clamp<std::uint32_t>(info.window_scale, 1, 8),
            .texture_filtering = info.texture_filtering,
            .fullscreen = info.fullscreen,
            .kiosk = info.kiosk,
            .upscale_mode = info.upscale_mode,
        });
    } else {
        sound_player = std::make_unique<NullSoundPlayer>();
    }

    // Stays the NullRenderer unless a backend is chosen below.
    std::unique_ptr<Renderer> renderer = std::make_unique<NullRenderer>();
    std::shared_ptr<SdlWindow> window;
    std::shared_ptr<SdlVideo> video;
    if (config) {
        // Holds the latest backend failure, so the error returned is the last one tried; with an
        // empty list it stays "No renderers available".
        RendererError pending = RendererError::init_failed("No renderers available");
        bool chosen = false;
        for (const RendererBackendEntry& backend : backends) {
            ORVANE_INFO(kTarget, "Trying renderer backend \"{}\"...", backend.name());
            // Every backend gets the same config; a failure is logged and the next one is tried.
            auto created = backend.create(*config);
            if (!created) {
                ORVANE_WARN(kTarget, "Renderer backend \"{}\" failed: {}", backend.name(),
                            created.error().to_string());
                pending = std::move(created).error();
                continue;
            }
            renderer = std::move(created->renderer);
            window = std::move(created->window);
            // The video share is kept only once a backend has succeeded.
            video = config->video;
            ORVANE_INFO(kTarget, "Using renderer backend \"{}\"", backend.name());
            chosen = true;
            break;
        }
        if (!chosen) return fail(StartupError{std::move(pending)});
    }

    // Without a config there is no kiosk mode.
    DrawControl draw_control(std::move(renderer), std::move(window), std::move(video),
                             config ? config->kiosk : false);
    // A placeholder viewport; Gameloop::create recalculates it from the game's base size.
    draw_control.renderer->recalculate_viewport(100.0f, 100.0f);
    if (draw_control.window) {
        // A window exists only when a backend succeeded, so config is set here. Kiosk mode forces
        // fullscreen even when fullscreen was not asked for.
        const bool fullscreen = draw_control.kiosk || config->fullscreen;
        auto access = draw_control.window->exclusive();
        if (SDL_SetWindowFullscreen(*access, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            ORVANE_WARN(kTarget, "Could not set fullscreen mode: {}", SDL_GetError());
    }
    // Drops what the config still holds, including its share of the video handle.
    config.reset();

    // next_scene starts as an empty NullScene and both request flags start cleared.
    return GameControl{
        .globals = {},
        .resources = std::move(resources),
        .package_sources = std::move(package_sources),
        .next_scene = std::make_unique<GenericScene<NullScene>>(),
        .controllers = {},
        .controller_subsystem = std::move(controller_subsystem),
        .sound_player = std::move(sound_player),
        .draw_control = std::move(draw_control),
        .input = Input(),
        .logic_rate = info.logic_rate,
        .fps_limit = info.fps_limit,
        .interpolate = info.interpolate,
        .scene_change_requested = false,
        .quit_requested = false,
    };
}

} // namespace orvane
