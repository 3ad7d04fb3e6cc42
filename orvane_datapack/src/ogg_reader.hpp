#pragma once
// Ogg Vorbis through libvorbisfile, decoded packet by packet into interleaved
// signed 16-bit samples. Failures are BadData with the decoder's message.

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"
#include "orvane_datapack/sound.hpp"

namespace orvane::datapack {

Result<Sound, DataError> read_ogg_vorbis(PackageFile& file);

} // namespace orvane::datapack
