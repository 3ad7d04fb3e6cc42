// Writes the seed corpus of the fuzzers: small valid files of each kind and a
// few near misses, made with the test fixtures.
//   fuzz/build-and-run --seeds

#include <cstdio>
#include <string>

#include <png.h>

#include "datapack_fixtures.hpp"

using namespace datapack_test;

namespace {

void put(const std::string& dir, const std::string& name, const Bytes& bytes) {
    const std::string path = dir + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 1;
    }
    const std::string root = argv[1];

    const std::string wav = root + "/wav";
    put(wav, "u8-mono.wav", encode_wav({.data = {0, 128, 255, 7}}));
    put(wav, "s16-stereo.wav",
        encode_wav({.channels = 2, .bits_per_sample = 16, .data = pattern(16)}));
    put(wav, "extensible.wav",
        encode_wav({.bits_per_sample = 16, .data = pattern(8), .extensible_subformat = 1}));
    put(wav, "list-chunk.wav",
        encode_wav({.data = pattern(5), .before_data = riff_chunk("LIST", pattern(9))}));
    put(wav, "s24.wav", encode_wav({.bits_per_sample = 24, .data = pattern(6)}));

    const std::string png = root + "/png";
    put(png, "rgba.png",
        encode_png({.width = 4,
                    .height = 3,
                    .color_type = PNG_COLOR_TYPE_RGB_ALPHA,
                    .rows = pattern(48)}));
    put(png, "palette-trns.png",
        encode_png({.width = 3,
                    .height = 2,
                    .color_type = PNG_COLOR_TYPE_PALETTE,
                    .bit_depth = 4,
                    .rows = pattern(4),
                    .palette = pattern(48),
                    .trns = {0, 128, 255}}));
    put(png, "grey16-interlaced.png",
        encode_png({.width = 9,
                    .height = 9,
                    .color_type = PNG_COLOR_TYPE_GRAY,
                    .bit_depth = 16,
                    .interlaced = true,
                    .rows = pattern(162)}));
    put(png, "grey1.png",
        encode_png({.width = 16,
                    .height = 2,
                    .color_type = PNG_COLOR_TYPE_GRAY,
                    .bit_depth = 1,
                    .rows = pattern(4)}));
    put(png, "rgb-trns.png",
        encode_png({.width = 2,
                    .height = 2,
                    .color_type = PNG_COLOR_TYPE_RGB,
                    .rows = pattern(12),
                    .trns = {0, 11, 0, 48, 0, 85}}));

    const std::string ogg = root + "/ogg";
    put(ogg, "mono.ogg", encode_ogg(1, 8000, tone(1, 8000, 0.2)));
    put(ogg, "stereo.ogg", encode_ogg(2, 11025, tone(2, 11025, 0.1)));
    return 0;
}
