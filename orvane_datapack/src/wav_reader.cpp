/*
 * Decodes a RIFF WAVE file into interleaved 16-bit samples. read_wav measures the file, checks the
 * RIFF header, then walks the chunks in order: a format chunk is parsed and kept, other chunks are
 * skipped, and the first data chunk is converted and ends the walk. Chunk sizes are odd-padded, so
 * every skip adds the pad byte. All failures come back as bad data, including I/O errors and files
 * that end early.
 */
#include "wav_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace orvane::datapack {
namespace {

constexpr const char* not_enough_bytes = "Failed to read enough bytes.";
constexpr const char* too_wide = "The sample has more bits than the destination type.";
constexpr const char* wrong_format = "The sample format differs from the destination format.";
constexpr const char* unsupported = "The wave format of the file is not supported.";

DataError ill_formed(std::string_view reason) {
    return DataError::bad_data("Ill-formed WAVE file: " + std::string(reason));
}

// Little-endian, as in every RIFF field.
std::uint16_t u16_at(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t u32_at(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Reads exactly out.size() bytes; how many arrived when the file ended first.
Result<std::size_t, DataError> read_some(PackageFile& file, std::span<std::uint8_t> out) {
    // An I/O error becomes bad data carrying its description.
    auto got = file.read_full(out);
    if (!got) return fail(DataError::bad_data(got.error().description));
    return *got;
}

// A file that ends early fails with not_enough_bytes rather than giving a partial buffer.
Result<void, DataError> read_exact(PackageFile& file, std::span<std::uint8_t> out) {
    auto got = read_some(file, out);
    if (!got) return fail(std::move(got).error());
    if (*got < out.size()) return fail(DataError::bad_data(not_enough_bytes));
    return {};
}

// Skips `count` bytes; skipping past the end of a file of `file_size` bytes
// runs out of bytes as reading would.
Result<void, DataError> skip(PackageFile& file, std::uint64_t count, std::uint64_t file_size) {
    // Seeking past the end may itself succeed, so the new position is compared with the measured
    // length to fail the same way a short read does.
    auto moved = file.seek(static_cast<std::int64_t>(count), PackageFile::Whence::Current);
    if (!moved) return fail(DataError::bad_data(moved.error().description));
    if (*moved > file_size) return fail(DataError::bad_data(not_enough_bytes));
    return {};
}

enum class SampleFormat { Int, Float, Other };

// Holds the fields of the format chunk that the reader uses; the byte rate at offset 8 is not
// kept.
struct Format {
    SampleFormat sample_format = SampleFormat::Other;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
};

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;
// The bytes of an extensible format's sub-format GUID after its leading
// format code.
constexpr std::array<std::uint8_t, 14> guid_tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

SampleFormat sample_format_of(std::uint16_t tag) {
    if (tag == format_pcm) return SampleFormat::Int;
    if (tag == format_float) return SampleFormat::Float;
    return SampleFormat::Other;
}

// Reads at most 40 bytes of the chunk, enough for the extensible layout, and always leaves the
// position at the next chunk. Example: size 50 reads 40 and skips 10; size 17 reads 17 and skips 1
// for the pad byte.
Result<Format, DataError> read_format(PackageFile& file, std::uint32_t size,
                                      std::uint64_t file_size) {
    if (size < 16) return fail(ill_formed("invalid fmt chunk size"));
    std::array<std::uint8_t, 40> bytes{};
    const std::uint32_t wanted = std::min<std::uint32_t>(size, bytes.size());
    if (auto read = read_exact(file, {bytes.data(), wanted}); !read) {
        return fail(std::move(read).error());
    }
    // The rest of a larger chunk, and the pad byte of an odd one.
    if (auto skipped = skip(file, size - wanted + (size & 1), file_size); !skipped) {
        return fail(std::move(skipped).error());
    }

    Format format;
    // Offsets of the basic layout: tag 0, channels 2, rate 4, block alignment 12, bits per sample
    // 14.
    const std::uint16_t tag = u16_at(&bytes[0]);
    format.channels = u16_at(&bytes[2]);
    format.sample_rate = u32_at(&bytes[4]);
    format.block_align = u16_at(&bytes[12]);
    format.bits_per_sample = u16_at(&bytes[14]);
    format.sample_format = sample_format_of(tag);
    // The sub-format code at 24 is taken only when the 14 bytes after it match guid_tail;
    // otherwise the format stays Other, since the extensible tag itself maps to Other.
    if (tag == format_extensible) {
        if (size < 40) return fail(ill_formed("invalid fmt chunk size"));
        if (std::equal(guid_tail.begin(), guid_tail.end(), &bytes[26])) {
            format.sample_format = sample_format_of(u16_at(&bytes[24]));
        }
    }

    if (format.channels == 0) return fail(ill_formed("number of channels is zero"));
    if (format.sample_rate == 0) return fail(ill_formed("sample rate is zero"));
    // Example: 2 channels with block alignment 4 give 2 bytes per sample, so bits per sample must
    // lie in 1 to 16.
    if (format.block_align == 0 || format.block_align % format.channels != 0) {
        return fail(ill_formed("block alignment does not fit the number of channels"));
    }
    if (format.bits_per_sample == 0 ||
        format.bits_per_sample > (format.block_align / format.channels) * 8) {
        return fail(ill_formed("bits per sample do not fit the block alignment"));
    }
    return format;
}

// How each sample of the data chunk becomes a 16-bit sample.
enum class Conversion { Unsigned8, Signed16 };

// Only two layouts are accepted: 8 bits in 1 byte and 16 bits in 2 bytes. Float is refused with
// its own message, wider samples with too_wide, and a 12-bit sample in 2 bytes falls through to
// unsupported.
Result<Conversion, DataError> conversion_for(const Format& format) {
    if (format.sample_format == SampleFormat::Float) return fail(DataError::bad_data(wrong_format));
    if (format.sample_format != SampleFormat::Int) return fail(DataError::bad_data(unsupported));
    const unsigned bytes_per_sample = format.block_align / format.channels;
    if (bytes_per_sample > 2) return fail(DataError::bad_data(too_wide));
    if (bytes_per_sample == 1 && format.bits_per_sample == 8) return Conversion::Unsigned8;
    if (bytes_per_sample == 2 && format.bits_per_sample == 16) return Conversion::Signed16;
    return fail(DataError::bad_data(unsupported));
}

// The file's length, leaving the read position at the start.
Result<std::uint64_t, DataError> file_length(PackageFile& file) {
    // The end offset is the length; the rewind is needed because read_wav reads the header next.
    auto end = file.seek(0, PackageFile::Whence::End);
    if (!end) return fail(DataError::bad_data(end.error().description));
    auto start = file.seek(0, PackageFile::Whence::Start);
    if (!start) return fail(DataError::bad_data(start.error().description));
    return *end;
}

// bytes_left is what the file holds from the start of the samples, and only bounds the
// reservation; a size larger than that still fails, at the read that runs out.
Result<Sound, DataError> read_samples(PackageFile& file, const Format& format, std::uint32_t size,
                                      std::uint64_t bytes_left) {
    auto conversion = conversion_for(format);
    if (!conversion) return fail(std::move(conversion).error());
    // Example: stereo 16-bit has block alignment 4, so a size of 10 is refused.
    if (size % format.block_align != 0) {
        return fail(ill_formed("data chunk length is not a multiple of the block size"));
    }
    const unsigned bytes_per_sample = format.block_align / format.channels;

    Sound sound;
    sound.sample_rate = format.sample_rate;
    sound.channels = format.channels;
    // A data chunk may claim more than the file holds: reserve no more than
    // the file can deliver.
    sound.samples.reserve(std::min<std::uint64_t>(size, bytes_left) / bytes_per_sample);

    std::array<std::uint8_t, 8192> buffer;
    std::uint64_t remaining = size;
    while (remaining > 0) {
        // Reads in pieces of up to 8192 bytes. For 16-bit data the block alignment is even, so the
        // size is even and no piece splits a sample.
        const std::size_t wanted = std::min<std::uint64_t>(remaining, buffer.size());
        if (auto read = read_exact(file, {buffer.data(), wanted}); !read) {
            return fail(std::move(read).error());
        }
        remaining -= wanted;
        if (*conversion == Conversion::Unsigned8) {
            for (std::size_t i = 0; i < wanted; ++i) {
                // Unsigned 8-bit centres on 128, so 0 becomes -128 and 255 becomes 127; the value
                // is shifted, not scaled to the 16-bit range.
                sound.samples.push_back(static_cast<std::int16_t>(buffer[i] - 128));
            }
        } else {
            for (std::size_t i = 0; i + 1 < wanted; i += 2) {
                // The unsigned little-endian value is reinterpreted as signed, so 0xFFFF becomes
                // -1.
                sound.samples.push_back(static_cast<std::int16_t>(u16_at(&buffer[i])));
            }
        }
    }
    return sound;
}

} // namespace

Result<Sound, DataError> read_wav(PackageFile& file) {
    auto length = file_length(file);
    if (!length) return fail(std::move(length).error());
    const std::uint64_t file_size = *length;
    // Counts bytes consumed so far; after each chunk it is the chunk's end, pad included.
    std::uint64_t position = 0; // of the next chunk

    std::array<std::uint8_t, 12> header;
    if (auto read = read_exact(file, header); !read) return fail(std::move(read).error());
    // The RIFF size field at offset 4 is not checked; the measured length bounds the reads
    // instead.
    if (std::memcmp(&header[0], "RIFF", 4) != 0) return fail(ill_formed("no RIFF tag found"));
    if (std::memcmp(&header[8], "WAVE", 4) != 0) return fail(ill_formed("no WAVE tag found"));
    position = header.size();

    std::optional<Format> format;
    for (;;) {
        std::array<std::uint8_t, 8> chunk;
        auto got = read_some(file, chunk);
        if (!got) return fail(std::move(got).error());
        // A clean end between chunks means no data chunk followed; an end inside a chunk header is
        // a short read.
        if (*got == 0) return fail(ill_formed("no data chunk found"));
        if (*got < chunk.size()) return fail(DataError::bad_data(not_enough_bytes));
        const std::uint32_t size = u32_at(&chunk[4]);
        position += chunk.size();

        if (std::memcmp(&chunk[0], "fmt ", 4) == 0) {
            auto read = read_format(file, size, file_size);
            if (!read) return fail(std::move(read).error());
            // A later format chunk replaces an earlier one.
            format = *read;
        } else if (std::memcmp(&chunk[0], "data", 4) == 0) {
            if (!format) return fail(ill_formed("data chunk found before the fmt chunk"));
            // position is clamped so a header past the measured end gives 0 bytes left rather than
            // wrapping.
            return read_samples(file, *format, size, file_size - std::min(position, file_size));
        } else {
            // Chunks other than the format and the samples are skipped, pad
            // byte included.
            if (auto skipped = skip(file, std::uint64_t{size} + (size & 1), file_size); !skipped) {
                return fail(std::move(skipped).error());
            }
        }
        // The format branch has already consumed the same amount, so both branches leave position
        // at the next chunk header.
        position += std::uint64_t{size} + (size & 1);
    }
}

} // namespace orvane::datapack
