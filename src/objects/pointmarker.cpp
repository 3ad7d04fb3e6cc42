/*
 * Counts each point marker's ticks and removes it past the lifetime through count_lifetimes. The
 * drawer draws the markers through draw_fading_texts with its own font.
 */
#include "objects/pointmarker.hpp"

#include "objects/lifetime.hpp"
#include "util/drawing.hpp"

namespace zandrel::objects::pointmarker {

void PointMarkerSystem::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                              orvane::GameControl&) {
    auto markers = components.store_mut<PointMarker>();
    count_lifetimes(*markers, control);
}

void PointMarkerDrawer::draw(orvane::SceneComponents& components, orvane::DrawControl& draw,
                             const orvane::Transform& view, float interpolation) {
    draw_fading_texts<PointMarker>(components, draw, font_, view, interpolation, -4.0f, 24.0f);
}

} // namespace zandrel::objects::pointmarker
