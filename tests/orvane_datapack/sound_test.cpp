// Sounds: the WAV reader's formats and messages, Ogg Vorbis decoding, and
// files that are broken or not what their name says.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <orvane_datapack/data_store.hpp>
#include <orvane_datapack/filesystem_source.hpp>
#include <orvane_datapack/sound.hpp>

#include "../../orvane_datapack/src/ogg_reader.hpp"
#include "datapack_fixtures.hpp"

namespace od = orvane::datapack;
using datapack_test::Bytes;
using datapack_test::encode_ogg;
using datapack_test::encode_wav;
using datapack_test::riff_chunk;
using datapack_test::TempDir;
using datapack_test::WavSpec;

namespace {

// Writes the bytes to pkg/sounds/<name> in a fresh temp dir and loads them through Sound::load, so
// the name's suffix picks the reader.
od::Result<od::Sound, od::DataError> load_sound(const Bytes& bytes, const std::string& name) {
    TempDir dir;
    dir.write("pkg/sounds/" + name, bytes);
    od::FilesystemSource source(dir.str());
    return od::Sound::load(source, "pkg", name);
}

// Turns a result into one string for EXPECT_EQ: "(loaded)" on success, the bare message for
// BadData, and the full to_string for other kinds, so a wrong kind still shows up.
std::string bad_data_text(const od::Result<od::Sound, od::DataError>& sound) {
    if (sound) return "(loaded)";
    if (sound.error().kind != od::DataError::Kind::BadData) return sound.error().to_string();
    return *sound.error().message();
}

// Little-endian 16-bit samples, low byte first: -1 gives 0xff 0xff and -32768 gives 0x00 0x80.
Bytes pcm16(std::initializer_list<std::int16_t> samples) {
    Bytes bytes;
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
    }
    return bytes;
}

// Interleaved white noise, which fills more Ogg pages than a tone.
std::vector<float> noise(int channels, long rate, double seconds) {
    // rate * seconds frames, truncated, times the channel count gives the number of samples.
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds) * channels);
    std::uint32_t state = 1;
    for (float& sample : samples) {
        state = state * 1103515245u + 12345u;
        // Bits 8 to 23 of the state, scaled to [-0.5, 0.5).
        sample = static_cast<float>((state >> 8) & 0xffff) / 65536.0f - 0.5f;
    }
    return samples;
}

// The Ogg file without its pages number `first` to `last` (counted from 0).
Bytes without_pages(const Bytes& ogg, std::size_t first, std::size_t last) {
    const std::vector<std::size_t> pages = datapack_test::ogg_page_starts(ogg);
    // End of the removal: the start of the page after last, or the file end when last is the final
    // page. first must index a page.
    const std::size_t end = last + 1 < pages.size() ? pages[last + 1] : ogg.size();
    // Keeps the bytes before page first, followed by everything from end on.
    Bytes out(ogg.begin(), ogg.begin() + static_cast<long>(pages[first]));
    out.insert(out.end(), ogg.begin() + static_cast<long>(end), ogg.end());
    return out;
}

// Appending one Ogg file to another makes a chained stream, with each file a link.
Bytes chain(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The file decoded whole by libvorbisfile on its own, for comparison.
std::vector<std::int16_t> reference_decode(Bytes ogg) {
    // fmemopen reads straight from the vector, which is taken by value so the buffer belongs to
    // this call and outlives the stream.
    std::FILE* stream = fmemopen(ogg.data(), ogg.size(), "rb");
    OggVorbis_File vorbis;
    // ov_open returns 0 on success; on failure vorbisfile has not taken the stream, so it is
    // closed here.
    if (!stream || ov_open(stream, &vorbis, nullptr, 0) != 0) {
        ADD_FAILURE() << "the reference decoder cannot open the file";
        if (stream) std::fclose(stream);
        return {};
    }
    std::vector<std::int16_t> samples;
    std::int16_t buffer[4096];
    int section = 0;
    long got;
    // The ov_read arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples. It returns the
    // bytes written, 0 at the end and a negative value on error.
    while ((got = ov_read(&vorbis, reinterpret_cast<char*>(buffer), sizeof buffer, 0, 2, 1,
                          &section)) > 0)
        samples.insert(samples.end(), buffer, buffer + got / 2);
    // A loop ended by a negative return is a decoder failure.
    EXPECT_EQ(got, 0) << "the reference decoder failed";
    ov_clear(&vorbis); // closes the stream
    return samples;
}

// The Ogg reader on bytes in memory, with the given sample limit.
od::Result<od::Sound, od::DataError> read_ogg(const Bytes& bytes, std::uint64_t limit) {
    // memory_file wraps the bytes as a PackageFile, and calling read_ogg_vorbis directly lets
    // tests pass a limit other than Sound::ogg_sample_limit.
    auto file = datapack_test::memory_file(bytes);
    return od::read_ogg_vorbis(*file, limit);
}

} // namespace

TEST(Sound, AcceptsOnlyLowerCaseWavAndOgg) {
    // Only lowercase ".wav" and ".ogg" endings pass, and ".wav" alone passes as a suffix.
    for (const char* path : {"a.wav", "a.ogg", "sub/b.ogg", ".wav"})
        EXPECT_TRUE(od::Sound::accepts(path)) << path;
    for (const char* path : {"a.WAV", "a.Ogg", "wav", "a.mp3", "a.wav.bak"})
        EXPECT_FALSE(od::Sound::accepts(path)) << path;
    EXPECT_EQ(od::Sound::folder_name(), "sounds");
}

// Each case lists the spec, the expected 16-bit samples and the channel count. Fields left out
// take the WavSpec defaults, which the first case shows to be 8-bit mono. The sample rate is
// compared with the spec's own value.
TEST(Sound, WavSamplesBecome16Bit) {
    struct Case {
        const char* name;
        WavSpec spec;
        std::vector<std::int16_t> samples;
        std::uint32_t channels;
    };
    // 8-bit WAV is unsigned, so 0, 128, 255 become -128, 0, 127. Extensible subformat 1 reads like
    // plain PCM, and an empty data chunk loads with no samples.
    const Case cases[] = {
        {"8-bit mono is the byte minus 128, not scaled",
         {.data = {0, 128, 255}},
         {-128, 0, 127},
         1},
        {"16-bit stereo",
         {.channels = 2, .bits_per_sample = 16, .data = pcm16({1, -1, 32767, -32768})},
         {1, -1, 32767, -32768},
         2},
        {"extensible 16-bit",
         {.bits_per_sample = 16, .data = pcm16({7, -7}), .extensible_subformat = 1},
         {7, -7},
         1},
        {"other chunks before the data are skipped, odd ones with their pad byte",
         {.bits_per_sample = 16,
          .data = pcm16({5}),
          .before_data =
              [] {
                  // A 7-byte LIST body is odd-sized, so the reader must also skip its pad byte to
                  // reach the fact chunk and then the data.
                  Bytes chunks = riff_chunk("LIST", Bytes(7, 'x'));
                  Bytes fact = riff_chunk("fact", Bytes(4, 0));
                  chunks.insert(chunks.end(), fact.begin(), fact.end());
                  return chunks;
              }()},
         {5},
         1},
        {"empty data chunk", {.bits_per_sample = 16}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = load_sound(encode_wav(c.spec), "a.wav");
        ASSERT_TRUE(sound) << sound.error().to_string();
        EXPECT_EQ(sound->samples, c.samples);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->sample_rate, c.spec.sample_rate);
    }
}

TEST(Sound, WavFailuresGiveTheReadersMessages) {
    Bytes riff_only = encode_wav({.data = {1, 2, 3}});
    // Keeps only the 12-byte RIFF header with its WAVE tag, so no chunk follows.
    riff_only.resize(12);
    Bytes not_riff = encode_wav({.data = {1}});
    // Byte 0 starts the RIFF tag.
    not_riff[0] = 'X';
    Bytes not_wave = encode_wav({.data = {1}});
    // Byte 8 starts the WAVE tag.
    not_wave[8] = 'X';
    Bytes data_first;
    {
        const Bytes data = riff_chunk("data", {1, 2});
        // A RIFF header with a zero size field, followed by a data chunk with no fmt chunk before
        // it.
        data_first = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        data_first.insert(data_first.end(), data.begin(), data.end());
    }
    Bytes cut = encode_wav({.bits_per_sample = 16, .data = pcm16({1, 2, 3, 4})});
    // Removing 3 bytes leaves the data chunk shorter than its size field.
    cut.resize(cut.size() - 3);
    const std::string ill = "Ill-formed WAVE file: ";

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // Worked cases: 24- and 32-bit integer samples do not fit int16. Float, given as format tag 3
    // or extensible subformat 3, is a different format. 12 bits stored in 2 bytes and ADPCM are
    // unsupported. Sizes claimed past the file, up to 0xFFFFFFFE for data and 0x7FFFFFF0 for
    // another chunk, end as a short read. Stereo 16-bit has 4-byte blocks, so 6 data bytes leave a
    // partial frame.
    const Case cases[] = {
        {"24-bit", encode_wav({.bits_per_sample = 24, .data = Bytes(6, 1)}),
         "The sample has more bits than the destination type."},
        {"32-bit integer", encode_wav({.bits_per_sample = 32, .data = Bytes(8, 1)}),
         "The sample has more bits than the destination type."},
        {"float", encode_wav({.format_tag = 3, .bits_per_sample = 32, .data = Bytes(8, 0)}),
         "The sample format differs from the destination format."},
        {"extensible float",
         encode_wav({.bits_per_sample = 32, .data = Bytes(8, 0), .extensible_subformat = 3}),
         "The sample format differs from the destination format."},
        {"12 bits in 2 bytes", encode_wav({.bits_per_sample = 12, .data = Bytes(4, 0)}),
         "The wave format of the file is not supported."},
        {"ADPCM",
         encode_wav({.format_tag = 2, .bits_per_sample = 4, .block_align = 1, .data = Bytes(4, 0)}),
         "The wave format of the file is not supported."},
        {"data chunk claims more than the file holds",
         encode_wav({.bits_per_sample = 16, .data = pcm16({1, 2}), .data_size = 1'000'000}),
         "Failed to read enough bytes."},
        {"data chunk claims the largest size", encode_wav({.data = {1}, .data_size = 0xFFFFFFFE}),
         "Failed to read enough bytes."},
        {"cut inside the data chunk", cut, "Failed to read enough bytes."},
        {"chunk size beyond the file",
         encode_wav({.data = {1}, .before_data = riff_chunk("LIST", {1, 2}, 0x7FFFFFF0)}),
         "Failed to read enough bytes."},
        {"empty file", {}, "Failed to read enough bytes."},
        {"only the RIFF header", riff_only, ill + "no data chunk found"},
        {"not RIFF", not_riff, ill + "no RIFF tag found"},
        {"not WAVE", not_wave, ill + "no WAVE tag found"},
        {"data before fmt", data_first, ill + "data chunk found before the fmt chunk"},
        {"short fmt chunk",
         [] {
             Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
             // A 14-byte fmt body, shorter than the 16 bytes of the PCM format fields.
             const Bytes fmt = riff_chunk("fmt ", Bytes(14, 1));
             b.insert(b.end(), fmt.begin(), fmt.end());
             return b;
         }(),
         ill + "invalid fmt chunk size"},
        {"no channels", encode_wav({.channels = 0, .block_align = 1, .data = {1}}),
         ill + "number of channels is zero"},
        {"sample rate of zero", encode_wav({.sample_rate = 0, .data = {1}}),
         ill + "sample rate is zero"},
        {"block alignment of zero", encode_wav({.block_align = 0, .data = {1}}),
         ill + "block alignment does not fit the number of channels"},
        {"partial sample frame",
         encode_wav({.channels = 2, .bits_per_sample = 16, .data = pcm16({1, 2, 3})}),
         ill + "data chunk length is not a multiple of the block size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must fail with exactly this BadData message.
        EXPECT_EQ(bad_data_text(load_sound(c.bytes, "a.wav")), c.message);
    }
}

// 0.25 s of stereo at 44100 Hz; the decoded count must equal the encoded one, with nothing added
// or lost.
TEST(Sound, StereoOggInterleavesLeftAndRight) {
    const long rate = 44100;
    const auto pcm = datapack_test::tone(2, rate, 0.25);
    auto sound = load_sound(encode_ogg(2, rate, pcm), "tone.ogg");
    ASSERT_TRUE(sound) << sound.error().to_string();
    EXPECT_EQ(sound->channels, 2u);
    EXPECT_EQ(sound->sample_rate, 44100u);
    ASSERT_EQ(sound->samples.size() % 2, 0u);
    EXPECT_EQ(sound->samples.size(), pcm.size());
    // The right channel sounds twice the pitch of the left: it crosses zero
    // about twice as often.
    int left = 0, right = 0;
    // i walks frames, and each channel is compared with its own value one frame back to count sign
    // changes. The size is even, so i + 1 stays in range.
    for (std::size_t i = 2; i < sound->samples.size(); i += 2) {
        left += (sound->samples[i] >= 0) != (sound->samples[i - 2] >= 0);
        right += (sound->samples[i + 1] >= 0) != (sound->samples[i - 1] >= 0);
    }
    EXPECT_NEAR(static_cast<double>(right) / left, 2.0, 0.2);
    // And it is loud: decoded samples use the 16-bit range.
    const auto peak = *std::max_element(sound->samples.begin(), sound->samples.end());
    // A peak over 10000 shows the output is scaled to the 16-bit range rather than left near the
    // float range.
    EXPECT_GT(peak, 10000);
}

TEST(Sound, MonoOggThroughTheStore) {
    TempDir dir;
    dir.write("common/sounds/sub/beep.ogg",
              encode_ogg(1, 22050, datapack_test::tone(1, 22050, 0.1)));
    auto sources = od::PackageSourceList::create();
    sources->add_source(std::make_unique<od::FilesystemSource>(dir.str()));
    od::DataStore<od::Sound> store(sources);
    // Files in subfolders of sounds/ are found by their relative path.
    auto id = store.find_id("common", "sub/beep.ogg");
    ASSERT_TRUE(id) << id.error().to_string();
    const od::Sound* sound = store.get(*id);
    EXPECT_EQ(sound->channels, 1u);
    EXPECT_EQ(sound->sample_rate, 22050u);
    // 22050 Hz x 0.1 s gives 2205 mono samples.
    EXPECT_EQ(sound->samples.size(), 2205u);
}

TEST(Sound, BrokenOggIsBadData) {
    const Bytes good = encode_ogg(2, 44100, datapack_test::tone(2, 44100, 0.5));
    // Repeatable filler bytes, i * 31 + 7 kept to 8 bits.
    Bytes garbage(4000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 31 + 7);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The 60-byte cut keeps only the start of the headers, and a WAV named .ogg goes to the Ogg
    // reader because of its suffix.
    const Case cases[] = {
        {"empty", {}},
        {"not Ogg", garbage},
        {"Ogg but not Vorbis", datapack_test::encode_non_vorbis_ogg()},
        {"WAV named .ogg", encode_wav({.data = {1, 2}})},
        {"headers only", Bytes(good.begin(), good.begin() + 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = load_sound(c.bytes, "a.ogg");
        ASSERT_FALSE(sound);
        EXPECT_EQ(sound.error().kind, od::DataError::Kind::BadData) << sound.error().to_string();
        // Any non-empty message passes; the exact text is not checked here.
        EXPECT_FALSE(sound.error().message()->empty());
    }
}

TEST(Sound, OggCutShortOrWithAHoleIsBadData) {
    // Nothing decoded from a damaged stream passes for the whole sound.
    // Pages 0 and 1 hold the headers, the audio follows.
    const Bytes good = encode_ogg(1, 22050, noise(1, 22050, 3.0), 1);
    // Page starts let the cases cut or drop whole pages.
    const std::vector<std::size_t> pages = datapack_test::ogg_page_starts(good);
    // At least 7 pages puts middle = size / 2 at 3 or more, past header pages 0 and 1 and before
    // the last page.
    ASSERT_GE(pages.size(), 7u);
    const std::size_t middle = pages.size() / 2;
    Bytes flipped = good;
    // Flips 100 bytes starting 40 bytes into the middle page.
    for (std::size_t i = pages[middle] + 40; i < pages[middle] + 140; ++i)
        flipped[i] ^= 0xff; // the page fails its checksum and is dropped
    // A second, separately encoded stream, used as the second link of the chains.
    const Bytes second = encode_ogg(1, 22050, noise(1, 22050, 3.0), 2);

    const std::string cut = "The Ogg stream ends before its end-of-stream page";
    const std::string hole = "Missing or corrupt data in the Ogg stream";
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // Losing the end-of-stream page counts as a cut, even when the cut falls exactly at its start.
    // A page that is dropped or fails its checksum leaves a gap, which is reported as a hole. In
    // the chains the first link is whole, so the message comes from the second.
    const Case cases[] = {
        {"cut in half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         cut},
        {"cut a little way into the last page",
         Bytes(good.begin(), good.begin() + static_cast<long>(pages.back() + 10)), cut},
        {"cut where the last page begins",
         Bytes(good.begin(), good.begin() + static_cast<long>(pages.back())), cut},
        {"100 bytes flipped in a middle page", flipped, hole},
        {"a middle page left out", without_pages(good, middle, middle), hole},
        {"the first audio page left out", without_pages(good, 2, 2), hole},
        {"second link of a chain cut short", chain(good, Bytes(second.begin(), second.end() - 10)),
         cut},
        {"first audio page of the second link left out", chain(good, without_pages(second, 2, 2)),
         hole},
        {"middle page of the second link left out",
         chain(good, without_pages(second, middle, middle)), hole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bad_data_text(load_sound(c.bytes, "cut.ogg")), c.message);
    }
}

// Three links of 0.3, 0.2 and 0.1 s; the sample count is their sum, so no link is skipped after
// the first one ends.
TEST(Sound, ChainedOggPlaysEveryLink) {
    const auto first = datapack_test::tone(2, 22050, 0.3);
    const auto second = datapack_test::tone(2, 22050, 0.2);
    const auto third = datapack_test::tone(2, 22050, 0.1);
    const Bytes chained =
        chain(chain(encode_ogg(2, 22050, first, 1), encode_ogg(2, 22050, second, 2)),
              encode_ogg(2, 22050, third, 3));
    auto sound = load_sound(chained, "chained.ogg");
    ASSERT_TRUE(sound) << sound.error().to_string();
    EXPECT_EQ(sound->channels, 2u);
    EXPECT_EQ(sound->samples.size(), first.size() + second.size() + third.size());
}

TEST(Sound, OggThatDecodesPastTheSampleLimitIsRefused) {
    // 300 one-byte packets of stereo silence: 299 long blocks of 1024
    // frames; the first packet gives no samples.
    const Bytes silent = datapack_test::encode_silent_ogg(2, 44100, 300);
    // 299 blocks x 1024 frames x 2 channels gives 612,352 samples.
    const std::size_t silent_samples = 299 * 1024 * 2;
    // Four seconds of a stereo tone: more samples than a first block of the
    // reader's holds.
    const Bytes tone = encode_ogg(2, 44100, datapack_test::tone(2, 44100, 4.0));
    const std::vector<std::int16_t> tone_samples = reference_decode(tone);
    // 4 s x 44100 Hz x 2 channels gives 352,800, which the reference decoder matches.
    ASSERT_EQ(tone_samples.size(), 352'800u);

    // Under the real limit the silent file loads whole, as silence.
    auto whole = read_ogg(silent, od::Sound::ogg_sample_limit);
    ASSERT_TRUE(whole) << whole.error().to_string();
    ASSERT_EQ(whole->samples, std::vector<std::int16_t>(silent_samples, 0));
    // 268,435,456 bytes at 2 bytes per sample puts the limit at 134,217,728 samples.
    EXPECT_EQ(od::Sound::ogg_sample_limit * 2, 268'435'456u); // 256 MB of samples

    struct Case {
        const char* name;
        // A reference to silent or tone, both of which stay alive for the whole loop.
        const Bytes& bytes;
        std::uint64_t limit;
        std::optional<std::vector<std::int16_t>> samples; // absent: refused
        std::string message{};
    };
    // A limit equal to the decoded count passes and one less fails. The message reports the limit
    // and twice it in bytes, for example 612,351 samples and 1,224,702 bytes. A limit of 0 fails
    // on the first decoded samples.
    const Case cases[] = {
        {"silence at exactly the limit", silent, silent_samples,
         std::vector<std::int16_t>(silent_samples, 0)},
        {"silence one sample past the limit", silent, silent_samples - 1, std::nullopt,
         "The sound is too long: it decodes to more than 612351 samples (1224702 bytes)"},
        {"a tone at exactly the limit", tone, tone_samples.size(), tone_samples},
        {"a tone one sample past the limit", tone, tone_samples.size() - 1, std::nullopt,
         "The sound is too long: it decodes to more than 352799 samples (705598 bytes)"},
        {"a limit of no samples at all", tone, 0, std::nullopt,
         "The sound is too long: it decodes to more than 0 samples (0 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = read_ogg(c.bytes, c.limit);
        if (c.samples) {
            ASSERT_TRUE(sound) << sound.error().to_string();
            EXPECT_EQ(sound->channels, 2u);
            EXPECT_EQ(sound->sample_rate, 44100u);
            // EXPECT_TRUE with a short note avoids printing hundreds of thousands of samples on a
            // mismatch.
            EXPECT_TRUE(sound->samples == *c.samples) << "the samples differ";
        } else {
            EXPECT_EQ(bad_data_text(sound), c.message);
        }
    }
}

TEST(Sound, OggPastTheSampleLimitIsRefusedBeforeTheRestIsRead) {
    // A file that counts the bytes read from it.
    struct CountingFile final : od::PackageFile {
        // The wrapped file; seek passes straight through to it.
        std::unique_ptr<od::PackageFile> inner;
        std::size_t bytes_read = 0;
        od::Result<std::size_t, od::IoError> read(std::span<std::uint8_t> out) override {
            auto got = inner->read(out);
            // Only successful reads add to the count.
            if (got) bytes_read += *got;
            return got;
        }
        od::Result<std::uint64_t, od::IoError> seek(std::int64_t offset, Whence whence) override {
            return inner->seek(offset, whence);
        }
    };
    // About 86 KB that decode to 41 million samples.
    const Bytes silent = datapack_test::encode_silent_ogg(1, 44100, 40'000);
    CountingFile file;
    file.inner = datapack_test::memory_file(silent);
    auto sound = od::read_ogg_vorbis(file, 100'000);
    EXPECT_EQ(bad_data_text(sound),
              "The sound is too long: it decodes to more than 100000 samples (200000 bytes)");
    // 100,000 samples take about 200 bytes of this file past its headers.
    EXPECT_LT(file.bytes_read, silent.size() / 8);
}

TEST(Sound, OggReadFailureMidStreamIsBadDataWithTheSystemMessage) {
    // A source whose file fails every read past its first half, well after
    // the headers.
    class FailingSource final : public od::PackageSource {
    public:
        // Serves the one byte buffer as the file for whatever path is asked.
        explicit FailingSource(Bytes bytes) : bytes_(std::move(bytes)) {}
        std::string root_path() const override { return "failing"; }
        // The listing methods return fixed values; the load goes through open_file.
        bool has_package(std::string_view) override { return true; }
        std::vector<std::string> list_packages() override { return {}; }
        std::unique_ptr<od::EntryIter> iter_entries(std::string_view, std::string_view) override {
            return nullptr;
        }
        od::Result<std::unique_ptr<od::PackageFile>, od::PackageListError>
        open_file(std::string_view) override {
            struct File final : od::PackageFile {
                std::unique_ptr<od::PackageFile> inner;
                // Bytes still allowed before reads start failing.
                std::size_t left;
                od::Result<std::size_t, od::IoError> read(std::span<std::uint8_t> out) override {
                    // Once the allowance is spent, every read fails with EIO.
                    if (left == 0) return od::fail(od::IoError::from_errno(EIO));
                    // Each read is shortened to the allowance, so the failure falls exactly at
                    // half the file.
                    auto got = inner->read(out.first(std::min(out.size(), left)));
                    if (got) left -= *got;
                    return got;
                }
                od::Result<std::uint64_t, od::IoError> seek(std::int64_t offset,
                                                            Whence whence) override {
                    return inner->seek(offset, whence);
                }
            };
            auto file = std::make_unique<File>();
            file->inner = datapack_test::memory_file(bytes_);
            file->left = bytes_.size() / 2;
            return std::unique_ptr<od::PackageFile>(std::move(file));
        }

    private:
        Bytes bytes_;
    };
    FailingSource source(encode_ogg(1, 22050, noise(1, 22050, 3.0)));
    auto sound = od::Sound::load(source, "pkg", "a.ogg");
    // The result is BadData whose message is the EIO description, so the system error text reaches
    // the caller.
    EXPECT_EQ(bad_data_text(sound), od::IoError::from_errno(EIO).description);
}

TEST(Sound, FileNamedForAnotherFormatIsUnknown) {
    // The acceptance test lets no such path through; asked directly, the
    // loader refuses by the suffix.
    TempDir dir;
    dir.write("pkg/sounds/a.mp3", encode_wav({.data = {1}}));
    od::FilesystemSource source(dir.str());
    // The file holds valid WAV data, but the .mp3 suffix alone decides the refusal.
    auto sound = od::Sound::load(source, "pkg", "a.mp3");
    EXPECT_EQ(bad_data_text(sound), "Unknown audio format");
}
