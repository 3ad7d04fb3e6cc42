// What loading through the data stores costs over decoding alone: a
// 512 x 512 RGBA sheet and a one-second stereo Ogg Vorbis sound, each loaded
// as a fresh package through a filesystem source (walk, open, buffered reads,
// decode, marker probes, commit), against libpng and libvorbisfile decoding
// the same bytes from memory in the same run.

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/sheet.hpp>
#include <orvane_datapack/sound.hpp>

#include "datapack_fixtures.hpp"

namespace {

namespace od = orvane::datapack;
using datapack_test::Bytes;

// A sprite-sheet-like picture: tiles of colour gradients with some noise, and
// transparent gaps between them.
Bytes sheet_pixels(std::uint32_t size) {
    // std::size_t{size} widens before the multiply, so 512 x 512 x 4 = 1,048,576 bytes is computed
    // in size_t and not in 32-bit arithmetic.
    Bytes rgba(std::size_t{size} * size * 4);
    // The noise state starts at 1 and advances once per pixel, so every run draws the same picture
    // and the encoded PNG has the same size.
    std::uint32_t noise = 1;
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            std::uint8_t* p = &rgba[(std::size_t{y} * size + x) * 4];
            noise = noise * 1664525u + 1013904223u;
            // The last four columns and rows of each 32-pixel tile are gaps: x = 30 gives 30 % 32
            // = 30 >= 28, so alpha is 0, leaving a 28 x 28 opaque block per tile.
            const bool gap = (x % 32) >= 28 || (y % 32) >= 28;
            // noise >> 29 keeps the top three bits and adds 0..7 to red; the cast wraps x past
            // 255, so x = 300 gives 44 plus noise.
            p[0] = static_cast<std::uint8_t>(x + (noise >> 29));
            p[1] = static_cast<std::uint8_t>(y * 2);
            // noise >> 30 adds only 0..3, a lighter noise on blue than on red.
            p[2] = static_cast<std::uint8_t>((x ^ y) + (noise >> 30));
            p[3] = gap ? 0 : 255;
        }
    }
    return rgba;
}

// Reads the whole file as bytes; a stream that cannot be opened reads nothing and yields an empty
// Bytes, which the direct decoders then reject.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The package on disk, written once per process.
struct Package {
    // Root of the package on disk; it lives as long as the static Package, so the stores find
    // their files for the whole run.
    datapack_test::TempDir dir;
    Bytes png;
    Bytes ogg;

    // Encodes, writes and reads back in that order; a second constructor call cannot happen, since
    // package() builds one instance only.
    Package() {
        png = datapack_test::encode_png({.width = 512,
                                         .height = 512,
                                         .color_type = PNG_COLOR_TYPE_RGB_ALPHA,
                                         .rows = sheet_pixels(512)});
        ogg = datapack_test::encode_ogg(2, 44100, datapack_test::tone(2, 44100, 1.0));
        dir.write("bench/sheets/sheet.png", png);
        dir.write("bench/sounds/sound.ogg", ogg);
        // Read back what the stores will read.
        png = read_file(dir.str() + "/bench/sheets/sheet.png");
        ogg = read_file(dir.str() + "/bench/sounds/sound.ogg");
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so encoding and
// writing never fall inside a timing.
Package& package() {
    static Package instance;
    return instance;
}

// ---- the direct decoders ----------------------------------------------------

struct Memory {
    // Borrowed, not owned: the Bytes must outlive the decode. position is the read cursor that
    // both read callbacks advance.
    const Bytes* bytes;
    std::size_t position = 0;
};

// libpng read callback: it copies exactly length bytes or raises png_error, which longjmps back to
// the setjmp in decode_png_direct.
void png_read_memory(png_structp png, png_bytep out, std::size_t length) {
    auto* memory = static_cast<Memory*>(png_get_io_ptr(png));
    if (memory->position + length > memory->bytes->size()) png_error(png, "unexpected EOF");
    std::memcpy(out, memory->bytes->data() + memory->position, length);
    memory->position += length;
}

// Returns false on any libpng error, and true only when the image is 512 wide, a check that the
// bytes are the benchmark sheet.
bool decode_png_direct(const Bytes& bytes, std::vector<std::uint8_t>& pixels) {
    Memory memory{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // png_error jumps here; both structs are freed and the decode reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &memory, &png_read_memory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Row size is read after png_read_update_info; with no transforms set, a 512-wide 8-bit RGBA
    // row is 2048 bytes.
    png_read_update_info(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    // 2048 x 512 = 1,048,576 bytes; pixels is reused across iterations, so only the first call
    // grows it.
    pixels.resize(row_bytes * height);
    // The row pointer table is built on every call and so is part of the timed decode.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return width == 512;
}

// fread-style callback for libvorbisfile: it returns whole items, fewer at the end of the data,
// and 0 once the cursor reaches the end, which vorbisfile reads as end of stream.
std::size_t ogg_read_memory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* memory = static_cast<Memory*>(source);
    const std::size_t wanted = size * count;
    const std::size_t left = memory->bytes->size() - memory->position;
    const std::size_t got = std::min(wanted, left);
    std::memcpy(out, memory->bytes->data() + memory->position, got);
    memory->position += got;
    return got / size;
}

bool decode_ogg_direct(const Bytes& bytes, std::vector<std::int16_t>& samples) {
    Memory memory{&bytes};
    OggVorbis_File vorbis;
    // Seek, close and tell are null, so vorbisfile treats the memory as an unseekable stream.
    const ov_callbacks callbacks{&ogg_read_memory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &vorbis, nullptr, 0, callbacks) < 0) return false;
    // clear keeps the capacity, so after the first iteration the inserts do not reallocate.
    samples.clear();
    std::int16_t buffer[4096];
    int section = 0;
    for (;;) {
        const long got =
            ov_read(&vorbis, reinterpret_cast<char*>(buffer), sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        // got counts bytes, so got / 2 is the number of interleaved 16-bit samples of both
        // channels.
        samples.insert(samples.end(), buffer, buffer + got / 2);
    }
    ov_clear(&vorbis);
    return true;
}

// ---- benchmarks ----------------------------------------------------------------

void BM_DecodePngDirect(benchmark::State& bench) {
    const Bytes& png = package().png;
    std::vector<std::uint8_t> pixels;
    for (auto _ : bench) {
        if (!decode_png_direct(png, pixels)) bench.SkipWithError("direct PNG decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DecodePngDirect)->Unit(benchmark::kMicrosecond);

void BM_LoadSheetThroughStore(benchmark::State& bench) {
    // The source list is made once outside the loop, while the DataStore is built inside it, so
    // each iteration pays for constructing, loading and destroying a store.
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(package().dir.str()));
    for (auto _ : bench) {
        od::DataStore<od::Sheet> sheets(sources);
        // The package name and file name are looked up together; a failure skips the benchmark
        // with the store's own error text.
        auto id = sheets.find_id("bench", "sheet.png");
        if (!id) bench.SkipWithError(id.error().to_string().c_str());
        benchmark::DoNotOptimize(sheets.get(*id)->pixels.data());
    }
}
BENCHMARK(BM_LoadSheetThroughStore)->Unit(benchmark::kMicrosecond);

void BM_DecodeOggDirect(benchmark::State& bench) {
    const Bytes& ogg = package().ogg;
    std::vector<std::int16_t> samples;
    for (auto _ : bench) {
        if (!decode_ogg_direct(ogg, samples)) bench.SkipWithError("direct Ogg decode failed");
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_DecodeOggDirect)->Unit(benchmark::kMicrosecond);

void BM_LoadSoundThroughStore(benchmark::State& bench) {
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(package().dir.str()));
    for (auto _ : bench) {
        od::DataStore<od::Sound> sounds(sources);
        auto id = sounds.find_id("bench", "sound.ogg");
        if (!id) bench.SkipWithError(id.error().to_string().c_str());
        benchmark::DoNotOptimize(sounds.get(*id)->samples.data());
    }
}
BENCHMARK(BM_LoadSoundThroughStore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
