/*
 * Ages text banners through the shared lifetime counter and draws them as fading centred texts.
 */
#include "objects/banner.hpp"

#include "objects/lifetime.hpp"
#include "util/drawing.hpp"

namespace zandrel::objects::banner {

void BannerSystem::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                         orvane::GameControl&) {
    auto banners = components.store_mut<Banner>();
    // The shared helper advances each banner's tick and removes the banner once its lifetime ends.
    count_lifetimes(*banners, control);
}

void BannerDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                        const orvane::Transform& view, float interpolation) {
    draw_fading_texts<Banner>(components, draw, font_, view, interpolation, 0.0f, 80.0f);
}

} // namespace zandrel::objects::banner
