#include "objects/banner.hpp"

#include "objects/lifetime.hpp"

namespace zandrel::objects::banner {

void BannerSystem::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                         orvane::GameControl&) {
    auto banners = components.store_mut<Banner>();
    count_lifetimes(*banners, control);
}

} // namespace zandrel::objects::banner
