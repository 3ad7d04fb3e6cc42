#pragma once
// Ogg Vorbis through libvorbisfile, decoded packet by packet into interleaved
// signed 16-bit samples. Failures are BadData with the decoder's message. A
// stream that decodes to more than `sample_limit` samples (all channels
// counted) is refused as soon as decoding passes that many.

#include <cstdint>

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"
#include "orvane_datapack/sound.hpp"

namespace orvane::datapack {

Result<Sound, DataError> read_ogg_vorbis(PackageFile& file, std::uint64_t sample_limit);

} // namespace orvane::datapack
