// The WAV reader on arbitrary bytes.

#include <orvane_datapack/sound.hpp>

#include "fuzz_item.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::load_one<orvane::datapack::Sound>(
        data, size, "input.wav", [](const orvane::datapack::Sound& sound) {
            // The channel test comes first so the short-circuit keeps the modulo from dividing by
            // zero; samples must form whole frames, e.g. 6 samples over 2 channels.
            return sound.channels > 0 && sound.samples.size() % sound.channels == 0;
        });
}
