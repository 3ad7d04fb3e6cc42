#pragma once
// A decoded sound, loaded from a WAV or Ogg Vorbis file in a package's
// "sounds" folder.

#include <cstdint>
#include <string_view>
#include <vector>

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

struct Sound {
    // Every sample, channels interleaved (left, right, left, ... for stereo).
    // The sound preparer takes the list out when it makes its buffer.
    std::vector<std::int16_t> samples;
    std::uint32_t sample_rate = 0; // sample frames per second
    std::uint32_t channels = 0;

    // Ogg Vorbis sounds that decode to more samples (all channels counted)
    // are refused: 256 MB of 16-bit samples, the budget of the largest sheet.
    // A WAV file's samples never take more room than the file itself.
    static constexpr std::uint64_t ogg_sample_limit = 134'217'728;

    static constexpr std::string_view folder_name() { return "sounds"; }
    static bool accepts(std::string_view path);
    static Result<Sound, DataError> load(PackageSource& source, std::string_view package,
                                         std::string_view path);
};

} // namespace orvane::datapack
