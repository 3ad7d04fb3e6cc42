// The Ogg Vorbis loader on arbitrary bytes.

#include <orvane_datapack/sound.hpp>

#include "fuzz_item.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::load_one<orvane::datapack::Sound>(
        data, size, "input.ogg", [](const orvane::datapack::Sound& sound) {
            return sound.channels > 0 && sound.sample_rate > 0 &&
                   sound.samples.size() % sound.channels == 0;
        });
}
