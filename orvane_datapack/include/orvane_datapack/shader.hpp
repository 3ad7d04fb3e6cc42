#pragma once
// The text of a fragment shader. Shader items are never read from packages:
// the shader store exists so that the renderer's shader preparer has a store
// to follow, and its kind accepts no file.

#include <string>
#include <string_view>

#include "orvane_datapack/data_error.hpp"
#include "orvane_datapack/package_source.hpp"
#include "orvane_datapack/result.hpp"

namespace orvane::datapack {

struct Shader {
    std::string source;

    static constexpr std::string_view folder_name() { return "shaders"; }
    static bool accepts(std::string_view) { return false; }
    static Result<Shader, DataError> load(PackageSource&, std::string_view, std::string_view) {
        return fail(DataError::bad_data("Shaders are not loaded from packages"));
    }
};

} // namespace orvane::datapack
