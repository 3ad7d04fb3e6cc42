#include "scenetypes/titlescene.hpp"

#include <orvane_core/log.hpp>

namespace zandrel::scenetypes::titlescene {

void TitleScene::init(orvane::GameControl&) {
    ORVANE_INFO("zandrel::scenetypes::titlescene", "TitleScene init");
}

} // namespace zandrel::scenetypes::titlescene
