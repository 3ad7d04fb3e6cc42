/*
 * Sets up a title scene with one thinker, TitleSystem, and one drawer, TitleDrawer; its lists are
 * handed over by moving them out.
 */
#include "scenetypes/titlescene.hpp"

#include <memory>

#include <orvane_core/log.hpp>

#include "objects/title.hpp"

namespace zandrel::scenetypes::titlescene {

void TitleScene::init(orvane::GameControl&) {
    ORVANE_INFO("zandrel::scenetypes::titlescene", "TitleScene init");
    thinkers_.push_back(std::make_unique<objects::title::TitleSystem>());
    drawers_.push_back(std::make_unique<objects::title::TitleDrawer>());
}

} // namespace zandrel::scenetypes::titlescene
