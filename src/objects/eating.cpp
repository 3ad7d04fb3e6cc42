#include "objects/eating.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components.hpp"

namespace zandrel::objects::eating {

namespace {

// Products and powers of a chain length, held within the i32 range.
std::int32_t clamp_i32(double v) {
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

bool chains_with(std::uint8_t kind, std::uint8_t last) {
    if (last != fruit_kind::none && kind == last) return true;
    return (kind == fruit_kind::raspberry && last == fruit_kind::blueberry) ||
           (kind == fruit_kind::blueberry && last == fruit_kind::raspberry);
}

} // namespace

EatScore score_eat(Chain& chain, std::uint8_t kind, std::int32_t age, std::uint64_t fruit_count) {
    EatScore eat;
    std::int32_t bonus = 0;
    if (chains_with(kind, chain.last_eaten_kind)) {
        // The kind that started the chain stays its kind.
        chain.combo = chain.combo == std::numeric_limits<std::int32_t>::max() ? chain.combo
                                                                               : chain.combo + 1;
    } else {
        if (chain.last_eaten_kind == fruit_kind::pear && chain.combo == pear_bonus_chain) {
            eat.pear_bonus = true;
            bonus = pear_bonus_points;
        }
        chain.combo = 1;
        chain.last_eaten_kind = kind;
    }
    const std::int32_t c = chain.combo;
    const double cd = c;
    eat.combo = c;
    const EatSound as_set = eat.pear_bonus ? EatSound::Bonus : EatSound::Normal;
    eat.sound = as_set;

    double v = 0.0;
    switch (kind) {
    case fruit_kind::raspberry: v = bonus + 5.0 * cd; break;
    case fruit_kind::cherry:
        if (eat.pear_bonus) {
            v = bonus + 20.0 * cd;
        } else if (c % 2 == 0) {
            v = 20.0 * cd;
        } else {
            v = 0.0;
            eat.sound = EatSound::OddCherry;
        }
        break;
    case fruit_kind::lemon: {
        static constexpr double small_chain[4] = {25, 50, 100, 200};
        if (c >= 1 && c <= 4) {
            v = bonus + small_chain[c - 1];
        } else {
            v = bonus + 40.0 - 10.0 * cd;
            eat.sound = EatSound::Penalty;
        }
        break;
    }
    case fruit_kind::banana:
        if (age >= banana_ripe_age && age < banana_overripe_age) {
            v = bonus + 15.0 * cd;
        } else {
            v = bonus;
            eat.sound = EatSound::Penalty;
        }
        break;
    case fruit_kind::pear: v = bonus + 5.0 * cd; break;
    case fruit_kind::apple: v = bonus + 10.0 * cd; break;
    case fruit_kind::blueberry: v = bonus + 2.0 * std::ceil(std::pow(cd, 1.6)); break;
    case fruit_kind::grapes: v = bonus + 10.0 * cd; break;
    default: v = bonus; break;
    }
    std::int32_t points = clamp_i32(v);

    if (kind == fruit_kind::grapes && c >= 2 && fruit_count == 1) {
        eat.grape_bonus = true;
        const double p = points;
        points = clamp_i32(p + std::ceil(std::pow(p, 0.6) / 10.0) * 10.0 + 200.0);
    }
    eat.points = points;
    return eat;
}

ComboVoice combo_voice(std::int32_t combo) {
    const float gain = std::min(static_cast<float>(combo - 2) * 0.05f, 0.7f);
    const float pitch = static_cast<float>(std::min(combo, 27) - 1) * 0.05777895f + 1.0f;
    return {gain, pitch};
}

std::int32_t add_score(std::int32_t score, std::int32_t points) {
    const std::int64_t sum = static_cast<std::int64_t>(score) + points;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace zandrel::objects::eating
