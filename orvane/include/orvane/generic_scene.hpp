#pragma once
// The engine's one Scene implementation, parameterised by a scene type.
//
// A scene type is a default-constructible value type with three hooks:
//
//     struct TitleScene {
//         void init(orvane::GameControl& game);      // first step of starting
//         orvane::ThinkerList thinkers();            // asked for after init
//         orvane::DrawerList drawers();              // asked for after init
//     };
//     auto scene = std::make_unique<orvane::GenericScene<TitleScene>>();
//
// The value is made with the scene and kept in its SceneControl, where
// systems reach it with control.scene_data<TitleScene>().
//
// Order of work: the first think (or start) runs init, appends the systems,
// and runs each thinker's start with a flush after each; every think then
// flushes once and runs each thinker's think with a flush after each; end
// flushes, then runs each thinker's end with a flush after each. Draw runs the
// drawers with exclusive store access forbidden and never flushes.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "orvane/component_store.hpp"
#include "orvane/entity.hpp"
#include "orvane/scene.hpp"
#include "orvane/scene_components.hpp"
#include "orvane/scene_control.hpp"
#include "orvane/systems.hpp"

namespace orvane {

struct GameControl;
struct DrawControl;
struct Transform;

template <typename T>
concept SceneType = std::default_initializable<T> && std::movable<T> &&
    requires(T& value, GameControl& game) {
    {value.init(game)};
    { value.thinkers() } -> std::convertible_to<ThinkerList>;
    { value.drawers() } -> std::convertible_to<DrawerList>;
};

// Everything of a GenericScene that does not depend on its scene type: the
// stores, the control, the entity table, the system lists, the counts, and
// the flush that applies queued structural changes.
class GenericSceneBase {
public:
    GenericSceneBase(const GenericSceneBase&) = delete;
    GenericSceneBase& operator=(const GenericSceneBase&) = delete;

    SceneComponents& components() { return components_; }
    const SceneComponents& components() const { return components_; }
    SceneControl& control() { return control_; }
    const SceneControl& control() const { return control_; }

    // Row i describes entity id i; an empty row is a free id.
    const std::vector<std::optional<EntityRecord>>& entity_table() const { return entities_; }

    bool started() const { return started_; }
    bool ended() const { return ended_; }

    // Applies every queued spawn, then every queued despawn. Costs one test
    // when nothing is queued.
    void flush() {
        if (control_.pending_) flush_pending();
    }

    // Writes the table row of a spawned handle (the flush's first step per
    // spawn). An id beyond the end of the table is a fatal error.
    void insert_entity(Entity entity);

    // Puts one component into its type's store, making the store from the
    // spawn's factory when the type has none yet. A component for an entity
    // that is not alive (this id and generation) is destroyed.
    void add_component(Entity entity, std::unique_ptr<AnyComponent> component, TypeId type);

protected:
    explicit GenericSceneBase(SceneControl::SceneData data);
    ~GenericSceneBase();

    // The Scene operations apart from start's scene-type hooks.
    void run_starts(GameControl& game);
    void run_thinks(GameControl& game);
    void run_draws(DrawControl& draw, const Transform& view, float interpolation);
    bool run_end(GameControl& game);

    SceneComponents components_;
    SceneControl control_;
    std::vector<std::optional<EntityRecord>> entities_;
    ThinkerList thinkers_;
    DrawerList drawers_;
    std::uint64_t entity_count_ = 0;
    std::uint64_t component_count_ = 0;
    bool started_ = false;
    bool ended_ = false;

private:
    using ThinkerHook = void (ThinkerSystem::*)(SceneComponents&, SceneControl&, GameControl&);
    // Runs one hook of every thinker in order, with a flush after each.
    void run_thinker_hook(ThinkerHook hook, GameControl& game);

    void flush_pending();

    // The queues taken out by the running flush.
    std::vector<SceneControl::PendingSpawn> spawn_batch_;
    std::vector<Entity> despawn_batch_;
    void despawn(Entity entity);
};

template <SceneType T> class GenericScene final : public Scene, public GenericSceneBase {
public:
    GenericScene() : GenericSceneBase(SceneControl::SceneData::of<T>(T{})) {}

    // The scene type's value (also reachable as control().scene_data<T>()).
    T& scene_data() { return control_.scene_data<T>(); }

    void think(GameControl& game) override {
        if (ended_) return;
        start(game);
        run_thinks(game);
    }

    void draw(DrawControl& draw, const Transform& view, float interpolation) override {
        run_draws(draw, view, interpolation);
    }

    bool start(GameControl& game) override {
        if (started_) return false;
        T& value = scene_data();
        value.init(game);
        ThinkerList thinkers = value.thinkers();
        for (auto& thinker : thinkers)
            thinkers_.push_back(std::move(thinker));
        DrawerList drawers = value.drawers();
        for (auto& drawer : drawers)
            drawers_.push_back(std::move(drawer));
        run_starts(game);
        started_ = true;
        return true;
    }

    bool end(GameControl& game) override { return run_end(game); }

    std::uint64_t entity_count() const override { return entity_count_; }
    std::uint64_t component_count() const override { return component_count_; }
};

} // namespace orvane
