#pragma once
// The engine state that scenes and thinker systems work with: named-action
// input, the drawing context, the sound player, the open game controllers,
// the next-scene slot, the package sources and data stores, typed global
// values that outlive scenes, and the scene-change and quit requests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <orvane/draw_control.hpp>
#include <orvane/game_info.hpp>
#include <orvane/input.hpp>
#include <orvane/renderer.hpp>
#include <orvane/resource_stores.hpp>
#include <orvane/scene.hpp>
#include <orvane/sdl_context.hpp>
#include <orvane/sdl_handles.hpp>
#include <orvane/sound_player.hpp>
#include <orvane/startup_error.hpp>
#include <orvane_core/panic.hpp>
#include <orvane_core/type_id.hpp>
#include <orvane_datapack/package_source.hpp>
#include <orvane_datapack/result.hpp>

struct _SDL_GameController;

namespace orvane {

// One open SDL game controller; closed when released. It holds the
// game-controller subsystem, which therefore shuts down only after the last
// controller is closed.
class GameController {
public:
    GameController(_SDL_GameController* controller, std::shared_ptr<SdlSubsystemHandle> subsystem)
        : controller_(controller), subsystem_(std::move(subsystem)) {}
    ~GameController();
    GameController(GameController&& other) noexcept
        : controller_(std::exchange(other.controller_, nullptr)),
          subsystem_(std::move(other.subsystem_)) {}
    GameController& operator=(GameController&& other) noexcept;
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    _SDL_GameController* get() const { return controller_; }
    // SDL's name of the controller, or the empty text when it has none.
    std::string name() const;

private:
    _SDL_GameController* controller_;
    std::shared_ptr<SdlSubsystemHandle> subsystem_;
};

// Values of any default-constructible type, at most one per type, kept until
// the GameControl is released.
class GlobalData {
public:
    // The value stored for T, inserted as T's default value on first use.
    template <typename T> T& get() {
        std::unique_ptr<Slot>& slot = values_[type_id<T>()];
        if (!slot) slot = std::make_unique<Holder<T>>();
        if (slot->name != type_name<T>()) ORVANE_PANIC("Downcast failed!");
        return static_cast<Holder<T>&>(*slot).value;
    }

    std::size_t size() const { return values_.size(); }

private:
    struct Slot {
        explicit Slot(std::string_view name) : name(name) {}
        virtual ~Slot() = default;
        std::string_view name;
    };
    template <typename T> struct Holder final : Slot {
        Holder() : Slot(type_name<T>()) {}
        T value{};
    };

    std::unordered_map<TypeId, std::unique_ptr<Slot>> values_;
};

struct GameControl {
    // Members are released from the last declared to the first: the input,
    // the drawing context (renderer, window, video), the sound player, the
    // game-controller subsystem, the open controllers, the next-scene slot,
    // the package sources, the data stores and last the global data.
    GlobalData globals;
    // Three stores on `package_sources`.
    ResourceStores resources;
    std::shared_ptr<datapack::PackageSourceList> package_sources;
    // The scene the loop switches to when `scene_change_requested` is set.
    std::unique_ptr<Scene> next_scene;
    // Open controllers by joystick instance id.
    std::unordered_map<std::uint32_t, GameController> controllers;
    // Present when the engine runs on SDL; controllers are opened through it.
    std::shared_ptr<SdlSubsystemHandle> controller_subsystem;
    std::unique_ptr<SoundPlayer> sound_player;
    DrawControl draw_control;
    Input input;

    double logic_rate = 60.0;
    std::optional<double> fps_limit;
    bool interpolate = false;
    bool scene_change_requested = false;
    bool quit_requested = false;

    // The global value of type T, for writing; T's default value at first.
    template <typename T> T& global_data() { return globals.get<T>(); }

    // Puts the scene into the next-scene slot, releasing the one there
    // without starting it, and asks the loop to switch at the end of the
    // current iteration.
    void goto_new_scene(std::unique_ptr<Scene> scene);

    // Asks the loop to end at the end of the current iteration.
    void quit() { quit_requested = true; }
};

// One renderer back-end: its name and how to make it.
struct RendererBackendEntry {
    struct Created {
        std::unique_ptr<Renderer> renderer;
        std::shared_ptr<SdlWindow> window;
    };
    using Create = std::function<datapack::Result<Created, RendererError>(const RendererConfig&)>;

    std::string backend_name;
    Create make;

    std::string_view name() const { return backend_name; }
    datapack::Result<Created, RendererError> create(const RendererConfig& config) const {
        return make(config);
    }
};

// The renderer back-ends in the order they are tried: "opengl".
std::vector<RendererBackendEntry> renderer_backends();

// Builds the GameControl from the configuration (after the command line).
// With an SDL context it starts the video and game-controller subsystems,
// the OpenAL sound player and the first renderer back-end that works, and
// puts the window into its start mode; without one it uses the silent
// back-ends. A failure releases everything made so far.
datapack::Result<GameControl, StartupError> create_game_control(const GameInfo& info,
                                                                std::shared_ptr<SdlContext> sdl);

// The same with the given back-ends instead of renderer_backends().
datapack::Result<GameControl, StartupError>
create_game_control(const GameInfo& info, std::shared_ptr<SdlContext> sdl,
                    const std::vector<RendererBackendEntry>& backends);

} // namespace orvane
