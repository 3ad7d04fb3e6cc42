/*
 * Builds inputs for the datapack tests. A temporary directory is removed with everything in it,
 * even folders a test made unreadable. Encoders produce PNG, WAV and Ogg Vorbis bytes from small
 * specs whose fields can override sizes and headers. A watchdog releases a reader stuck opening a
 * named pipe. An in-memory package source keeps listings per package and folder apart from file
 * contents, so a path can be listed with no file, or a listing can hold an error; it counts each
 * call so tests can check how often the store asked.
 */
#include "datapack_fixtures.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <ogg/ogg.h>
#include <png.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

namespace datapack_test {

namespace fs = std::filesystem;
namespace od = orvane::datapack;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "datapack-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a mutable string,
    // and path_ is taken from it only after the call.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // All errors go into one ignored error_code, so cleanup reports nothing from the destructor.
    std::error_code ignored;
    // Folders a test made unreadable must be opened again to be removed.
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinks are skipped, so owner permissions are added only to real folders inside the
        // tree and never to what a link points at.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

// Creates any missing parent folders first, so a nested path such as common/notes/a.txt needs no
// setup.
void TempDir::write(const std::string& relative, const Bytes& bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void TempDir::write(const std::string& relative, std::string_view text) const {
    write(relative, Bytes(text.begin(), text.end()));
}

void TempDir::mkdir(const std::string& relative) const {
    fs::create_directories(path_ / relative);
}

// ---- PNG -------------------------------------------------------------------

namespace {

// libpng's write callback: appends each piece of output to the Bytes vector that was registered as
// the io pointer.
void png_write_to_vector(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void png_flush_nothing(png_structp) {}

} // namespace

Bytes encode_png(const PngSpec& spec) {
    Bytes out;
    // With null error handlers, libpng reports errors by jumping to the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The structs are freed before throwing, because the jump skips the rest of the function.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, &png_write_to_vector, &png_flush_nothing);
    png_set_compression_level(png, spec.compression);
    // Raises libpng's width and height limits, so tests can write headers with very large
    // dimensions.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The flat palette list is read as RGB triples; a trailing incomplete triple is dropped, e.g.
    // 7 bytes give 2 entries.
    for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // For palette images tRNS is a list of alpha values by index. Otherwise it is one transparent
    // colour made of big-endian 16-bit values: bytes 0-1 for gray, or 0-1, 2-3 and 4-5 for red,
    // green and blue; e.g. bytes 0x01, 0x02 give 0x0102.
    if (!spec.trns.empty()) {
        if (spec.color_type == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, spec.trns.data(), static_cast<int>(spec.trns.size()), nullptr);
        } else {
            png_color_16 colour{};
            auto u16 = [&](std::size_t i) {
                return static_cast<png_uint_16>((spec.trns[i] << 8) | spec.trns[i + 1]);
            };
            if (spec.color_type == PNG_COLOR_TYPE_GRAY) {
                colour.gray = u16(0);
            } else {
                colour.red = u16(0);
                colour.green = u16(2);
                colour.blue = u16(4);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // header_only stops after png_write_info, leaving a file with no image data and no end chunk.
    if (!spec.header_only) {
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        // Rows default to all zero bytes; e.g. 2 pixels wide in 8-bit RGBA gives 8 bytes a row, so
        // a height of 3 needs 24 bytes.
        const Bytes zeros(spec.rows.empty() ? row_bytes * spec.height : 0, 0);
        const Bytes& rows = spec.rows.empty() ? zeros : spec.rows;
        // Rows that are given must match row_bytes times height exactly; otherwise the encoder
        // throws instead of writing mismatched data.
        if (rows.size() != row_bytes * spec.height) {
            png_destroy_write_struct(&png, &info);
            throw std::runtime_error("PNG rows do not match the header");
        }
        // With Adam7 this returns 7, and every pass is handed the full image while libpng picks
        // out its pixels; without interlacing there is one pass.
        const int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass) {
            for (std::uint32_t y = 0; y < spec.height; ++y) {
                png_write_row(png, rows.data() + y * row_bytes);
            }
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- WAV -------------------------------------------------------------------

namespace {

// Little-endian, as RIFF needs.
void put_u16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_text(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

// size overrides the length field so that a chunk can misstate its size. An odd body still gets
// the pad byte, which the length does not count; e.g. a 3-byte body records 3 and is followed by 4
// bytes.
Bytes riff_chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> size) {
    Bytes out;
    put_text(out, id);
    put_u32(out, size.value_or(static_cast<std::uint32_t>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) out.push_back(0);
    return out;
}

Bytes encode_wav(const WavSpec& spec) {
    // Bytes per frame: channels times bytes per sample, with bits rounded up to whole bytes; e.g.
    // 2 channels at 12 bits give 2 × 2 = 4.
    const std::uint16_t block_align = spec.block_align.value_or(
        static_cast<std::uint16_t>(spec.channels * ((spec.bits_per_sample + 7) / 8)));
    Bytes format;
    // A set subformat forces the extensible tag and its 22-byte extension; the subformat value
    // leads the last 16 bytes of that extension.
    put_u16(format, spec.extensible_subformat ? 0xFFFE : spec.format_tag);
    put_u16(format, spec.channels);
    put_u32(format, spec.sample_rate);
    // Byte rate is sample rate times block align; e.g. 44100 × 4 = 176400.
    put_u32(format, spec.sample_rate * block_align);
    put_u16(format, block_align);
    put_u16(format, spec.bits_per_sample);
    if (spec.extensible_subformat) {
        put_u16(format, 22);                   // extension size
        put_u16(format, spec.bits_per_sample); // valid bits
        put_u32(format, 0);                    // channel mask
        put_u16(format, *spec.extensible_subformat);
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        format.insert(format.end(), tail, tail + 14);
    }
    Bytes body;
    put_text(body, "WAVE");
    const Bytes fmt = riff_chunk("fmt ", format);
    body.insert(body.end(), fmt.begin(), fmt.end());
    // before_data is copied raw between the format and data chunks, so tests can place extra
    // chunks there.
    body.insert(body.end(), spec.before_data.begin(), spec.before_data.end());
    Bytes data;
    put_text(data, "data");
    // data_size can state a length other than the number of bytes that follow.
    put_u32(data, spec.data_size.value_or(static_cast<std::uint32_t>(spec.data.size())));
    data.insert(data.end(), spec.data.begin(), spec.data.end());
    body.insert(body.end(), data.begin(), data.end());
    Bytes out;
    put_text(out, "RIFF");
    // The RIFF size counts everything after the size field, starting with WAVE.
    put_u32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// ---- Ogg -------------------------------------------------------------------

namespace {

void append_page(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

// Each channel gets its own half-amplitude sine at 440 Hz times its channel number; e.g. a rate of
// 8000 for 0.5 s gives 4000 frames.
std::vector<float> tone(int channels, long rate, double seconds) {
    const auto frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double pitch = 440.0 * (c + 1);
            samples[i * channels + c] = static_cast<float>(
                0.5 * std::sin(2.0 * M_PI * pitch * static_cast<double>(i) / rate));
        }
    }
    return samples;
}

// Encodes interleaved float samples as one Vorbis stream in Ogg. The three header packets are
// flushed first, so audio starts on a fresh page. Audio is then fed in chunks of up to 1024
// frames, and a zero-length write marks the end.
Bytes encode_ogg(int channels, long rate, const std::vector<float>& interleaved, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    Bytes out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);

    // Integer division, so a trailing partial frame in the input is ignored.
    const std::size_t frames = interleaved.size() / channels;
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t chunk = std::min<std::size_t>(1024, frames - done);
        if (chunk == 0) {
            // Tells the encoder that input has ended, so it emits the final blocks and the
            // end-of-stream packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i) {
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append_page(out, page);
                    // A page carrying end-of-stream also stops the loop, even before the
                    // zero-length write.
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // After the final write, any packets still buffered are flushed onto pages before the loop
        // stops.
        if (chunk == 0) {
            while (ogg_stream_flush(&stream, &page) != 0)
                append_page(out, page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Matches the four capture bytes at every offset without reading the page header behind them.
std::vector<std::size_t> ogg_page_starts(const Bytes& ogg) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 4 <= ogg.size(); ++i) {
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) starts.push_back(i);
    }
    return starts;
}

// Writes real Vorbis headers, then hand-built one-byte audio packets, so a long silent stream
// needs no analysis.
Bytes encode_silent_ogg(int channels, long rate, std::size_t packets) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 4321);

    Bytes out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);

    // Bit 0 clear: an audio packet; bit 1: mode 1, the encoder's long block
    // (its two modes take one bit); bits 2 and 3: long windows before and
    // after; bit 4 clear: the first channel's floor is unused, and the bits
    // that run out past the byte leave the others unused as well.
    unsigned char silent = 0x0e;
    // The first packet only primes the decoder; each one after it completes
    // half a long block per channel.
    const long half_block = vorbis_info_blocksize(&info, 1) / 2;
    for (std::size_t i = 0; i < packets; ++i) {
        ogg_packet packet{};
        packet.packet = &silent;
        packet.bytes = 1;
        // The granule position grows by half a long block per packet; e.g. if the long block is
        // 2048 samples, packets 0, 1 and 2 get 0, 1024 and 2048.
        packet.granulepos = static_cast<ogg_int64_t>(i) * half_block;
        // Numbering continues after the three header packets, 0 to 2.
        packet.packetno = static_cast<ogg_int64_t>(i) + 3;
        // Only the last packet carries end-of-stream, which closes the stream after the final
        // page.
        packet.e_o_s = i + 1 == packets;
        ogg_stream_packetin(&stream, &packet);
        // pageout emits only filled pages; the flush below writes out whatever remains.
        while (ogg_stream_pageout(&stream, &page) != 0)
            append_page(out, page);
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);

    ogg_stream_clear(&stream);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A single packet that both opens and ends its stream, and does not begin with the Vorbis
// identification header, giving valid Ogg that carries no Vorbis.
Bytes encode_non_vorbis_ogg() {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 99);
    std::string text = "\x80theora-like packet that is not Vorbis";
    ogg_packet packet{};
    // text lives until the function returns, so the packet's pointer into it stays valid through
    // packetin and the page flushes.
    packet.packet = reinterpret_cast<unsigned char*>(text.data());
    packet.bytes = static_cast<long>(text.size());
    packet.b_o_s = 1;
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    Bytes out;
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);
    ogg_stream_clear(&stream);
    return out;
}

// ---- Named pipes -----------------------------------------------------------

PipeWatchdog::PipeWatchdog(fs::path pipe, std::chrono::seconds deadline) : pipe_(std::move(pipe)) {
    // The watcher sleeps until the deadline unless it is dismissed first; only after the deadline
    // does it start releasing the pipe.
    thread_ = std::thread([this, deadline] {
        std::unique_lock lock(mutex_);
        if (dismissed_.wait_for(lock, deadline, [this] { return done_; })) return;
        fired_ = true;
        // Opening the write end succeeds once a reader waits in its open;
        // keep trying until the test dismisses the watch.
        while (!done_) {
            // Non-blocking, so the watchdog's own open fails at once when no reader waits; the
            // descriptor serves only to release the reader and is closed right away.
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            // Waits 50 ms between tries and wakes early on dismissal; the lock is released during
            // the wait, so dismiss can set done_.
            dismissed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
        }
    });
}

PipeWatchdog::~PipeWatchdog() {
    dismiss();
}

// done_ is set under the lock before notifying, so the watcher cannot miss it between its check
// and its wait. A second call, as from the destructor, finds the thread already joined and returns
// the same flag.
bool PipeWatchdog::dismiss() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    dismissed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
}

// ---- Memory source ---------------------------------------------------------

namespace {

class MemoryFile final : public od::PackageFile {
public:
    explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}

    // Copies up to out.size() bytes from the current position; e.g. with 5 bytes at position 3 and
    // a 4-byte buffer it copies 2. At or past the end it returns 0.
    od::Result<std::size_t, od::IoError> read(std::span<std::uint8_t> out) override {
        const std::size_t count =
            std::min(out.size(), position_ < bytes_.size() ? bytes_.size() - position_ : 0);
        if (count > 0) std::memcpy(out.data(), bytes_.data() + position_, count);
        position_ += count;
        return count;
    }

    // Resolves the offset against the start, the current position or the end. A negative result
    // fails with EINVAL, while a position past the end is kept and later reads return 0.
    od::Result<std::uint64_t, od::IoError> seek(std::int64_t offset, Whence whence) override {
        std::int64_t base = 0;
        if (whence == Whence::Current) base = static_cast<std::int64_t>(position_);
        if (whence == Whence::End) base = static_cast<std::int64_t>(bytes_.size());
        if (base + offset < 0) return od::fail(od::IoError::from_errno(EINVAL));
        position_ = static_cast<std::size_t>(base + offset);
        return static_cast<std::uint64_t>(position_);
    }

private:
    Bytes bytes_;
    std::size_t position_ = 0;
};

// Replays listing entries in order. An empty entry stands for a listing failure and yields a
// generic error at its place; entries after it can still be read.
class MemoryIter final : public od::EntryIter {
public:
    explicit MemoryIter(std::vector<std::optional<std::string>> entries)
        : entries_(std::move(entries)) {}

    std::optional<od::Result<std::string, od::PackageListError>> next() override {
        if (next_ == entries_.size()) return std::nullopt;
        const auto& entry = entries_[next_++];
        if (!entry)
            return od::Result<std::string, od::PackageListError>(
                od::fail(od::PackageListError::generic()));
        return od::Result<std::string, od::PackageListError>(*entry);
    }

private:
    std::vector<std::optional<std::string>> entries_;
    std::size_t next_ = 0;
};

} // namespace

std::unique_ptr<od::PackageFile> memory_file(Bytes bytes) {
    return std::make_unique<MemoryFile>(std::move(bytes));
}

// Lists the path and stores its bytes under the key package/folder/path, which open_file looks up.
void MemorySource::add(const std::string& package, const std::string& folder,
                       const std::string& path, Bytes bytes) {
    add_listed(package, folder, path);
    files_[package + "/" + folder + "/" + path] = std::move(bytes);
}

// Lists a path without storing bytes, so opening it fails with ENOENT; also used for paths the
// store is expected to refuse.
void MemorySource::add_listed(const std::string& package, const std::string& folder,
                              const std::string& path) {
    packages_[package].folders[folder].push_back(Entry{path});
}

// Puts a listing error at this point in the folder's entries.
void MemorySource::add_list_error(const std::string& package, const std::string& folder) {
    packages_[package].folders[folder].push_back(Entry{std::nullopt});
}

bool MemorySource::has_package(std::string_view package) {
    ++counts_.has_package;
    // With vanish set, only the first question gets a real answer, and every later one reports the
    // package gone.
    if (vanish_ && counts_.has_package > 1) return false;
    return packages_.find(package) != packages_.end();
}

std::vector<std::string> MemorySource::list_packages() {
    std::vector<std::string> names;
    for (const auto& [name, package] : packages_)
        names.push_back(name);
    return names;
}

od::Result<std::unique_ptr<od::PackageFile>, od::PackageListError>
MemorySource::open_file(std::string_view path) {
    ++counts_.open_file;
    auto found = files_.find(path);
    if (found == files_.end()) {
        return od::fail(od::PackageListError::io_error(od::IoError::from_errno(ENOENT)));
    }
    return memory_file(found->second);
}

// Counts every call. An unknown package or folder yields an empty iterator rather than an error.
std::unique_ptr<od::EntryIter> MemorySource::iter_entries(std::string_view package,
                                                          std::string_view folder) {
    ++counts_.iter_entries;
    std::vector<std::optional<std::string>> entries;
    if (auto p = packages_.find(package); p != packages_.end()) {
        if (auto f = p->second.folders.find(std::string(folder)); f != p->second.folders.end()) {
            for (const Entry& entry : f->second)
                entries.push_back(entry.path);
        }
    }
    return std::make_unique<MemoryIter>(std::move(entries));
}

} // namespace datapack_test
