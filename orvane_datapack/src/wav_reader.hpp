#pragma once
// A small RIFF/WAVE reader: 8-bit unsigned and 16-bit signed integer PCM into
// 16-bit samples. Failures are BadData with the reader's message.

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"
#include "orvane_datapack/sound.hpp"

namespace orvane::datapack {

Result<Sound, DataError> read_wav(PackageFile& file);

} // namespace orvane::datapack
