/*
 * Maps raw input sources (key names, gamepad buttons, axis directions) to named actions. Every
 * source name is lowercased both when stored and when looked up, so case never matters. Event
 * handlers mark sources held and record axis values, update_actions folds the held sources into
 * each action's state once per tick, and the queries read that state.
 */
#include "orvane/input.hpp"

#include <locale.h>
#include <wctype.h>

#include <orvane_core/utf8.hpp>

namespace orvane {

namespace {

// Unicode's simple lower-case mapping of a scalar value, from the C library's
// character tables for UTF-8 (glibc always has the C.UTF-8 locale); ASCII
// only, should that locale be missing.
char32_t to_lower(char32_t c) {
    // ASCII is lowered directly: 'A' plus 32 gives 'a'.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Opened once and kept; it is null when the locale is missing, and then only ASCII is lowered.
    static const locale_t utf8_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!utf8_locale) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8_locale));
}

} // namespace

// Decodes the UTF-8 name, lowers each scalar value and encodes it again.
std::string lowercase_source(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    utf8::for_each(name, [&](char32_t c) { utf8::append(out, to_lower(c)); });
    return out;
}

// Axes 4 and 5 have only a positive source, so apply_controller_axis gives them no negative side.
Input::Input()
    : gamepad_buttons_{{0, "gamepad a"},     {1, "gamepad b"},      {2, "gamepad x"},
                       {3, "gamepad y"},     {4, "gamepad back"},   {5, "gamepad guide"},
                       {6, "gamepad start"}, {7, "gamepad lstick"}, {8, "gamepad rstick"},
                       {9, "gamepad l"},     {10, "gamepad r"},     {11, "gamepad up"},
                       {12, "gamepad down"}, {13, "gamepad left"},  {14, "gamepad right"}},
      positive_axes_{{0, "gamepad lstick right"}, {1, "gamepad lstick down"},
                     {2, "gamepad rstick right"}, {3, "gamepad rstick down"},
                     {4, "gamepad ltrigger"},     {5, "gamepad rtrigger"}},
      negative_axes_{{0, "gamepad lstick left"},
                     {1, "gamepad lstick up"},
                     {2, "gamepad rstick left"},
                     {3, "gamepad rstick up"}} {}

// The first binding creates the action. Binding the same source twice adds it twice, which does
// not change when the action counts as held.
void Input::add_binding(std::string_view action, std::string_view source) {
    auto it = actions_.find(action);
    if (it == actions_.end()) it = actions_.emplace(std::string(action), Action{}).first;
    it->second.sources.push_back(lowercase_source(source));
}

// Releasing a source that is not held does nothing.
void Input::set_source_held(std::string_view source, bool held) {
    std::string name = lowercase_source(source);
    if (held)
        held_sources_.insert(std::move(name));
    else if (auto it = held_sources_.find(name); it != held_sources_.end())
        held_sources_.erase(it);
}

// Buttons without a name in the table are ignored.
void Input::set_gamepad_button(std::uint32_t button, bool held) {
    if (auto it = gamepad_buttons_.find(button); it != gamepad_buttons_.end())
        set_source_held(it->second, held);
}

void Input::set_axis(std::string_view source, double value) {
    axis_values_.insert_or_assign(lowercase_source(source), value);
}

// An action is held when any of its sources is held. frames_in_state counts ticks spent in the
// same state and restarts at 1 on a change: held for three ticks counts 1, 2, 3, and the release
// tick counts 1.
void Input::update_actions() {
    for (auto& [name, action] : actions_) {
        ActionState& state = action.state;
        bool held_now = false;
        for (const std::string& source : action.sources) {
            if (held_sources_.contains(source)) {
                held_now = true;
                break;
            }
        }
        state.was_held = state.held;
        if (held_now == state.held) {
            ++state.frames_in_state;
        } else {
            state.frames_in_state = 1;
            state.held = held_now;
        }
    }
}

// An unknown action reads as a default state.
ActionState Input::action_state(std::string_view action) const {
    auto it = actions_.find(action);
    return it == actions_.end() ? ActionState{} : it->second.state;
}

bool Input::action_held(std::string_view action) const {
    return action_state(action).held;
}

// True only on the tick in which the action went from not held to held.
bool Input::action_pressed(std::string_view action) const {
    const ActionState state = action_state(action);
    return state.held && !state.was_held;
}

std::string_view Input::positive_axis_source(std::uint32_t axis) const {
    auto it = positive_axes_.find(axis);
    return it == positive_axes_.end() ? std::string_view{} : std::string_view(it->second);
}

std::string_view Input::negative_axis_source(std::uint32_t axis) const {
    auto it = negative_axes_.find(axis);
    return it == negative_axes_.end() ? std::string_view{} : std::string_view(it->second);
}

bool Input::source_held(std::string_view source) const {
    return held_sources_.contains(lowercase_source(source));
}

} // namespace orvane
