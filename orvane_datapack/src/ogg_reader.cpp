#include "ogg_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <vorbis/vorbisfile.h>

namespace orvane::datapack {
namespace {

struct OggRead {
    PackageFile* file = nullptr;
    std::optional<IoError> io_error;
};

// libvorbisfile's read hook: 0 with errno clear is the end of the file, 0
// with errno set a failed read.
std::size_t read_callback(void* into, std::size_t size, std::size_t count, void* source) {
    auto* read = static_cast<OggRead*>(source);
    auto got = read->file->read({static_cast<std::uint8_t*>(into), size * count});
    if (!got) {
        read->io_error = std::move(got).error();
        errno = EIO;
        return 0;
    }
    errno = 0;
    return *got / (size == 0 ? 1 : size);
}

std::string_view message_for(int code) {
    switch (code) {
    case OV_EREAD: return "Failed to read the Ogg stream";
    case OV_EFAULT: return "Internal Vorbis decoder error";
    case OV_EIMPL: return "Vorbis feature not implemented";
    case OV_EINVAL: return "Invalid Vorbis decoder state";
    case OV_ENOTVORBIS: return "The Ogg stream holds no Vorbis data";
    case OV_EBADHEADER: return "Invalid Vorbis header";
    case OV_EVERSION: return "Vorbis version mismatch";
    case OV_ENOTAUDIO: return "Vorbis packet is not audio";
    case OV_EBADPACKET: return "Invalid Vorbis packet";
    case OV_EBADLINK: return "Invalid Ogg stream link";
    case OV_ENOSEEK: return "The Ogg stream is not seekable";
    case OV_HOLE: return "Missing or corrupt data in the Ogg stream";
    default: return "Vorbis decoding failed";
    }
}

DataError failure(const OggRead& read, int code) {
    if (read.io_error) return DataError::bad_data(read.io_error->description);
    return DataError::bad_data(std::string(message_for(code)));
}

// Gathers decoded samples up to a limit. The stream is read without seeking,
// so its length is not known before it is decoded; and a list that doubles as
// it grows holds its old and its new storage at once, twice what it keeps.
// Past the first block the samples go into blocks of a fixed size instead, so
// a decode refused at the limit has held little more than the limit.
class SampleBlocks {
public:
    explicit SampleBlocks(std::uint64_t limit) : limit_(limit) {}

    // Appends the samples, or appends nothing and gives false when the
    // total would pass the limit.
    bool append(const std::int16_t* samples, std::size_t count) {
        if (count > limit_ - total_) return false;
        total_ += count;
        while (count > 0) {
            if (current_.size() == block_samples) {
                full_.push_back(std::move(current_));
                current_ = {};
                current_.reserve(block_samples);
            }
            const std::size_t part = std::min(count, block_samples - current_.size());
            if (current_.size() + part > current_.capacity()) {
                // The first block grows as a plain list would, up to its size.
                current_.reserve(std::min(
                    block_samples, std::max(2 * current_.capacity(), current_.size() + part)));
            }
            current_.insert(current_.end(), samples, samples + part);
            samples += part;
            count -= part;
        }
        return true;
    }

    // Every sample in order in one list; a sound that fits the first block
    // keeps it as it is. Each full block is released once it is copied.
    std::vector<std::int16_t> take() && {
        if (full_.empty()) return std::move(current_);
        std::vector<std::int16_t> all;
        all.reserve(static_cast<std::size_t>(total_));
        for (auto& block : full_) {
            all.insert(all.end(), block.begin(), block.end());
            std::vector<std::int16_t>().swap(block);
        }
        all.insert(all.end(), current_.begin(), current_.end());
        return all;
    }

private:
    static constexpr std::size_t block_samples = 256 * 1024;

    std::vector<std::vector<std::int16_t>> full_;
    std::vector<std::int16_t> current_;
    std::uint64_t total_ = 0;
    std::uint64_t limit_;
};

} // namespace

Result<Sound, DataError> read_ogg_vorbis(PackageFile& file, std::uint64_t sample_limit) {
    OggRead read;
    read.file = &file;
    // No seek hook: the stream is read once, front to back, packet after
    // packet, without scanning ahead for its length.
    const ov_callbacks callbacks{&read_callback, nullptr, nullptr, nullptr};
    OggVorbis_File vorbis;
    if (const int opened = ov_open_callbacks(&read, &vorbis, nullptr, 0, callbacks); opened < 0) {
        // A failed open has cleared `vorbis` itself.
        return fail(failure(read, opened));
    }
    // Clears the decoder on every way out from here on.
    struct Clear {
        OggVorbis_File* vorbis;
        ~Clear() { ov_clear(vorbis); }
    } clear{&vorbis};

    Sound sound;
    const vorbis_info* info = ov_info(&vorbis, -1);
    sound.channels = static_cast<std::uint32_t>(info->channels);
    sound.sample_rate = static_cast<std::uint32_t>(info->rate);

    SampleBlocks samples(sample_limit);
    std::int16_t buffer[4096];
    int section = -1;
    // The link in which the decoder last gave samples or a hole.
    int link_seen = vorbis.current_link;
    for (;;) {
        int current = 0;
        const long got = ov_read(&vorbis, reinterpret_cast<char*>(buffer), sizeof buffer,
                                 /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &current);
        if (got == 0) {
            // The decoder also ends quietly when a read fails mid-stream.
            if (read.io_error) return fail(failure(read, OV_EREAD));
            // A stream whose last page carries no end-of-stream mark was cut
            // short: what was decoded is only part of the sound. The decoder's
            // Ogg layer notes that mark when it takes in the final page (and
            // forgets it when a new link of a chained stream begins).
            if (vorbis.os.e_o_s == 0) {
                return fail(
                    DataError::bad_data("The Ogg stream ends before its end-of-stream page"));
            }
            break;
        }
        if (got == OV_HOLE && vorbis.current_link != link_seen) {
            // Crossing into the next link of a chained stream, the decoder
            // reports one hole of its own before that link's first samples;
            // a page lost there shows as a second hole.
            link_seen = vorbis.current_link;
            continue;
        }
        // A gap in the data (a lost or damaged page) fails the sound as well.
        if (got < 0) return fail(failure(read, static_cast<int>(got)));
        link_seen = vorbis.current_link;
        if (current != section) {
            // A chained stream may change its format between links; the
            // interleaved list holds one format only.
            section = current;
            const vorbis_info* link = ov_info(&vorbis, -1);
            if (!link || static_cast<std::uint32_t>(link->channels) != sound.channels ||
                static_cast<std::uint32_t>(link->rate) != sound.sample_rate) {
                return fail(DataError::bad_data("The Ogg stream changes its channel count or "
                                                "sample rate between links"));
            }
        }
        // Refused as soon as the decoded samples pass the limit, before the
        // rest of the stream is decoded.
        if (!samples.append(buffer, static_cast<std::size_t>(got) / sizeof(std::int16_t))) {
            return fail(DataError::bad_data(
                fmt::format("The sound is too long: it decodes to more than {} samples ({} bytes)",
                            sample_limit, sample_limit * sizeof(std::int16_t))));
        }
    }
    sound.samples = std::move(samples).take();
    return sound;
}

} // namespace orvane::datapack
