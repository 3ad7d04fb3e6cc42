#include "objects/pointmarker.hpp"

#include "objects/lifetime.hpp"

namespace zandrel::objects::pointmarker {

void PointMarkerSystem::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                              orvane::GameControl&) {
    auto markers = components.store_mut<PointMarker>();
    count_lifetimes(*markers, control);
}

} // namespace zandrel::objects::pointmarker
