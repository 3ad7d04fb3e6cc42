/*
 * Loads a sound item by opening its file under the package's folder and handing it to the WAV or
 * Ogg Vorbis reader, picked by the path's suffix.
 */
#include "orvane_datapack/sound.hpp"

#include <string>

#include "ogg_reader.hpp"
#include "orvane_datapack/data_item.hpp"
#include "wav_reader.hpp"

namespace orvane::datapack {

bool Sound::accepts(std::string_view path) {
    return has_suffix(path, ".wav") || has_suffix(path, ".ogg");
}

Result<Sound, DataError> Sound::load(PackageSource& source, std::string_view package,
                                     std::string_view path) {
    const std::string full_path = item_file_path(package, folder_name(), path);
    auto file = source.open_file(full_path);
    if (!file) return fail(DataError::package_list(std::move(file).error()));
    // The suffix is checked on the full path; only the Ogg reader gets a cap on decoded samples.
    if (has_suffix(full_path, ".wav")) return read_wav(**file);
    if (has_suffix(full_path, ".ogg")) return read_ogg_vorbis(**file, Sound::ogg_sample_limit);
    return fail(DataError::bad_data("Unknown audio format"));
}

} // namespace orvane::datapack
