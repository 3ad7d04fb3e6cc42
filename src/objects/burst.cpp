/*
 * Grows and fades burst pictures by rewriting each burst's sprite every tick through the shared
 * lifetime counter, which also removes expired bursts. The sheet comes from the constructor.
 */
#include "objects/burst.hpp"

#include <algorithm>

#include "objects/lifetime.hpp"

namespace zandrel::objects::burst {

void BurstSystem::think(orvane::SceneComponents& components, orvane::SceneControl& control,
                        orvane::GameControl&) {
    auto bursts = components.store_mut<Burst>();
    auto sprites = components.store_mut<components::Sprite>();
    // A burst whose entity has no sprite is still aged but not drawn.
    count_lifetimes(*bursts, control, [&](Entity owner, const Burst& burst) {
        components::Sprite* sprite = sprites->lookup_mut(owner);
        if (!sprite) return;
        // At tick 30 the picture has its own size, 252 x 124; it fades out by
        // tick 96.
        const float t = static_cast<float>(burst.tick);
        sprite->sheet = sheet_;
        sprite->texture_rect = {0.50390625f, 0.50390625f, 0.4921875f, 0.2421875f};
        // Size grows linearly with the tick: at tick 15 the picture is 126 by 62, and past tick 30
        // it keeps growing beyond its own size.
        sprite->width = t / 30.0f * 252.0f;
        sprite->height = t / 30.0f * 124.0f;
        // Alpha is 0.4 at tick 0 and falls to 0 at tick 96, since 0.4 × 240 is 96. The max holds
        // it at 0 from then on.
        sprite->alpha = std::max(t / -240.0f + 0.4f, 0.0f);
        sprite->shadow = false;
    });
}

} // namespace zandrel::objects::burst
