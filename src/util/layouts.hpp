#pragma once
// The static tables every world draws from: 20 base layouts of the field's
// size and 27 obstacle stamps. Cell values: 0 open, 1 wall, 2 and above an
// open cell carrying a fruit-group marker; each layout and each stamp has
// marker values of its own.

#include <cstddef>
#include <vector>

#include "util/grid.hpp"

namespace zandrel {

inline constexpr std::size_t static_layout_count = 20;
inline constexpr std::size_t static_stamp_count = 27;

// Built on first use and never changed afterwards; references stay valid for
// the whole run.
const std::vector<Grid>& static_layouts();
const std::vector<Grid>& static_stamps();

} // namespace zandrel
