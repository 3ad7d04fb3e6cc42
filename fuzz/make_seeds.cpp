// Writes the seed corpus of the loader fuzzers: small valid files of each
// kind, and for every way a reader can refuse a file one small file that it
// refuses that way; each is loaded first to check that it ends as meant.
// Files changed by hand get their checksums rewritten, so they fail where
// they are meant to and not at the checksum test.
//   fuzz/build-and-run --seeds

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <png.h>

#include <orvane_datapack/data_error.hpp>
#include <orvane_datapack/sheet.hpp>
#include <orvane_datapack/sound.hpp>

#include "checksums.hpp"
#include "datapack_fixtures.hpp"

using namespace datapack_test;

namespace {

struct Seed {
    std::string name;
    Bytes bytes;
    // How the loader ends on it: "" loads it, a text is part of the message
    // it is refused with.
    const char* ends;
};

bool put(const std::string& dir, const Seed& seed) {
    const std::string path = dir + "/" + seed.name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written =
        std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) == seed.bytes.size();
    return std::fclose(file) == 0 && written;
}

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

Bytes text(std::string_view chars) {
    return Bytes(chars.begin(), chars.end());
}

Bytes head(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// ---- WAV -------------------------------------------------------------------

// A RIFF WAVE file holding `chunks` as they are.
Bytes wave(const Bytes& chunks) {
    Bytes out = text("RIFF");
    const auto size = static_cast<std::uint32_t>(chunks.size() + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    return joined(joined(out, text("WAVE")), chunks);
}

std::vector<Seed> wav_seeds() {
    const Bytes u8 = encode_wav({.data = {0, 128, 255, 7}});
    // The RIFF header and the 16-byte fmt chunk of `u8`.
    constexpr std::size_t up_to_data = 36;
    return {
        // Read as they should be.
        {"u8-mono.wav", u8, ""},
        {"s16-stereo.wav", encode_wav({.channels = 2, .bits_per_sample = 16, .data = pattern(16)}),
         ""},
        {"extensible.wav",
         encode_wav({.bits_per_sample = 16, .data = pattern(8), .extensible_subformat = 1}), ""},
        {"list-chunk.wav",
         encode_wav({.data = pattern(5), .before_data = riff_chunk("LIST", pattern(9))}), ""},
        {"rate-zero.wav", encode_wav({.sample_rate = 0, .data = pattern(2)}), "sample rate is zero"},
        // The RIFF framing.
        {"short-header.wav", head(u8, 10), "enough bytes"},
        {"no-riff.wav", with_byte(u8, 3, 'X'), "no RIFF tag"},
        {"no-wave.wav", with_byte(u8, 11, 'X'), "no WAVE tag"},
        {"no-data.wav", head(u8, up_to_data), "no data chunk"},
        {"cut-chunk-header.wav", head(u8, up_to_data + 3), "enough bytes"},
        {"chunk-past-end.wav",
         encode_wav({.data = pattern(2), .before_data = riff_chunk("LIST", pattern(4), 1000)}),
         "enough bytes"},
        {"data-before-fmt.wav", wave(riff_chunk("data", pattern(4))), "before the fmt chunk"},
        // The fmt chunk.
        {"fmt-small.wav", wave(riff_chunk("fmt ", pattern(8))), "invalid fmt chunk size"},
        {"fmt-cut.wav", head(u8, 30), "enough bytes"},
        {"fmt-past-end.wav", wave(riff_chunk("fmt ", pattern(40), 60)), "enough bytes"},
        {"extensible-small.wav", encode_wav({.format_tag = 0xFFFE, .data = pattern(2)}),
         "invalid fmt chunk size"},
        {"no-channels.wav", encode_wav({.channels = 0, .block_align = 1, .data = pattern(2)}),
         "number of channels is zero"},
        {"odd-block.wav", encode_wav({.channels = 2, .block_align = 3, .data = pattern(6)}),
         "block alignment"},
        {"no-bits.wav", encode_wav({.bits_per_sample = 0, .block_align = 1, .data = pattern(2)}),
         "bits per sample"},
        {"bits-over-block.wav",
         encode_wav({.bits_per_sample = 16, .block_align = 1, .data = pattern(2)}),
         "bits per sample"},
        // The sample formats refused.
        {"float.wav", encode_wav({.format_tag = 3, .bits_per_sample = 32, .data = pattern(8)}),
         "differs from the destination"},
        {"extensible-float.wav",
         encode_wav({.bits_per_sample = 32, .data = pattern(8), .extensible_subformat = 3}),
         "differs from the destination"},
        {"adpcm.wav", encode_wav({.format_tag = 2, .bits_per_sample = 4, .block_align = 1}),
         "not supported"},
        {"s24.wav", encode_wav({.bits_per_sample = 24, .data = pattern(6)}), "more bits than"},
        {"s12.wav", encode_wav({.bits_per_sample = 12, .data = pattern(4)}), "not supported"},
        // The data chunk.
        {"data-odd-length.wav",
         encode_wav({.channels = 2, .bits_per_sample = 16, .data = pattern(6)}),
         "not a multiple of the block size"},
        {"data-cut.wav", encode_wav({.data = pattern(4), .data_size = 100}), "enough bytes"},
    };
}

// ---- PNG -------------------------------------------------------------------

// Where the chunk of type `type` starts (its length field).
std::size_t png_chunk(const Bytes& png, std::string_view type) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == type) return at;
        at += length + 12;
    }
    std::fprintf(stderr, "make_seeds: no %.*s chunk\n", static_cast<int>(type.size()), type.data());
    std::exit(1);
}

Bytes png_checksums_fixed(Bytes png) {
    fuzz::fix_png_checksums(png.data(), png.size());
    return png;
}

std::vector<Seed> png_seeds() {
    const Bytes rgba = encode_png(
        {.width = 4, .height = 3, .color_type = PNG_COLOR_TYPE_RGB_ALPHA, .rows = pattern(48)});
    const Bytes palette = encode_png({.width = 3,
                                      .height = 2,
                                      .color_type = PNG_COLOR_TYPE_PALETTE,
                                      .bit_depth = 4,
                                      .rows = pattern(4),
                                      .palette = pattern(48),
                                      .trns = {0, 128, 255}});
    const std::size_t idat = png_chunk(rgba, "IDAT");
    // The first byte of the image data: the zlib stream's header.
    const std::size_t idat_data = idat + 8;
    // The last byte of the tRNS chunk's CRC.
    const std::size_t trns_crc_end = png_chunk(palette, "tRNS") + 12 + 3 - 1;
    return {
        // Read as they should be.
        {"rgba.png", rgba, ""},
        {"palette-trns.png", palette, ""},
        {"grey16-interlaced.png",
         encode_png({.width = 9,
                     .height = 9,
                     .color_type = PNG_COLOR_TYPE_GRAY,
                     .bit_depth = 16,
                     .interlaced = true,
                     .rows = pattern(162)}),
         ""},
        {"grey1.png",
         encode_png({.width = 16,
                     .height = 2,
                     .color_type = PNG_COLOR_TYPE_GRAY,
                     .bit_depth = 1,
                     .rows = pattern(4)}),
         ""},
        {"rgb-trns.png",
         encode_png({.width = 2,
                     .height = 2,
                     .color_type = PNG_COLOR_TYPE_RGB,
                     .rows = pattern(12),
                     .trns = {0, 11, 0, 48, 0, 85}}),
         ""},
        {"grey-alpha16.png",
         encode_png({.width = 2,
                     .height = 2,
                     .color_type = PNG_COLOR_TYPE_GRAY_ALPHA,
                     .bit_depth = 16,
                     .rows = pattern(16)}),
         ""},
        // A damaged ancillary chunk is dropped with a warning.
        {"trns-bad-crc.png", with_byte(palette, trns_crc_end, palette[trns_crc_end] ^ 1), ""},
        // Refused.
        {"too-many-pixels.png",
         encode_png({.width = 1 << 16, .height = 1 << 11, .header_only = true}),
         "pixels limit exceeded"},
        {"bad-signature.png", with_byte(rgba, 1, 'Q'), "Not a PNG file"},
        {"ihdr-bad-crc.png", with_byte(rgba, 8 + 8 + 13, rgba[8 + 8 + 13] ^ 1), "IHDR: CRC error"},
        {"bad-ihdr.png", png_checksums_fixed(with_byte(rgba, 8 + 8 + 8, 3)),
         "Invalid IHDR data"}, // bit depth 3
        {"cut-header.png", head(rgba, 20), "unexpected EOF"},
        {"cut-data.png", head(rgba, idat_data + 4), "unexpected EOF"},
        {"bad-zlib.png", png_checksums_fixed(with_byte(rgba, idat_data, 0)),
         "IDAT: incorrect header check"},
    };
}

// ---- Ogg -------------------------------------------------------------------

struct OggPage {
    std::size_t at;
    std::size_t size;
};

std::vector<OggPage> ogg_pages(const Bytes& ogg) {
    std::vector<OggPage> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        const std::size_t segments = ogg[at + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += ogg[at + 27 + i];
        pages.push_back({at, size});
        at += size;
    }
    return pages;
}

Bytes ogg_checksums_fixed(Bytes ogg) {
    fuzz::fix_ogg_checksums(ogg.data(), ogg.size());
    return ogg;
}

// The same stream under another serial number, so it can follow a stream
// made with the encoder's as the next link of a chain.
Bytes with_serial(Bytes ogg, std::uint32_t serial) {
    for (const OggPage& page : ogg_pages(ogg)) {
        for (int i = 0; i < 4; ++i)
            ogg[page.at + 14 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    }
    return ogg_checksums_fixed(std::move(ogg));
}

std::vector<Seed> ogg_seeds() {
    const Bytes mono = encode_ogg(1, 8000, tone(1, 8000, 0.2));
    const Bytes stereo = encode_ogg(2, 11025, tone(2, 11025, 0.1));
    // The identification header is the first page's one packet, after the
    // 27-byte page header and its one lacing value.
    constexpr std::size_t id = 28;
    constexpr std::size_t id_version = id + 7;
    constexpr std::size_t id_channels = id + 11;
    // Bytes of the setup header's codebooks shuffled: the headers still
    // parse, the decoder cannot be set up from them.
    constexpr std::size_t codebooks = 2319;
    const std::uint8_t shuffled[] = {0x62, 0x6c, 0x6b, 0x2d, 0xd6, 0xc6};
    Bytes bad_setup = mono;
    std::copy(std::begin(shuffled), std::end(shuffled), bad_setup.begin() + codebooks);
    const Bytes bad_version = ogg_checksums_fixed(with_byte(mono, id_version, 1));
    // A page sequence number that skips one: a gap before the last page.
    const OggPage last = ogg_pages(mono).back();
    const Bytes hole = ogg_checksums_fixed(with_byte(mono, last.at + 18, mono[last.at + 18] + 1));
    return {
        // Read as they should be.
        {"mono.ogg", mono, ""},
        {"stereo.ogg", stereo, ""},
        {"chain.ogg", joined(mono, with_serial(mono, 4321)), ""},
        // Refused.
        {"not-vorbis.ogg", encode_non_vorbis_ogg(), "holds no Vorbis data"},
        {"bad-version.ogg", bad_version, "Invalid Vorbis header"},
        {"no-channels.ogg", ogg_checksums_fixed(with_byte(mono, id_channels, 0)),
         "Invalid Vorbis header"},
        {"page-bad-crc.ogg", with_byte(mono, 22, mono[22] ^ 1), "holds no Vorbis data"},
        {"cut-headers.ogg", head(mono, ogg_pages(mono)[1].at + 100), "holds no Vorbis data"},
        {"bad-setup.ogg", ogg_checksums_fixed(bad_setup), "Invalid Ogg stream link"},
        {"hole.ogg", hole, "Missing or corrupt data"},
        {"chain-changes-format.ogg", joined(mono, with_serial(stereo, 4321)),
         "changes its channel count"},
        {"chain-bad-link.ogg", joined(mono, with_serial(bad_version, 4321)),
         "Invalid Vorbis header"},
    };
}

template <typename Item> bool ends_as_meant(const Seed& seed) {
    MemorySource source;
    source.add("seeds", std::string(Item::folder_name()), seed.name, seed.bytes);
    auto item = Item::load(source, "seeds", seed.name);
    const std::string ended = item ? "" : item.error().to_string();
    if (*seed.ends == '\0' ? ended.empty() : ended.find(seed.ends) != std::string::npos)
        return true;
    std::fprintf(stderr, "make_seeds: %s ends with %s, not with \"%s\"\n", seed.name.c_str(),
                 ended.empty() ? "a loaded item" : ended.c_str(), seed.ends);
    return false;
}

// The checksum rewriting leaves the checksums the encoders wrote as they are.
bool checksums_agree(const std::vector<Seed>& valid, void (*fix)(std::uint8_t*, std::size_t)) {
    for (const Seed& seed : valid) {
        Bytes copy = seed.bytes;
        fix(copy.data(), copy.size());
        if (copy != seed.bytes) {
            std::fprintf(stderr, "make_seeds: rewriting the checksums changes %s\n",
                         seed.name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 1;
    }
    const std::string root = argv[1];
    const auto ogg = ogg_seeds();
    const auto png = png_seeds();
    if (!checksums_agree({ogg[0], ogg[1], ogg[2]}, &fuzz::fix_ogg_checksums) ||
        !checksums_agree({png[0], png[1], png[2]}, &fuzz::fix_png_checksums)) {
        return 1;
    }
    const std::pair<const char*, std::vector<Seed>> kinds[] = {
        {"wav", wav_seeds()}, {"png", png}, {"ogg", ogg}};
    bool good = true;
    for (const auto& [dir, seeds] : kinds) {
        for (const Seed& seed : seeds) {
            const bool ends = std::string_view(dir) == "png"
                                  ? ends_as_meant<orvane::datapack::Sheet>(seed)
                                  : ends_as_meant<orvane::datapack::Sound>(seed);
            good = ends && put(root + "/" + dir, seed) && good;
        }
    }
    return good ? 0 : 1;
}
