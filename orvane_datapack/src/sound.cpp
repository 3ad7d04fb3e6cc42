#include "orvane_datapack/sound.hpp"

#include "orvane_datapack/data_item.hpp"

namespace orvane::datapack {

bool Sound::accepts(std::string_view path) {
    return has_suffix(path, ".wav") || has_suffix(path, ".ogg");
}

Result<Sound, DataError> Sound::load(PackageSource&, std::string_view, std::string_view) {
    return fail(DataError::bad_data("Sound decoding is not built yet"));
}

} // namespace orvane::datapack
