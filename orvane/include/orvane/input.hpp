#pragma once
// Named actions over input sources. Game code asks for actions ("up",
// "accept"); the game binds each action to sources: keyboard keys by their
// SDL scancode names and controller buttons and stick directions by fixed
// names beginning with "gamepad ". Source names are lower-cased on the way in;
// action states change only at update_actions, once per logic tick, so every
// system of a tick sees the same answer.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvane {

struct ActionState {
    std::uint64_t frames_in_state = 0; // updates spent in the present state
    bool held = false;                 // some bound source was held at the last update
    bool was_held = false;             // held before the last update
};

// Lower-cases a source name with Unicode's simple lower-case mapping.
std::string lowercase_source(std::string_view name);

class Input {
public:
    // An input with no bindings and the game-controller source tables.
    Input();

    void add_binding(std::string_view action, std::string_view source);
    void set_source_held(std::string_view source, bool held);
    // A button number the table lacks (newer SDL buttons) changes nothing.
    void set_gamepad_button(std::uint32_t button, bool held);
    void set_axis(std::string_view source, double value);
    void update_actions();

    bool action_held(std::string_view action) const;
    bool action_pressed(std::string_view action) const;
    // The action's state; a never-bound action reads as the initial state.
    ActionState action_state(std::string_view action) const;

    // Source names of a controller axis direction, or empty for none.
    std::string_view positive_axis_source(std::uint32_t axis) const;
    std::string_view negative_axis_source(std::uint32_t axis) const;

    bool source_held(std::string_view source) const;
    const std::unordered_map<std::string, double>& axis_values() const { return axis_values_; }

private:
    // Heterogeneous lookup, so queries by string_view allocate nothing.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // An action's state and the (lower-case) sources bound to it.
    struct Action {
        ActionState state;
        std::vector<std::string> sources;
    };

    std::unordered_set<std::string, Hash, std::equal_to<>> held_sources_;
    std::unordered_map<std::string, double> axis_values_;
    std::unordered_map<std::string, Action, Hash, std::equal_to<>> actions_;
    std::unordered_map<std::uint32_t, std::string> gamepad_buttons_;
    std::unordered_map<std::uint32_t, std::string> positive_axes_;
    std::unordered_map<std::uint32_t, std::string> negative_axes_;
};

} // namespace orvane
