#include "orvane_datapack/sheet.hpp"

#include "orvane_datapack/data_item.hpp"

namespace orvane::datapack {

bool Sheet::accepts(std::string_view path) { return has_suffix(path, ".png"); }

Result<Sheet, DataError> Sheet::load(PackageSource&, std::string_view, std::string_view) {
    return fail(DataError::bad_data("PNG decoding is not built yet"));
}

} // namespace orvane::datapack
