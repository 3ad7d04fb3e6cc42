#pragma once
// Fixtures for the data package tests: a temporary folder tree, PNG files
// written with libpng, WAV files byte by byte, Ogg Vorbis encoded with
// libvorbisenc, and an in-memory package source that counts what it is asked.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <orvane_datapack/package_source.hpp>

namespace datapack_test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with its
// contents when the fixture goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Writes `bytes` to path()/relative, creating the folders on the way.
    void write(const std::string& relative, const Bytes& bytes) const;
    void write(const std::string& relative, std::string_view text) const;
    void mkdir(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int color_type = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    int bit_depth = 8;
    bool interlaced = false;
    // Packed rows as the PNG stores them (before filtering); empty rows are
    // all zero.
    Bytes rows{};
    // Writes the signature and the header chunks only, no image data.
    bool header_only = false;
    std::vector<std::uint8_t> palette{}; // RGB triples
    Bytes trns{};                        // tRNS chunk contents, raw
    int compression = 6;
};

Bytes encode_png(const PngSpec& spec);

struct WavSpec {
    std::uint16_t format_tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 22050;
    std::uint16_t bits_per_sample = 8;
    std::optional<std::uint16_t> block_align{}; // default: channels * bytes per sample
    Bytes data{};
    std::optional<std::uint32_t> data_size{}; // what the data chunk claims; default: data.size()
    std::optional<std::uint16_t> extensible_subformat{}; // writes a 40-byte extensible fmt chunk
    Bytes before_data{};                                 // raw chunks written between fmt and data
};

Bytes encode_wav(const WavSpec& spec);
// A RIFF chunk: 4-byte id, little-endian size, the body and a pad byte for an
// odd size.
Bytes riff_chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> size = {});

// Encodes frames (interleaved floats in -1..1) with libvorbisenc into an Ogg
// file whose logical stream has the given serial number (links of a chained
// file need different ones).
Bytes encode_ogg(int channels, long rate, const std::vector<float>& interleaved, int serial = 1234);
// Where each page of an Ogg file begins (the offsets of its "OggS" marks).
std::vector<std::size_t> ogg_page_starts(const Bytes& ogg);
// A tone of `seconds` seconds, channels sounding different pitches.
std::vector<float> tone(int channels, long rate, double seconds);
// The encoder's three Vorbis headers followed by `packets` one-byte audio
// packets, each a long block in which every channel is unused: silence that
// decodes to about a thousand samples per channel for each two bytes of file.
// Pages carry their checksums and granule positions as an encoder writes them.
Bytes encode_silent_ogg(int channels, long rate, std::size_t packets);
// An Ogg file whose one logical stream carries a packet that is not Vorbis.
Bytes encode_non_vorbis_ogg();

// Guards a test against a reader that blocks opening a named pipe: when the
// watchdog is not dismissed within `deadline`, it opens the pipe for writing,
// which lets a reader stuck in its open go on, and remembers that it had to.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::filesystem::path pipe,
                          std::chrono::seconds deadline = std::chrono::seconds(60));
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // Stops the watch; whether a reader had to be let through.
    bool dismiss();

private:
    std::filesystem::path pipe_;
    std::mutex mutex_;
    std::condition_variable dismissed_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// A package source in memory: packages hold files by full path ("pkg/sheets/a.png")
// and listings in insertion order. It counts the calls it gets.
class MemorySource final : public orvane::datapack::PackageSource {
public:
    struct Counts {
        int has_package = 0;
        int iter_entries = 0;
        int open_file = 0;
    };

    explicit MemorySource(std::string name = "memory") : name_(std::move(name)) {}

    // Adds a file below package/folder/path and lists it.
    void add(const std::string& package, const std::string& folder, const std::string& path,
             Bytes bytes = {});
    void add_package(const std::string& package) { packages_[package]; }
    // Lists an error at this place of the folder's listing.
    void add_list_error(const std::string& package, const std::string& folder);
    // Lists a path without a file behind it (for names the filesystem never gives).
    void add_listed(const std::string& package, const std::string& folder, const std::string& path);
    // Answers yes to the first has_package and no afterwards.
    void vanish_after_first_question() { vanish_ = true; }

    const Counts& counts() const { return counts_; }

    std::string root_path() const override { return name_; }
    bool has_package(std::string_view package) override;
    std::vector<std::string> list_packages() override;
    orvane::datapack::Result<std::unique_ptr<orvane::datapack::PackageFile>,
                             orvane::datapack::PackageListError>
    open_file(std::string_view path) override;
    std::unique_ptr<orvane::datapack::EntryIter> iter_entries(std::string_view package,
                                                              std::string_view folder) override;

private:
    struct Entry {
        std::optional<std::string> path; // absent: a listing error
    };
    struct Package {
        std::map<std::string, std::vector<Entry>> folders;
    };

    std::string name_;
    std::map<std::string, Package, std::less<>> packages_;
    std::map<std::string, Bytes, std::less<>> files_;
    Counts counts_;
    bool vanish_ = false;
};

// A PackageFile over bytes in memory.
std::unique_ptr<orvane::datapack::PackageFile> memory_file(Bytes bytes);

} // namespace datapack_test
