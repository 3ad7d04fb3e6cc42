/*
 * Runs and paints the title screen. TitleSystem makes the Title singleton on its first think,
 * turns the six pressed actions into TitleKeys and passes them, with the world number in the
 * game's global data, to step_title. step_title changes mode, cursor and world and returns a
 * request, which think turns into a scene change or a quit. TitleDrawer only reads the singleton,
 * so it needs the thinker to have run once. It paints the swaying background, the name and the
 * marquee, then either the world digits or the fruit hints.
 */
#include "objects/title.hpp"

#include <cmath>
#include <string_view>

#include <orvane/draw_control.hpp>
#include <orvane/game_control.hpp>
#include <orvane/generic_scene.hpp>
#include <orvane/renderer.hpp>
#include <orvane/scene_components.hpp>
#include <orvane/transform.hpp>
#include <orvane_core/panic.hpp>

#include "scenetypes/gamescene.hpp"
#include "util/color.hpp"
#include "util/resources.hpp"

namespace zandrel::objects::title {

using orvane::Transform;

namespace {

constexpr std::string_view game_name = "zandrel";
constexpr std::string_view marquee =
    "zandrel for quellmarch --- a game by yelvin --- get as high a score as you can --- "
    "enter to begin --- alt + enter to fullscreen";
// The marquee scrolls one pixel per tick and starts over after this many.
constexpr float marquee_period = 1453.0f;
constexpr std::string_view world_select_label = "world select ";
// Indexed by fruit kind, so the order must follow the kinds' numbering; the text after each '\n'
// is the hint's second line under the fruit's name.
constexpr std::string_view hints[fruit_kind::count] = {
    "raspberry\ngoes well with blueberries", "cherry\neat in pairs",
    "lemon\ndon't eat too many at once",     "banana\neat when ripe, but be quick",
    "pear\neat exactly 3 for a bonus",       "apple\nno special gimmick",
    "blueberry\nhigh scoring in groups",     "grapes\neat combo last for a bonus",
};
constexpr std::string_view digits = "0123456789";
// Place values of the eight digits: step_title indexes them by cursor, and the drawer by 7 - k to
// walk from the leftmost digit.
constexpr std::uint32_t powers_of_ten[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

} // namespace

Font marquee_font(DataId sheet) {
    Font font = Font::make("abcdefghijklmnopqrstuvwxyz0123456789.,'!?:-+/", sheet, 64, 16, 256,
                           8.0f, 32.0f);
    // Narrow letters get smaller width factors: c, f, r and z three quarters, l one half and i
    // three eighths.
    font.letter_spacing = 0.875f;
    for (const char32_t c : {U'c', U'f', U'r', U'z'})
        font.set_width_factor(c, 0.75f);
    font.set_width_factor(U'i', 0.375f);
    font.set_width_factor(U'l', 0.5f);
    font.line_spacing = 0.53125f;
    return font;
}

TitleRequest step_title(Title& title, const TitleKeys& keys, std::int32_t& world) {
    title.tick += 1;
    TitleRequest request = TitleRequest::None;
    // In title mode, accept only enters world select, and the same tick then goes on to the digit
    // handling below because the mode has just changed.
    if (keys.accept) {
        if (title.mode == mode_world_select)
            request = TitleRequest::StartGame;
        else
            title.mode = mode_world_select;
    }
    if (keys.cancel) {
        // If accept and cancel are both pressed in world select, the mode goes back to title but
        // the StartGame request set above is still returned.
        if (title.mode == mode_world_select) {
            title.mode = mode_title;
            return request;
        }
        // Cancel in title mode asks to quit.
        request = TitleRequest::Quit;
    }
    // Only world select edits cursor and world. In the next statement the sum is unsigned: right
    // at cursor 0 gives 0 - 1 = 4294967295, and since 2^32 is a multiple of 8 the remainder is 7,
    // the leftmost digit.
    if (title.mode != mode_world_select) return request;

    // "left" moves the selection to a higher place; both wrap around the
    // eight digits.
    title.cursor = (title.cursor + (keys.left ? 1u : 0u) - (keys.right ? 1u : 0u)) % 8u;
    // Up subtracts and down adds the selected place value, so at cursor 1 each press moves the
    // world by 10 and carries or borrows into the digits above.
    const std::int64_t step = powers_of_ten[title.cursor];
    std::int64_t w = world;
    if (keys.up) w -= step;
    if (keys.down) w += step;
    // One correction is enough when world starts between 0 and 99999999, because a step is at most
    // 10000000. For example, world 5 with cursor 1 and up gives -5, which becomes 99999995.
    if (w >= world_count)
        w -= world_count;
    else if (w < 0)
        w += world_count;
    world = static_cast<std::int32_t>(w);
    // The drawer reads title.world, which is written only here, so in title mode it keeps the last
    // world-select value.
    title.world = world;
    return request;
}

void TitleSystem::think(orvane::SceneComponents& components, orvane::SceneControl&,
                        orvane::GameControl& game) {
    auto titles = components.store_mut<Title>();
    Title* title = titles->get_singleton_mut();
    if (title == nullptr) {
        // On the first step the title state and both fonts are built on the one objects sheet; the
        // reference set_singleton returns is used from then on.
        Title made;
        made.sheet = load_sheet(game, package, objects_sheet);
        made.text_font = scenetypes::gamescene::banner_font(made.sheet);
        made.marquee_font = marquee_font(made.sheet);
        title = &titles->set_singleton(std::move(made));
    }
    const orvane::Input& input = game.input;
    const TitleKeys keys{input.action_pressed("accept"), input.action_pressed("cancel"),
                         input.action_pressed("left"),   input.action_pressed("right"),
                         input.action_pressed("up"),     input.action_pressed("down")};
    // The world is passed by reference into the game's global data, so the number chosen here is
    // what stays there when a game scene is started.
    switch (step_title(*title, keys, game.global_data<std::int32_t>())) {
    case TitleRequest::StartGame:
        game.goto_new_scene(std::make_unique<orvane::GenericScene<GameScene>>());
        break;
    case TitleRequest::Quit: game.quit(); break;
    case TitleRequest::None: break;
    }
}

void TitleDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                       const Transform& view, float interpolation) {
    const auto titles = components.store<Title>();
    const Title* title = titles->get_singleton();
    // Panics if drawing happens before TitleSystem has made the title state.
    if (title == nullptr) ORVANE_PANIC("Could not obtain singleton!");
    // Adding the interpolation to the tick keeps the motion smooth between think steps.
    const float t = static_cast<float>(title->tick) + interpolation;
    orvane::Renderer& renderer = *draw.renderer;

    // A 768-pixel square whose sides lean back and forth, its hue running
    // backwards through the colour circle.
    orvane::DrawSpriteInfo quad;
    quad.sheet = title->sheet;
    quad.shader = 0;
    // The off-diagonal entries reach 153.6, a fifth of 768, and swing at 0.011 and 0.01 per tick,
    // so the square shears unevenly. The offset of -0.5 centres it on (240, 132).
    quad.transform =
        view * Transform::translation(240.0f, 132.0f) *
        Transform::from_columns(768.0f, 153.6f * std::sin(0.011f * t + 0.5f), 0.0f,
                                153.6f * std::sin(0.01f * t), 768.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    quad.offset = {-0.5f, -0.5f};
    quad.texture_rect = {0.0f, 0.5f, 0.5f, 0.5f};
    // The hue argument falls by 0.0625 per tick from a reddish base.
    const Rgb background = turn_hue({0.7f, 0.3f, 0.3f}, -0.0625f * t);
    quad.color = {background.r, background.g, background.b};
    quad.alpha = 1.0f;
    renderer.draw_sprite(quad);

    const TextStyle white{{1.0f, 1.0f, 1.0f}, 1.0f, false};
    draw_text(title->text_font, game_name, draw, view * Transform::translation(240.0f, 12.0f),
              TextStyle{{1.0f, 1.0f, 1.0f}, 1.0f, true});
    // Rounding t keeps the text on whole pixels. At t 0 the marquee starts at x 480, and after
    // 1453 ticks it jumps back there.
    const float marquee_x = 480.0f - std::fmod(std::round(t), marquee_period);
    draw_text(title->marquee_font, marquee, draw, view * Transform::translation(marquee_x, 240.0f),
              white);

    if (title->mode == mode_world_select) {
        draw_text(title->text_font, world_select_label, draw,
                  view * Transform::translation(72.0f, 96.0f), white);
        const auto world = static_cast<std::uint32_t>(title->world);
        // The selected digit blinks: red for 24 of every 32 ticks.
        const bool blink_red = title->tick % 32 > 7;
        for (std::uint32_t k = 0; k < 8; ++k) {
            // k counts digits from the left. For example, world 1234 at k 4 gives 1234 / 1000 % 10
            // = 1.
            const std::uint32_t d = world / powers_of_ten[7 - k] % 10;
            // The selected digit, counted by cursor from the ones end, is at k = 7 - cursor;
            // zeroing its green and blue turns the white digit red.
            const float g = (k == 7 - title->cursor && blink_red) ? 0.0f : 1.0f;
            draw_text(title->text_font, digits.substr(d, 1), draw,
                      view * Transform::translation(280.0f + 16.0f * static_cast<float>(k), 96.0f),
                      TextStyle{{1.0f, g, g}, 1.0f, false});
        }
        return;
    }

    // Title mode: each fruit kind bobbing beside its hint, with a shadow.
    for (std::uint32_t i = 0; i < fruit_kind::count; ++i) {
        // Kinds alternate between the left and right columns, two per row, with rows 40 pixels
        // apart; kind 5 lands at x 252, y 144.
        const float x = i % 2 == 0 ? 12.0f : 252.0f;
        const float y = 64.0f + 40.0f * static_cast<float>(i / 2);
        // Adding 4 * i to t puts each fruit at a different point of its swing.
        const Transform turn =
            Transform::rotation(0.3f * std::sin(0.1f * (4.0f * static_cast<float>(i) + t))) *
            Transform::scaling(32.0f, 32.0f);
        // Kind i's picture is column i of the second row of a 16 by 16 grid on the sheet.
        quad.texture_rect = {static_cast<float>(i) * 0.0625f, 0.0625f, 0.0625f, 0.0625f};
        // The shadow is centred at x + 16, y + 16 and the fruit at x + 12, y + 12, so the shadow
        // lies 4 pixels right of and below it.
        quad.transform = view * Transform::translation(x + 16.0f, y + 16.0f) * turn;
        quad.color = {0.0f, 0.0f, 0.0f};
        quad.alpha = 0.4f;
        renderer.draw_sprite(quad);
        quad.transform = view * Transform::translation(x + 12.0f, y + 12.0f) * turn;
        quad.color = {1.0f, 1.0f, 1.0f};
        quad.alpha = 1.0f;
        renderer.draw_sprite(quad);
        draw_text(title->marquee_font, hints[i], draw, view * Transform::translation(x + 32.0f, y),
                  white);
    }
}

} // namespace zandrel::objects::title
