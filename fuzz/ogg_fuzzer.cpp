// The Ogg Vorbis loader on arbitrary bytes.

#include <orvane_datapack/sound.hpp>

#include "checksums.hpp"
#include "fuzz_item.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::load_one<orvane::datapack::Sound>(
        data, size, "input.ogg", [](const orvane::datapack::Sound& sound) {
            return sound.channels > 0 && sound.sample_rate > 0 &&
                   sound.samples.size() % sound.channels == 0;
        });
}

// Mutations keep their page checksums valid, so they reach the decoder.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
    return fuzz::mutate_then_fix(data, size, max_size, seed, &fuzz::fix_ogg_checksums);
}
