// The sheet loader on arbitrary bytes named as a PNG file.

#include <orvane_datapack/sheet.hpp>

#include "checksums.hpp"
#include "fuzz_item.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::load_one<orvane::datapack::Sheet>(
        data, size, "input.png", [](const orvane::datapack::Sheet& sheet) {
            return std::uint64_t{sheet.width} * sheet.height <=
                       orvane::datapack::Sheet::pixel_limit &&
                   sheet.pixels.size() == std::size_t{sheet.width} * sheet.height * 4;
        });
}

// Mutations keep their chunk checksums valid, so they reach the decoder.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
    return fuzz::mutate_then_fix(data, size, max_size, seed, &fuzz::fix_png_checksums);
}
